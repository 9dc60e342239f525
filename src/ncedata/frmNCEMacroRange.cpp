/*
 * Shows a small modal dialog that asks for the first macro of a range in one of three modes, shows
 * the last macro the range reaches, and in Save mode also asks for a file kind. Typed starts are
 * checked on each key release by keyUp against limit(), which depends on the mode and, in Save
 * mode, on the third file-kind button. OK checks the start again and stores a Choice; Cancel
 * clears it. ask() runs the dialog and returns that Choice, unless the static script hook is set,
 * in which case the hook answers and no dialog is built. An EntryGuard on the start field tells
 * typed text from text the program set and shows refusals.
 */
#include "ncedata/frmNCEMacroRange.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "platform/EntryGuard.h"
#include "platform/MessageService.h"
#include "platform/OpenMessages.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The hook starts empty, so ask() shows the real dialog until something assigns a function here.
std::function<std::optional<frmNCEMacroRange::Choice>(frmNCEMacroRange::Mode, int)> frmNCEMacroRange::script;

frmNCEMacroRange::frmNCEMacroRange(Mode mode, int start, MessageService &messages, QWidget *owner)
    : QDialog(owner), m_mode(mode), m_messages(messages)
{
    // CustomizeWindowHint with only the title hint leaves the title bar without its close and size
    // buttons, so the window's own buttons are the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    HelpKeyFilter::setHelpContext(this, HelpTopic::MacroRange);
    auto *layout = new QVBoxLayout(this);
    QString explain, okText;
    switch (mode) {
    case Mode::Upload:
        setObjectName(QStringLiteral("frmNCEUploadMacro"));
        setWindowTitle(QStringLiteral("NCE Select Upload Start Macro"));
        explain = QStringLiteral("Sixteen (16) Macros will be uploaded to the NCE System - ");
        okText = QStringLiteral("Transfer");
        break;
    case Mode::Backup:
        setObjectName(QStringLiteral("frmNCESelMacro"));
        setWindowTitle(QStringLiteral("NCE Macro Range Select"));
        explain = QStringLiteral(
            "Select set of sixty-four (64) Macros to back up with current accessory allocations and linkages");
        okText = QStringLiteral("Back Up");
        break;
    case Mode::Save:
        setObjectName(QStringLiteral("frmNCESelRoute"));
        setWindowTitle(QStringLiteral("NCE Macro Range & File Format Select"));
        explain = QStringLiteral(
            "Select set of sixty-four (64) Macros to save to file with current accessory allocations and linkages");
        okText = QStringLiteral("Save File");
        break;
    }
    auto *lbl = new QLabel(explain, this);
    lbl->setWordWrap(true);
    layout->addWidget(lbl);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("   Starting at Macro Number"), this), 0, 0);
    // The start arrives as a number and is shown through macro::threeDigits, as every later
    // rewrite of this field is.
    m_first = new QLineEdit(macro::threeDigits(start), this);
    m_first->setObjectName(QStringLiteral("txtFirstMacro"));
    m_first->setAccessibleName(QStringLiteral("Starting at Macro Number"));
    // The tooltip is fixed here: in Save mode it keeps 192 even when the third file kind later
    // raises limit() to 240.
    m_first->setToolTip(QStringLiteral("000 - %1").arg(mode == Mode::Upload ? 240 : 192));
    // Routes the field's keys, key releases and focus changes through eventFilter below.
    m_first->installEventFilter(this);
    // keyUp and cmdMacSelOK_Click find this guard again through EntryGuard::of(m_first); it
    // reaches the message service through the getter, not through a copy.
    new EntryGuard(m_first, [this]() -> MessageService & { return m_messages; });
    grid->addWidget(m_first, 0, 1);
    grid->addWidget(new QLabel(mode == Mode::Upload ? QStringLiteral("- up to and including Macro Number")
                                                    : QStringLiteral(" - includes up to  Macro Number"),
                               this),
                    1, 0);
    m_last = new QLineEdit(this);
    m_last->setObjectName(QStringLiteral("txtLastMacro"));
    m_last->setAccessibleName(mode == Mode::Upload ? QStringLiteral("Up to and including Macro Number")
                                                   : QStringLiteral("Includes up to Macro Number"));
    // The last macro is never typed: showLast derives it from the start each time the start or the
    // file kind changes.
    m_last->setReadOnly(true);
    grid->addWidget(m_last, 1, 1);
    layout->addLayout(grid);
    if (mode == Mode::Upload) {
        auto *note = new QLabel(QStringLiteral("Enter a different Start value to adjust the Macro range    "
                                               "Any Link values in the Set will be adjusted automatically"),
                                this);
        note->setWordWrap(true);
        layout->addWidget(note);
        auto *bold = new QLabel(QStringLiteral("Each Macro can contain 8 entries MAXIMUM     - entries 9 & 10 "
                                               "(including Links) will be ignored"),
                                this);
        bold->setWordWrap(true);
        QFont f = bold->font();
        f.setBold(true);
        bold->setFont(f);
        layout->addWidget(bold);
    }
    if (mode == Mode::Save) {
        const char *texts[] = {"Save File as Route List (with Descriptions)", "Save File as Macro Backup for Power Pro",
                               "Save File as Macro Backup for Power Cab or Smart Booster (Ver 1.65), or DCC Twin"};
        // Each file kind changes limit() and span(), so turning a button on recomputes the last
        // macro from the current start. For example, start 100 gives 163 with the first kind (span
        // 63) and 115 with the third (span 15).
        for (int i = 0; i < 3; ++i) {
            m_types[i] = new QRadioButton(QLatin1String(texts[i]), this);
            m_types[i]->setObjectName(QStringLiteral("optSaveType%1").arg(i));
            layout->addWidget(m_types[i]);
            connect(m_types[i], &QRadioButton::toggled, this, [this](bool on) {
                if (on)
                    showLast(m_first->text().trimmed().toInt());
            });
        }
        // Checking the first button fires its toggled handler, which already fills m_last; m_last
        // exists by now because it is created above.
        m_types[0]->setChecked(true);
    }
    auto *ok = new QPushButton(okText, this);
    ok->setObjectName(QStringLiteral("cmdMacSelOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdMacSelQuit"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &frmNCEMacroRange::cmdMacSelOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmNCEMacroRange::cmdMacSelQuit_Click);
    // Fills the last macro for Upload and Backup, which have no file-kind buttons to do it.
    showLast(start);
}

