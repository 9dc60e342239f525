// The Identity page: the item's description, addresses, identifiers and its type.

#include "cveditor/frmConfigVars.h"

#include "cveditor/CvEditorHost.h"
#include "cveditor/IdentityEntry.h"
#include "cveditor/frmConfigVarsUi.h"
#include "platform/EntryGuard.h"
#include "platform/MessageService.h"
#include "platform/SelectOnFocus.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

using namespace cvui;

QWidget *frmConfigVars::buildIdentityPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_txtItemDesc = new QLineEdit(page);
    m_txtItemDesc->setObjectName(QStringLiteral("txtItemDesc"));
    // One character past the limit may be typed, so that it can be refused with its message.
    m_txtItemDesc->setMaxLength(clsItem::DescriptionMax + 1);
    SelectOnFocus::install(m_txtItemDesc);
    form->addRow(QStringLiteral("Description"), m_txtItemDesc);
    // The guard reports a refusal through entryError, as a message box with the given title.
    auto *descGuard =
        new EntryGuard(m_txtItemDesc, [this](const QString &text, const QString &title) { entryError(text, title); });
    connect(m_txtItemDesc, &QLineEdit::textEdited, this, [descGuard](const QString &text) {
        // Text past the limit is refused, and the field is left holding the text cut to
        // DescriptionMax characters.
        if (text.size() > clsItem::DescriptionMax)
            descGuard->refuse(QStringLiteral("Item Description is limited to 64 Characters"),
                              text.left(clsItem::DescriptionMax));
    });
    connect(m_txtItemDesc, &QLineEdit::editingFinished, this, [this] {
        const QString text = m_txtItemDesc->text();
        // An emptied description is stored as "None" rather than as an empty text.
        m_s.setDescription(text.isEmpty() ? QStringLiteral("None") : text);
        DisplayItemCfig();
    });

    m_txtPrimAddr = numberField(4, page);
    m_txtPrimAddr->setObjectName(QStringLiteral("txtPrimAddr"));
    m_lblPrimAddr = new QLabel(QStringLiteral("Primary Address"), page);
    form->addRow(m_lblPrimAddr, m_txtPrimAddr);
    // The box is named by its label, whichever address the label says it holds.
    m_lblPrimAddr->setBuddy(m_txtPrimAddr);
    // The leave function runs only when the user has typed into the field;
    // identity::primaryAddress validates the text and stores it.
    identityField(m_txtPrimAddr, identity::Field::Primary,
                  [this](const QString &t) { return identity::primaryAddress(m_s, t); });

    m_txtExtdAddr = numberField(4, page);
    m_txtExtdAddr->setObjectName(QStringLiteral("txtExtdAddr"));
    form->addRow(QStringLiteral("Extended Address"), m_txtExtdAddr);
    identityField(m_txtExtdAddr, identity::Field::Extended,
                  [this](const QString &t) { return identity::extendedAddress(m_s, t); });

    m_txtCnstAddr = numberField(3, page);
    m_txtCnstAddr->setObjectName(QStringLiteral("txtCnstAddr"));
    form->addRow(QStringLiteral("Consist Address"), m_txtCnstAddr);
    identityField(m_txtCnstAddr, identity::Field::Consist, [this](const QString &t) {
        const identity::Entry r = identity::consistAddress(m_s, t, m_host.consistStatus());
        // When the consist address changes, the reservation moves from the old address to the new
        // one.
        if (r.changed)
            reserveConsistAddress(m_reservedConsist, m_s.consistAddress());
        return r;
    });

    for (int i = 0; i < 2; ++i) {
        m_txtUserID[size_t(i)] = numberField(3, page);
        m_txtUserID[size_t(i)]->setObjectName(QStringLiteral("txtUserID%1").arg(i));
        form->addRow(QStringLiteral("User Identifier #%1").arg(i + 1), m_txtUserID[size_t(i)]);
        // i is captured by value, so each field writes its own identifier, 0 or 1.
        identityField(m_txtUserID[size_t(i)], identity::Field::UserId,
                      [this, i](const QString &t) { return identity::userId(m_s, i, t); });
    }
    m_txtManufVer = numberField(3, page);
    m_txtManufVer->setObjectName(QStringLiteral("txtManufVer"));
    // The two manufacturer fields are read-only and get no identityField handling, so the user can
    // never edit them.
    m_txtManufVer->setReadOnly(true);
    m_txtManufID = numberField(3, page);
    m_txtManufID->setObjectName(QStringLiteral("txtManufID"));
    m_txtManufID->setReadOnly(true);
    form->addRow(QStringLiteral("Manufacturer Version"), m_txtManufVer);
    form->addRow(QStringLiteral("Manufacturer ID"), m_txtManufID);

    auto *typeBox = new QGroupBox(QStringLiteral("Item Type"), page);
    typeBox->setObjectName(QStringLiteral("fraItemType"));
    auto *tl = new QHBoxLayout(typeBox);
    // The button ids 0 to 4 follow the order of texts; typeChosen acts only on ids 0, 1 and 2.
    m_types = new QButtonGroup(this);
    const char *names[] = {"optTypeLoco", "optTypeCnst", "optTypeAcsy", "optTypeMult", "optTypeNone"};
    const char *texts[] = {"Locomotive", "Consist", "Accessory", "Multiple", "None"};
    for (int i = 0; i < 5; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(texts[i]), typeBox);
        o->setObjectName(QString::fromLatin1(names[i]));
        m_types->addButton(o, i);
        tl->addWidget(o);
    }
    // A type chosen however the user chose it (mouse, keyboard, assistive tool); the window's own sets are blocked.
    connect(m_types, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            typeChosen(id);
    });
    // Only the mouse makes an accessory manual: a key on the box changes nothing.
    m_chkManAcsy = new QCheckBox(QStringLiteral("Manual"), typeBox);
    m_chkManAcsy->setObjectName(QStringLiteral("chkManAcsy"));
    // No focus, plus the cvBit property watched by eventFilter, together leave the mouse as the
    // only way to toggle this box.
    m_chkManAcsy->setFocusPolicy(Qt::NoFocus);
    m_chkManAcsy->setProperty("cvBit", true);
    m_chkManAcsy->installEventFilter(this);
    tl->addWidget(m_chkManAcsy);
    connect(m_chkManAcsy, &QCheckBox::toggled, this, [this] {
        // Every toggle flips the item's manual state, and the page is then redrawn from the item.
        identity::toggleManual(m_s);
        DisplayItemCfig();
    });
    form->addRow(typeBox);
    return page;
}

