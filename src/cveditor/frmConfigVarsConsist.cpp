// The consist page: the locomotive assignment, and the consist's commit and transfer to the command station.

#include "cveditor/frmConfigVars.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/frmConfigVarsUi.h"
#include "platform/EntryGuard.h"
#include "platform/MessageService.h"
#include "platform/OnScreenView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QStringList>
#include <QVBoxLayout>

using namespace cvui;

QWidget *frmConfigVars::buildConsistPage()
{
    // A list of the six consist positions, an address entry with direction options, a label
    // describing the locomotive, and the Add/Remove, Edit, Clear and Auto Assign controls.
    auto *page = new QGroupBox(QStringLiteral("Locomotive Assignment"), this);
    page->setObjectName(QStringLiteral("fraConsist"));
    auto *v = new QVBoxLayout(page);
    auto *listLabel = new QLabel(QStringLiteral("Assigned Loco List  ( Lead / Mid 1-4 / Rear )"), page);
    v->addWidget(listLabel);
    m_cboCnLocos = new OnScreenView<QListWidget>(page);
    m_cboCnLocos->setObjectName(QStringLiteral("cboCnLocos"));
    m_cboCnLocos->setAccessibleName(QStringLiteral("Assigned Loco List"));
    v->addWidget(m_cboCnLocos);
    // The list emits row -1 when it is cleared. fillConsistList also blocks its signals and calls
    // consistSlotChosen itself.
    connect(m_cboCnLocos, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0)
            consistSlotChosen(r);
    });
    auto *row = new QHBoxLayout;
    m_txtAssgnAddr = numberField(4, page);
    m_txtAssgnAddr->setObjectName(QStringLiteral("txtAssgnAddr"));
    m_txtAssgnAddr->setMaxLength(4);
    // The guard is not kept in a member; consistAddressLeft fetches it again through
    // EntryGuard::of.
    new EntryGuard(m_txtAssgnAddr, [this](const QString &text, const QString &title) { entryError(text, title); });
    // Leaving the box (or Enter) checks the address typed, so that a refused one is named at once.
    connect(m_txtAssgnAddr, &QLineEdit::editingFinished, this, [this] { consistAddressLeft(); });
    auto *addressLabel = new QLabel(QStringLiteral("Assign Address"), page);
    addressLabel->setBuddy(m_txtAssgnAddr);
    row->addWidget(addressLabel);
    row->addWidget(m_txtAssgnAddr);
    m_optLocoFwd = new QRadioButton(QStringLiteral("Fwd"), page);
    m_optLocoFwd->setObjectName(QStringLiteral("optLocoFwd"));
    m_optLocoFwd->setChecked(true);
    m_optLocoRev = new QRadioButton(QStringLiteral("Rev"), page);
    m_optLocoRev->setObjectName(QStringLiteral("optLocoRev"));
    row->addWidget(m_optLocoFwd);
    row->addWidget(m_optLocoRev);
    v->addLayout(row);
    m_txtAssgnLoco = new QLabel(QStringLiteral("None"), page);
    m_txtAssgnLoco->setObjectName(QStringLiteral("txtAssgnLoco"));
    v->addWidget(m_txtAssgnLoco);
    auto *b = new QHBoxLayout;
    // Add or Remove by the chosen position's state: consistSlotChosen relabels it, and
    // consistAddRemove acts on that state.
    m_cmdCnAddRem = button("Add Loco", "cmdCnAddRem", "Add or remove the locomotive of the position", page);
    m_cmdCnClear = button("Clear Consist", "cmdCnClear", "Remove every locomotive from the consist", page);
    auto *clear = m_cmdCnClear;
    m_chkAutoAssign = new QCheckBox(QStringLiteral("Auto Assign"), page);
    m_chkAutoAssign->setChecked(true);
    m_cmdCnEdit = button("Edit Loco", "cmdCnEdit", "Open the CV editor of the locomotive in this position", page);
    m_cmdCnEdit->setEnabled(false);
    b->addWidget(m_cmdCnAddRem);
    b->addWidget(m_cmdCnEdit);
    b->addWidget(clear);
    b->addWidget(m_chkAutoAssign);
    v->addLayout(b);
    connect(m_cmdCnAddRem, &QPushButton::clicked, this, [this] { consistAddRemove(); });
    connect(clear, &QPushButton::clicked, this, [this] { consistClear(); });
    connect(m_cmdCnEdit, &QPushButton::clicked, this, [this] { consistEditLoco(); });
    return page;
}

