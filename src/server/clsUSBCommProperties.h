// The standard property interface (org.freedesktop.DBus.Properties) of the command server's object, answered by
// us instead of by Qt: Qt's own answers success to a write that the setter refused, converts a value of the
// wrong type, and cannot check a range. Here every write is checked against its property's D-Bus type and
// range first and refused with an error reply (nothing stored) when it does not fit, as the methods refuse bad
// arguments.
#pragma once

#include <QDBusMessage>
#include <QString>
#include <QVariant>

#include <optional>

class clsUSBCommService;

namespace clsUSBCommProperties {

// The answer to a call of the property interface on `service`, or nothing when the call is not one. A write
// that fits its property is still refused when the server cannot take it now (a command while no station
// answers).
std::optional<QDBusMessage> answer(const QDBusMessage &call, clsUSBCommService &service);

// Why a write of `value` to property `name` is refused, or nothing when it may be written.
std::optional<QString> refusal(const QString &name, const QVariant &value);

} // namespace clsUSBCommProperties
