/*
 * Handles calls to the standard D-Bus property interface for the command server's object. One rule
 * table gives each property's D-Bus type, whether a client may write it, and its limits. `refusal`
 * checks a proposed write against that table, and `answer` handles Get, Set and GetAll. Reads and
 * writes go through the service's Qt properties under the same names. A Set is stored only after
 * the value passes its rule and the service's `stateRefusal` finds nothing against the server's
 * present state.
 */
#include "clsUSBCommProperties.h"

#include "clsUSBComm.h"
#include "clsUSBCommService.h"
#include "nce/CommandString.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

#include <array>

namespace {

// One property of the interface: its D-Bus type, whether a client may write it, and the values it takes (for
// an integer the range, for a byte string or text its longest length).
struct PropertyRule
{
    // Serves as the D-Bus property name and also as the name of the service's Qt property that
    // Get, GetAll and Set use.
    const char *name;
    QMetaType::Type type;
    bool writable;
    // For a Short, min and max are an inclusive range. For a byte string or text, only max is
    // used, as the longest length. For a Bool, neither is checked. The read-only entries are never
    // checked against their 0, 0.
    int min;
    int max;
};

// Fills bounds that refusal never reads, those of the Bool properties.
constexpr int kNoLimit = 0;
constexpr int kTable = clsUSBComm::kTableSize;

// System types: 0 none, 1..7 NCE USB systems, 8 the serial PowerPro. An AIU report is forced at most twice per
// AIU the table can hold. A cab-bus address is one of the bus's 64.
constexpr std::array<PropertyRule, 15> kRules{{
    {"NextCab", QMetaType::Short, false, 0, 0},
    {"NextAIU", QMetaType::Short, false, 0, 0},
    {"OperateState", QMetaType::Bool, true, kNoLimit, kNoLimit},
    {"SystemTypeID", QMetaType::Short, true, 0, 8},
    {"NumberCabs", QMetaType::Short, true, 0, kTable},
    {"ForceAIUReport", QMetaType::Short, true, 0, 2 * kTable},
    {"NumberAIUs", QMetaType::Short, true, 0, kTable},
    {"NCEUSBAddress", QMetaType::Short, true, 0, 63},
    {"NCEUSBInterface", QMetaType::Bool, true, kNoLimit, kNoLimit},
    {"NCEMemAccess", QMetaType::Bool, true, kNoLimit, kNoLimit},
    {"CabAIUPollActive", QMetaType::Bool, true, kNoLimit, kNoLimit},
    {"ProgVrfyMode", QMetaType::Bool, true, kNoLimit, kNoLimit},
    {"NCECommand", QMetaType::QByteArray, true, 0, nce::kMaxCommandString},
    {"RxData", QMetaType::QString, true, 0, clsUSBCommService::kMaxText},
    {"TxData", QMetaType::QString, true, 0, clsUSBCommService::kMaxText},
}};

// Exact, case-sensitive search by name. An unknown name gives null.
const PropertyRule *ruleFor(const QString &name)
{
    for (const PropertyRule &rule : kRules)
        if (name == QLatin1String(rule.name))
            return &rule;
    return nullptr;
}

// The type names used in refusal messages. The default also covers QString.
QString dbusTypeName(QMetaType::Type type)
{
    switch (type) {
    case QMetaType::Short:
        return QStringLiteral("a 16-bit integer (n)");
    case QMetaType::Bool:
        return QStringLiteral("a Boolean (b)");
    case QMetaType::QByteArray:
        return QStringLiteral("a byte array (ay)");
    default:
        return QStringLiteral("a string (s)");
    }
}

const QLatin1String kPropertiesInterface("org.freedesktop.DBus.Properties");

QDBusMessage refuse(const QDBusMessage &call, QDBusError::ErrorType type, const QString &why)
{
    return call.createErrorReply(type, why);
}

} // namespace