// Rebuilds the six rows from the edited item's consist slots. A row reads address, F or R, then a
// description. For address 3 forward it reads "0003 F  " plus the item's description;
// consistSlotChosen cuts that eight-character prefix with mid(8).
void frmConfigVars::fillConsistList()
{
    const QSignalBlocker b(m_cboCnLocos);
    m_cboCnLocos->clear();
    const auto &list = m_host.itemList();
    for (int k = 0; k < 6; ++k) {
        const auto s = ConsistCommands::slot(m_s.EditItem, k);
        QString desc = QStringLiteral("No Locomotive Assigned");
        if (s.occupied()) {
            // The member is looked up in the host's item list by its two address bytes; -1 means
            // no loaded item matches.
            const int found = ConsistEdit::findItem(list, s.hi, s.lo);
            desc =
                found >= 0 ? list[size_t(found)].Description() : QStringLiteral("Item not found in Loaded Item List");
        }
        m_cboCnLocos->addItem(QStringLiteral("%1 %2  %3")
                                  .arg(d4(ConsistEdit::addressOf(s.hi, s.lo)))
                                  .arg(QString(s.reversed ? u'R' : u'F'))
                                  .arg(desc));
    }
    int members = 0;
    for (int k = 0; k < 6; ++k)
        members += ConsistCommands::slot(m_s.EditItem, k).occupied() ? 1 : 0;
    // Clear Consist is enabled only when at least one of the six positions holds a locomotive.
    m_cmdCnClear->setEnabled(members > 0);
    // Signals are still blocked, so the remembered position is reselected and then shown by a
    // direct call.
    m_cboCnLocos->setCurrentRow(m_cnSlot);
    consistSlotChosen(m_cnSlot);
}

void frmConfigVars::consistSlotChosen(int slot)
{
    m_cnSlot = slot;
    const auto s = ConsistCommands::slot(m_s.EditItem, slot);
    m_txtAssgnAddr->setText(d4(ConsistEdit::addressOf(s.hi, s.lo)));
    // An occupied position's address can't be edited, only removed. An empty one shows address 0
    // and takes a new entry.
    m_txtAssgnAddr->setReadOnly(s.occupied());
    m_cmdCnAddRem->setText(s.occupied() ? QStringLiteral("Remove Loco") : QStringLiteral("Add Loco"));
    m_cmdCnEdit->setEnabled(s.occupied());
    // A member's direction is its own; it is chosen when the locomotive is added.
    m_optLocoFwd->setEnabled(!s.occupied());
    m_optLocoRev->setEnabled(!s.occupied());
    (s.reversed ? m_optLocoRev : m_optLocoFwd)->setChecked(true);
    // item(slot) is null for a row that doesn't exist, and the label is then emptied.
    m_txtAssgnLoco->setText(m_cboCnLocos->item(slot) ? m_cboCnLocos->item(slot)->text().mid(8) : QString());
}

void frmConfigVars::consistAddressLeft()
{
    // Only the last four characters count; an empty box becomes "0000".
    QString text = m_txtAssgnAddr->text().right(4);
    if (text.isEmpty()) {
        text = QStringLiteral("0000");
        m_txtAssgnAddr->setText(text);
    }
    bool ok = false;
    const int address = text.toInt(&ok);
    // The address the position already holds (0 for an empty one) is nothing new to check.
    const auto s = ConsistCommands::slot(m_s.EditItem, m_cnSlot);
    if (ok && address == ConsistEdit::addressOf(s.hi, s.lo))
        return;
    // Text that doesn't parse is passed as -1. Whether exactly four characters were typed is
    // passed on as a separate flag.
    const ConsistEdit::Check c = m_consist.check(m_s, m_host.itemList(), ok ? address : -1, text.size() == 4);
    switch (c.kind) {
    case ConsistEdit::Check::Refused:
        // The box is "0000" at once, so that an Add Loco clicked to leave it adds nothing; the message follows.
        m_txtAssgnLoco->setText(QStringLiteral("No Locomotive Assigned"));
        // The box reads "0000" while the message shows, and the cursor goes to its end.
        EntryGuard::of(m_txtAssgnAddr)->refuse(c.message, QStringLiteral("0000"), c.title);
        m_txtAssgnAddr->setCursorPosition(4);
        break;
    case ConsistEdit::Check::NotFound:
        m_txtAssgnLoco->setText(QStringLiteral("Item not found in Loaded Item List"));
        break;
    case ConsistEdit::Check::Ok:
        m_txtAssgnLoco->setText(m_host.itemList()[size_t(c.found)].Description());
        break;
    }
}