Msg::Answer frmConfigVars::entryError(const QString &text, const QString &title)
{
    // The answer is returned so that a caller may act on the choice; the guards here ignore it.
    return ask(text, Msg::Exclamation, title);
}

void frmConfigVars::identityField(QLineEdit *field, identity::Field kind,
                                  const std::function<identity::Entry(const QString &)> &leave)
{
    // Each field gets its own guard, which remembers whether the user typed into it and restores
    // text on a refusal.
    auto *guard = new EntryGuard(field, [this](const QString &text, const QString &title) { entryError(text, title); });
    // While typing: the field keeps its rightmost digits, and a value above its limit is refused at once.
    connect(field, &QLineEdit::textEdited, this, [this, field, kind, guard](const QString &text) {
        // identity::typing decides from the field kind what the text may become. A changed text is
        // written back without signals and recorded as what the user typed.
        const identity::Entry r = identity::typing(m_s, kind, text);
        if (r.refused()) {
            guard->refuse(r.message, r.text, r.title);
        } else if (r.text != text) {
            const QSignalBlocker b(field);
            field->setText(r.text);
            guard->keepTyped(r.text);
        }
    });
    // Leaving checks only what the user typed: a value the window showed is never refused.
    connect(field, &QLineEdit::editingFinished, this, [this, field, leave, guard] {
        // Read-only fields and fields that the window filled but the user never typed into are
        // left alone.
        if (field->isReadOnly() || !guard->typed())
            return;
        const identity::Entry r = leave(field->text());
        // The item is redrawn on a change even when the same entry is then refused, so a store and
        // a refusal can both happen.
        if (r.changed)
            DisplayItemCfig();
        if (r.refused()) {
            guard->refuse(r.message, r.text, r.title);
            return;
        }
        const QSignalBlocker b(field);
        // The field shows the text that the leave function settled on, written without firing its
        // own signals.
        field->setText(r.text);
    });
}

// 0 or a negative value means no address, so moving from 5 to 0 only frees 5, and moving from 0 to
// 12 only reserves 12.
void frmConfigVars::reserveConsistAddress(int from, int to)
{
    if (from > 0)
        m_host.reserveConsistAddress(from, false);
    if (to > 0)
        m_host.reserveConsistAddress(to, true);
    m_reservedConsist = to;
}

void frmConfigVars::typeChosen(int id)
{
    // A type can be chosen only while the item has none; later clicks on the buttons change
    // nothing here.
    if (m_s.EditItem.ItemType() != clsItem::TypeNone)
        return;
    if (id == 0) {
        m_s.changeToLoco();
    } else if (id == 1) {
        // A refused consist shows its reason and redraws the page; no address is reserved in that
        // case.
        if (const auto refused = m_s.changeToConsist(m_host.consistStatus())) {
            entryError(*refused, QStringLiteral("Address in Use"));
            DisplayItemCfig();
            return;
        }
        // The address is taken at once, so that another editor making a consist picks a different one.
        reserveConsistAddress(0, m_s.consistAddress());
        m_consist.start(m_s.EditItem, m_host.itemList());
    } else if (id == 2) {
        m_s.changeToAccessory();
        m_madeAccessory = true;
        // The host is told of an accessory editor at most once for this window, however often the
        // type is chosen.
        if (!m_accessoryCounted) {
            m_host.accessoryEditorAdded();
            m_accessoryCounted = true;
        }
    } else {
        // Ids 3 and 4 change nothing and skip the redraw.
        return;
    }
    // The new type decides which description list is shown first.
    m_currDescList = m_s.initialDescList();
    DisplayItemCfig();
}