namespace clsUSBCommProperties {

// The checks run in order: unknown name, read-only, wrong type, then limits. The type must match
// exactly, so an int32 sent for SystemTypeID is refused with "SystemTypeID takes a 16-bit integer
// (n)" and is not converted. A Short of 9 for it gives "SystemTypeID takes 0..8, not 9".
std::optional<QString> refusal(const QString &name, const QVariant &value)
{
    const PropertyRule *rule = ruleFor(name);
    if (!rule)
        return QStringLiteral("No property %1").arg(name);
    if (!rule->writable)
        return QStringLiteral("%1 can only be read").arg(name);
    if (value.metaType().id() != rule->type)
        return QStringLiteral("%1 takes %2").arg(name, dbusTypeName(rule->type));
    switch (rule->type) {
    case QMetaType::Short: {
        const int v = value.value<qint16>();
        if (v < rule->min || v > rule->max)
            return QStringLiteral("%1 takes %2..%3, not %4").arg(name).arg(rule->min).arg(rule->max).arg(v);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() > rule->max)
            return QStringLiteral("%1 takes at most %2 bytes; this one has %3")
                .arg(name)
                .arg(rule->max)
                .arg(bytes.size());
        // A frame whose count byte does not match it would be dropped by the ring: refused here, so that the
        // writer learns it went nowhere.
        if (const QString fault = nce::checkCommandString(bytes); !fault.isEmpty())
            return QStringLiteral("%1 takes a whole command string; this one is malformed: %2").arg(name, fault);
        break;
    }
    case QMetaType::QString:
        if (value.toString().size() > rule->max)
            return QStringLiteral("%1 takes at most %2 characters; this one has %3")
                .arg(name)
                .arg(rule->max)
                .arg(value.toString().size());
        break;
    // Bool values carry no limits to check.
    default:
        break;
    }
    return std::nullopt;
}

// Calls on any other interface return nothing, so the caller handles them. Each method is accepted
// only with its exact signature: Get "ss", Set "ssv", GetAll "s". Anything else gets
// UnknownMethod.
std::optional<QDBusMessage> answer(const QDBusMessage &call, clsUSBCommService &service)
{
    if (call.interface() != kPropertiesInterface)
        return std::nullopt;
    const QVariantList args = call.arguments();
    const QString member = call.member();
    const QString signature = call.signature();
    const bool get = member == QLatin1String("Get") && signature == QLatin1String("ss");
    const bool set = member == QLatin1String("Set") && signature == QLatin1String("ssv");
    const bool getAll = member == QLatin1String("GetAll") && signature == QLatin1String("s");
    if (!get && !set && !getAll)
        return refuse(call, QDBusError::UnknownMethod,
                      QStringLiteral("No method %1 with signature %2 here").arg(member, signature));
    // An empty interface name is accepted as meaning this object's own interface.
    const QString interfaceName = args.value(0).toString();
    if (!interfaceName.isEmpty() && interfaceName != QLatin1String(clsUSBCommService::kInterface))
        return refuse(call, QDBusError::UnknownInterface, QStringLiteral("No interface %1 here").arg(interfaceName));

    // GetAll returns every property in the table, including the read-only ones, as one
    // name-to-value map.
    if (getAll) {
        QVariantMap all;
        for (const PropertyRule &rule : kRules)
            all.insert(QLatin1String(rule.name), service.property(rule.name));
        return call.createReply(QVariant::fromValue(all));
    }
    const QString name = args.value(1).toString();
    const PropertyRule *rule = ruleFor(name);
    if (!rule)
        return refuse(call, QDBusError::UnknownProperty, QStringLiteral("No property %1").arg(name));
    // A Get reply wraps the value in a D-Bus variant, as the interface's "v" return requires.
    if (get)
        return call.createReply(QVariant::fromValue(QDBusVariant(service.property(rule->name))));

    // Set's third argument arrives as a D-Bus variant and is unwrapped before its type is checked.
    const QVariant value = args.value(2).value<QDBusVariant>().variant();
    if (const auto why = refusal(name, value))
        return refuse(call, rule->writable ? QDBusError::InvalidArgs : QDBusError::PropertyReadOnly, *why);
    // A value that fits can still be refused for the server's present state. That refusal comes
    // after the value check, so a bad value is always reported as such.
    if (const auto why = service.stateRefusal(name))
        return refuse(call, QDBusError::Failed, *why);
    // Reached only after both checks pass. The reply carries no value.
    service.setProperty(rule->name, value);
    return call.createReply();
}

} // namespace clsUSBCommProperties