void frmConfigVars::consistAddRemove()
{
    const auto s = ConsistCommands::slot(m_s.EditItem, m_cnSlot);
    if (s.occupied()) {
        // An occupied position is emptied; the Auto Assign box is passed to the remove.
        m_consist.remove(m_s, m_cnSlot, m_chkAutoAssign->isChecked());
    } else {
        const QString text = m_txtAssgnAddr->text().right(4);
        bool ok = false;
        const int address = text.toInt(&ok);
        // An address of 0 adds nothing and shows no message.
        if (ok && address == 0)
            return;
        const ConsistEdit::Check c = m_consist.check(m_s, m_host.itemList(), ok ? address : -1, text.size() == 4);
        auto resetEntry = [this] {
            m_txtAssgnAddr->setText(QStringLiteral("0000"));
            m_txtAssgnLoco->setText(QStringLiteral("No Locomotive Assigned"));
        };
        if (c.kind == ConsistEdit::Check::Refused) {
            ask(c.message, Msg::Exclamation, c.title);
            resetEntry();
            return;
        }
        // An address with no matching loaded item is added only if the user answers Yes; any other
        // answer clears the entry.
        if (c.kind == ConsistEdit::Check::NotFound && ask(c.message, Msg::YesNo | Msg::Question, c.title) != Msg::Yes) {
            resetEntry();
            return;
        }
        // add returns the position to show next, and c.found is passed even when it is -1 for a
        // not-found address.
        m_cnSlot = m_consist.add(m_s, m_cnSlot, address, text.size() == 4, m_optLocoRev->isChecked(),
                                 m_chkAutoAssign->isChecked(), c.found);
    }
    DisplayItemCfig();
}

void frmConfigVars::consistClear()
{
    // Every position is removed with auto-assign off, and the selection goes back to the first
    // position.
    for (int k = 0; k < 6; ++k)
        m_consist.remove(m_s, k, false);
    m_cnSlot = 0;
    DisplayItemCfig();
}

void frmConfigVars::consistEditLoco()
{
    const auto s = ConsistCommands::slot(m_s.EditItem, m_cnSlot);
    if (!s.occupied())
        return;
    // The editor is opened only when the member matches a loaded item; otherwise the click does
    // nothing.
    const int found = ConsistEdit::findItem(m_host.itemList(), s.hi, s.lo);
    if (found >= 0)
        m_host.openItemEditor(found);
}

// The steps run in order: take the link, queue the commands, wait for the queue to drain. The
// item's tables and flags change only after all three succeed. The first two failures give the
// link back and leave the item list unchanged.
bool frmConfigVars::transferConsist()
{
    const QString title = QStringLiteral("Consist Transfer Failed");
    if (!m_host.takeLinkForTransfer()) {
        ask(QStringLiteral("The command station link could not be taken for the transfer.\n\n"
                           "Nothing was sent and the item list is unchanged."),
            Msg::Exclamation, title);
        return false;
    }
    const QString status = m_host.consistStatus();
    const int cc = m_s.consistAddress();
    // The station already holds this consist if the item's own status is "B" or "C", or if the
    // character at index cc of the host's status string is. An index past the string's end counts
    // as not held.
    const bool holds = m_s.sCnAddrStatus == QLatin1String("B") || m_s.sCnAddrStatus == QLatin1String("C") ||
                       (cc < status.size() && (status.at(cc) == u'B' || status.at(cc) == u'C'));
    ConsistCommands::Transfer t = ConsistCommands::activate(m_s.EditItem, holds, m_host.connection());
    if (!m_host.queueCommands(t.commands)) {
        m_host.giveBackLink();
        ask(QStringLiteral("The command queue cannot take the consist's commands now.\n\n"
                           "Nothing was sent and the item list is unchanged."),
            Msg::Exclamation, title);
        return false;
    }
    if (!m_host.waitQueueEmpty()) {
        m_host.giveBackLink();
        ask(QStringLiteral("The command station did not take the consist's commands in time.\n\n"
                           "The item list is unchanged: check the consist in the command station."),
            Msg::Exclamation, title);
        return false;
    }
    m_host.storeConsistTables(cc, t);
    // Setting value 62 to 1 records the activation; consistCommit reads it on a later commit to
    // ask about a previously activated consist.
    m_s.EditItem.setMainCV(62, 1);
    m_s.EditItem.setFlagAt(3, u'_');
    return true;
}