// 240 pairs with span 15 and 192 with span 63, so a start within the limit always ends at 255 or
// below: 240 + 15 = 255 and 192 + 63 = 255.
int frmNCEMacroRange::limit() const
{
    if (m_mode == Mode::Upload || (m_mode == Mode::Save && m_types[2]->isChecked()))
        return 240;
    return 192;
}

int frmNCEMacroRange::span() const { return limit() == 240 ? 15 : 63; }

// The text gets a leading space before the digits. For example, Backup with start 10 shows 10 + 63
// = 73.
void frmNCEMacroRange::showLast(int first) { m_last->setText(u' ' + macro::threeDigits(first + span())); }

// Handles only the start field: Return or Enter rewrites it, printable non-digit keys are dropped,
// a key release runs keyUp, and gaining focus selects the whole field.
bool frmNCEMacroRange::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_first)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Leaving rule: an empty field counts as 0, rewritten with three digits.
            const int v = m_first->text().trimmed().toInt();
            m_first->setText(macro::threeDigits(v));
            showLast(v);
            // The Return key is not consumed here, so Qt's normal handling, including the dialog's
            // default button, still receives it.
            return false;
        }
        // A key with Ctrl or Alt is a command (select all, paste, undo) and passes.
        const bool command = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const QString t = k->text();
        // Only plain printable keys are checked. For example, "a" is dropped, "5" passes, and
        // Backspace passes because it carries no printable text.
        if (!command && !t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit())
            return true;
    } else if (event->type() == QEvent::KeyRelease) {
        keyUp();
    } else if (event->type() == QEvent::FocusIn) {
        // The select-all is queued so that it runs after the line edit has finished its own focus
        // and click handling, which would otherwise undo the selection.
        QMetaObject::invokeMethod(m_first, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void frmNCEMacroRange::keyUp()
{
    // Only what the user typed is held to the rules: a start the program put there is left as it stands.
    EntryGuard *guard = EntryGuard::of(m_first);
    // The rules are skipped when the guard reports that the program, not the user, set the current
    // text.
    if (!guard->typed())
        return;
    QString text = m_first->text();
    // An empty field becomes "000" in Upload mode and "0" in the other modes, so the field then
    // shows that text.
    if (text.isEmpty())
        text = m_mode == Mode::Upload ? QStringLiteral("000") : QStringLiteral("0");
    // Only the last three characters are kept. For example, "1234" becomes "234".
    if (text.size() > 3)
        text = text.right(3);
    bool ok = false;
    int v = text.toInt(&ok);
    if (!ok)
        v = 0;
    // In Upload mode a start above the limit is refused and reset to "000", with the last macro
    // showing 0 + 15 = 15. The other modes clamp to the limit instead: for example, Backup "250"
    // becomes "192".
    if (v > limit()) {
        if (m_mode == Mode::Upload) {
            guard->refuse(rangeMessage(), QStringLiteral("000"));
            showLast(0);
            return;
        }
        v = limit();
        text = macro::threeDigits(v);
    } else if (m_mode == Mode::Save) {
        text = macro::threeDigits(v);
    }
    if (m_first->text() != text) {
        m_first->setText(text);
        // After the field is rewritten, the guard is told that the new text still counts as typed,
        // so later key releases keep checking it. The cursor is moved to the end so that typing
        // continues after the digits.
        guard->keepTyped(text);
        m_first->setCursorPosition(int(text.size()));
    }
    showLast(v);
}

QString frmNCEMacroRange::rangeMessage() const
{
    // The upper bound is read from limit() at call time, so in Save mode it follows the file kind
    // chosen at that moment.
    return QStringLiteral("First Macro Number must be  \r\n\r\n  between 000 and %1").arg(limit());
}

void frmNCEMacroRange::cmdMacSelOK_Click()
{
    bool ok = false;
    const int v = m_first->text().trimmed().toInt(&ok);
    // Text that does not parse, including an empty field, is refused like a value out of range.
    // The field becomes "000" and the last macro is recomputed from 0.
    if (!ok || v < 0 || v > limit()) {
        // One message, once this handler has returned; the start is "000" at once, selected after the message.
        EntryGuard::of(m_first)->refuse(rangeMessage(), QStringLiteral("000"));
        showLast(0);
        return;
    }
    Choice c;
    c.first = v;
    // The kind is chosen only in Save mode, with the third button checked first. Upload and Backup
    // keep the Choice default, RouteList.
    if (m_mode == Mode::Save)
        c.kind = m_types[2]->isChecked()   ? MacroFileKind::SmallBackup
                 : m_types[1]->isChecked() ? MacroFileKind::PowerProBackup
                                           : MacroFileKind::RouteList;
    m_choice = c;
    showLast(v);
    accept();
}

void frmNCEMacroRange::cmdMacSelQuit_Click()
{
    // Clearing the choice makes choice() report cancellation after any earlier OK.
    m_choice.reset();
    reject();
}

std::optional<frmNCEMacroRange::Choice> frmNCEMacroRange::ask(Mode mode, int start, MessageService &messages,
                                                              QWidget *owner)
{
    // With the hook set, the hook's answer is returned directly and no dialog or message hold is
    // created.
    if (script)
        return script(mode, start);
    // The dialog's loop runs inside the owner's handler: the owner counts it as open meanwhile.
    std::optional<OpenMessages::Hold> open;
    // The hold lives until ask returns, which covers the whole exec() loop. Without an owner,
    // nothing is counted as open.
    if (owner)
        open.emplace(OpenMessages::of(owner->window()));
    // The dialog is built on the stack, so its choice must be read before it is destroyed at
    // return.
    frmNCEMacroRange dlg(mode, start, messages, owner);
    dlg.exec();
    return dlg.choice();
}