// Returns Commit to save the item, Discard to drop the edit, or Abort to return to editing.
// activated becomes true only after a successful transfer. Without a connection the consist is
// saved without any question.
frmConfigVars::ConsistDecision frmConfigVars::consistCommit(bool &activated)
{
    activated = false;
    if (!m_host.connected())
        return ConsistDecision::Commit;
    auto text = [](std::initializer_list<const char *> lines) {
        QStringList out;
        for (const char *l : lines)
            out << QString::fromLatin1(l);
        return out.join(QStringLiteral("\r\n"));
    };
    const int cc = m_s.consistAddress();
    const QString st = m_s.sCnAddrStatus;
    const auto conn = m_host.connection();
    const QString activateTitle = QStringLiteral("Activate Updated Consist");
    // A status other than "A", "N" or empty means the address is already stored in the station:
    // Yes replaces and activates it, No only saves, Cancel aborts.
    if (st != QLatin1String("A") && st != QLatin1String("N") && !st.isEmpty()) {
        const Msg::Answer answer = ask(
            text({"A Consist with the same address is currently stored     ", "within the NCE Command Station", "",
                  "Do you wish to replace the stored Consist with this     ", "new version ?   ", "",
                  "Click 'Yes' to replace the current Consist in the       ",
                  "  Command Station (the Consist will then be activated)  ",
                  "Click 'No' to save the Consist in the Morvane Item      ",
                  "  List only (the Consist will not be activated)         ", "Click 'Cancel' to return to CV Edit "}),
            Msg::YesNoCancel | Msg::Exclamation, QStringLiteral("Consist Address Exists"));
        if (answer == Msg::Cancel)
            return ConsistDecision::Abort;
        if (answer != Msg::Yes)
            return ConsistDecision::Commit;
    } else if (conn == ConsistCommands::Connection::Serial ||
               (conn == ConsistCommands::Connection::UsbWithMemory && cc >= 112)) {
        if (ask(text({"Do you wish to Activate the updated Consist ?  ", "",
                      "Click 'Yes' to transfer the Consist to the Command Station",
                      "               (the Consist will then be activated)",
                      "Click 'No' to save the Consist in the Morvane Item List only ",
                      "               (the Consist will not be activated)"}),
                Msg::YesNo | Msg::Exclamation, activateTitle) != Msg::Yes)
            return ConsistDecision::Commit;
    } else {
        ask(text({"NCE PowerCab / SmartBooster Ver 1.28 Systems, or    ",
                  "Ver 1.65 Systems with Consist Addresses < 112, do   ",
                  "not allow Consists set up by Morvane to be loaded   ", "into their list of Consists      ", "",
                  "Such Consists can be activated and operated         ",
                  "directly from Morvane or, subsequently, by          ",
                  "entering the Consist Address to the PowerCab /      ", "Smart Booster as a Loco address     "}),
            Msg::OKOnly | Msg::Exclamation, QStringLiteral("NCE PowerCab/SmartBooster Connected"));
        // A nonzero value 62, as set by transferConsist, marks a consist activated earlier;
        // declining here discards the changes rather than saving them.
        if (m_s.EditItem.MainCV(62) != 0) {
            if (ask(text({"Do you wish to Activate the updated Consist ?  ", "",
                          "Click 'Yes' to Activate the Consist   ",
                          "Click 'No' to discard changes and leave the Consist  ",
                          "     as currently defined in the Morvane Item List   "}),
                    Msg::YesNo | Msg::Exclamation, QStringLiteral("Consist Previously Activated")) != Msg::Yes)
                return ConsistDecision::Discard;
        } else if (ask(text({"Do you wish to Activate the updated Consist ?  ", "",
                             "Click 'Yes' to Activate the Consist   ", "Click 'No' to just Save the updated   ",
                             "   Consist in the Morvane Item List   "}),
                       Msg::YesNo | Msg::Exclamation, activateTitle) != Msg::Yes) {
            return ConsistDecision::Commit;
        }
    }
    // Every path toward a transfer ends in this confirmation; anything but OK aborts without
    // sending.
    if (ask(text({"Ensure that all Locomotives included in,   ", "or removed from, the updated Consist are   ",
                  "currently located on the Mainline Track    "}),
            Msg::OKCancel | Msg::Exclamation, QStringLiteral("Consist Locos on Track")) != Msg::OK)
        return ConsistDecision::Abort;
    // transferConsist has already shown why it failed, so the edit simply stays open.
    if (!transferConsist())
        return ConsistDecision::Abort;
    activated = true;
    return ConsistDecision::Commit;
}
