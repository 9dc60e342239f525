// The accessory pages: the parameters page (configuration bits, programming family, auxiliary inputs, output
// times) and the address page (number of outputs, output addresses, NCE options and timings, Program Accs'y).

#include "cveditor/frmConfigVars.h"

#include "cveditor/CvEditorHost.h"
#include "cveditor/FeaturePages.h"
#include "cveditor/frmConfigVarsAccessory.h"
#include "cveditor/frmConfigVarsUi.h"
#include "cveditor/frmProgramCVs.h"
#include "platform/EntryGuard.h"
#include "platform/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace cvui;

namespace {

// The title of every entry-error message on these pages.
const QString kEntryError = QStringLiteral("Entry Value Error");

// Makes a captioned box for one CV bit or option. The box is marked with the cvBit property and is
// watched by the window's eventFilter.
QCheckBox *bitBox(const QString &caption, const QString &name, QWidget *parent, QObject *filter)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    // Only the mouse changes what these boxes stand for, never a key.
    c->setFocusPolicy(Qt::NoFocus);
    c->setProperty("cvBit", true);
    c->installEventFilter(filter);
    return c;
}

// The editor's own sets run no handler: only the user's choice changes a CV.
void acsyShowTick(QCheckBox *c, bool on)
{
    // The blocker lasts until the function returns, so setChecked emits no toggled signal and no
    // acsy toggle runs.
    const QSignalBlocker quiet(c);
    c->setChecked(on);
}

void setBox(QCheckBox *c, const acsy::Box &b)
{
    // Enabled is always applied. The tick is set only when the view gives one, so an empty checked
    // keeps the box's current tick.
    c->setEnabled(b.enabled);
    if (b.checked)
        acsyShowTick(c, *b.checked);
}

QString addressTypingError() { return QStringLiteral(" Output Address must be between 0001 and 2044  \r\n"); }

QString timeError(int box)
{
    // Box 2, the Switch-Kat row, adds the note that 000 means continuous on; boxes 0 and 1 get the
    // plain range message.
    return box == 2 ? QStringLiteral(
                          "  Time Value must be between 000 and 255   \r\n\r\n(Switch-Kat or QSnap Output = 000  \r\n"
                          "  indicates Continuous On)")
                    : QStringLiteral("  Time Value must be between 000 and 255\r\n");
}

} // namespace

// This page replaces the Config tab's content for an accessory. Each box toggles one setting of
// the working copy through acsy, and then the whole window is repainted from that copy;
// paintAccessoryPages shows the same values back.
QWidget *frmConfigVars::buildAccessoryParamPage()
{
    AccessoryWidgets &w = *m_acsy;
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("fraTabCVs6"));
    auto *grid = new QGridLayout(page);

    auto *param = new QGroupBox(QStringLiteral("Parameters "), page);
    param->setObjectName(QStringLiteral("fraAccParam"));
    auto *pl = new QVBoxLayout(param);
    const char *paramCaptions[] = {"Extended Decoder Type", "Output Addressing", "Bi-Directional Comms",
                                   ">> Decoder Unsolicited"};
    // Box i goes to toggleParameter(m_s, i). paintAccessoryPages shows box 0 from CV29 bit 0x20,
    // box 1 from 0x40, box 2 from 0x08 and box 3 from CV28 bit 0x01. Box 3 is enabled only while
    // CV29 bit 0x08 is set.
    for (int i = 0; i < 4; ++i) {
        QCheckBox *c =
            bitBox(QString::fromLatin1(paramCaptions[i]), QStringLiteral("chkAccParm%1").arg(i), param, this);
        w.chkAccParm[size_t(i)] = c;
        pl->addWidget(c);
        connect(c, &QCheckBox::toggled, this, [this, i] {
            acsy::toggleParameter(m_s, i);
            DisplayItemCfig();
        });
    }
    grid->addWidget(param, 0, 0);

    auto *prog = new QGroupBox(QStringLiteral("Programming"), page);
    prog->setObjectName(QStringLiteral("fraAccsyProg"));
    auto *gl = new QGridLayout(prog);
    w.chkAccProg =
        bitBox(QStringLiteral("Program on  Main   ( Manuf Specific)"), QStringLiteral("chkAccProg"), prog, this);
    w.chkAccNCE = bitBox(QStringLiteral("NCE"), QStringLiteral("chkAccNCE"), prog, this);
    w.chkAccNCE->setToolTip(QStringLiteral("NCE Accessory Decoder"));
    w.chkNCEMark2 = bitBox(QStringLiteral("Mark 2"), QStringLiteral("chkNCEMark2"), prog, this);
    w.chkNCELiteIt = bitBox(QStringLiteral("Light It"), QStringLiteral("chkNCELiteIt"), prog, this);
    w.chkAccQSDD = bitBox(QStringLiteral("QSDD"), QStringLiteral("chkAccQSDD"), prog, this);
    w.chkAccQSDD->setToolTip(QStringLiteral("Quad Servo DCC Accessory Decoder"));
    gl->addWidget(w.chkAccProg, 0, 0, 1, 3);
    gl->addWidget(w.chkAccNCE, 1, 0);
    gl->addWidget(w.chkNCEMark2, 1, 1);
    gl->addWidget(w.chkNCELiteIt, 1, 2);
    gl->addWidget(w.chkAccQSDD, 2, 0);
    // As the window opens: the family boxes unticked, only QSDD enabled.
    w.chkAccNCE->setEnabled(false);
    w.chkNCEMark2->setEnabled(false);
    w.chkNCELiteIt->setEnabled(false);
    grid->addWidget(prog, 0, 1);
    // Lets an acsy toggle set the number of outputs as if the user had chosen it. For example,
    // count 4 sets combo index 3 and calls numOutputsChosen(3), which passes 4 to chooseOutputs. A
    // combo already on that count does nothing, and the blocker keeps the index change from firing
    // the combo's own signals.
    auto runOutputs = [this](int count) {
        AccessoryWidgets &a = *m_acsy;
        if (a.cboNumOutputs->currentIndex() == count - 1)
            return;
        {
            const QSignalBlocker b(a.cboNumOutputs);
            a.cboNumOutputs->setCurrentIndex(count - 1);
        }
        numOutputsChosen(count - 1);
    };
    // Program on Main and QSDD pass runOutputs, so toggling either one can also change the output
    // count.
    connect(w.chkAccProg, &QCheckBox::toggled, this, [this, runOutputs] {
        acsy::toggleProgMain(m_s, runOutputs);
        DisplayItemCfig();
    });
    connect(w.chkAccNCE, &QCheckBox::toggled, this, [this] {
        acsy::toggleNce(m_s);
        DisplayItemCfig();
    });
    connect(w.chkNCEMark2, &QCheckBox::toggled, this, [this] {
        acsy::toggleMark2(m_s);
        DisplayItemCfig();
    });
    connect(w.chkNCELiteIt, &QCheckBox::toggled, this, [this] {
        acsy::toggleLightIt(m_s);
        if (m_s.EditItem.isLightIt())
            m_currDescList = 52; // the Light-It CV names
        DisplayItemCfig();
    });
    connect(w.chkAccQSDD, &QCheckBox::toggled, this, [this, runOutputs] {
        acsy::toggleQsdd(m_s, runOutputs);
        DisplayItemCfig();
    });

    w.fraAccAuxAct = new QGroupBox(QStringLiteral("Auxiliary Input Activation"), page);
    w.fraAccAuxAct->setObjectName(QStringLiteral("fraAccAuxAct"));
    auto *al = new QHBoxLayout(w.fraAccAuxAct);
    // Box i stands for bit i of CV 2 (MainCV(1)), as paintAccessoryPages shows it; the boxes are
    // captioned 1 to 8.
    for (int i = 0; i < 8; ++i) {
        QCheckBox *c = bitBox(QString::number(i + 1), QStringLiteral("chkAccAux%1").arg(i), w.fraAccAuxAct, this);
        c->setToolTip(QStringLiteral("Enable Pushbutton Input"));
        w.chkAccAux[size_t(i)] = c;
        al->addWidget(c);
        connect(c, &QCheckBox::toggled, this, [this, i] {
            acsy::toggleAux(m_s, i);
            DisplayItemCfig();
        });
    }
    grid->addWidget(w.fraAccAuxAct, 1, 0, 1, 2);

    w.fraAccTimOn = new QGroupBox(QStringLiteral("Outputs 1 - 4   Address + Time On"), page);
    w.fraAccTimOn->setObjectName(QStringLiteral("fraAccTimOn"));
    auto *tl = new QGridLayout(w.fraAccTimOn);
    // Four Time On fields, each three digits wide with a range of 0 to 255, reset to 000 on a
    // refused entry. paintAccessoryPages fills them from CVs 3 to 6.
    for (int i = 0; i < 4; ++i) {
        w.lblAccTim[size_t(i)] = new QLabel(d4(i + 1), w.fraAccTimOn);
        w.lblAccTim[size_t(i)]->setObjectName(QStringLiteral("lblAccTim%1").arg(i));
        QLineEdit *t = numberField(3, w.fraAccTimOn);
        t->setObjectName(QStringLiteral("txtAccTim%1").arg(i));
        t->setText(QStringLiteral("000"));
        t->setAccessibleName(QStringLiteral("Output %1 Time On").arg(i + 1));
        w.txtAccTim[size_t(i)] = t;
        tl->addWidget(w.lblAccTim[size_t(i)], 0, i);
        tl->addWidget(t, 1, i);
        const QString error = QStringLiteral("  Time On value must be between 000 and 255\r\n\r\n"
                                             "(Time On value = 000 indicates Continuous On)");
        // The page is repainted only when enterTimeOn reports that it stored something.
        accessoryNumberField(t, 3, 255, error, error, QStringLiteral("000"), [this, i](int v) {
            if (acsy::enterTimeOn(m_s, i, v))
                DisplayItemCfig();
        });
    }
    grid->addWidget(w.fraAccTimOn, 2, 0, 1, 2);
    // Row 3 takes the spare height, so the groups stay at the top.
    grid->setRowStretch(3, 1);
    return page;
}

// This page replaces the Speed tab's content for an accessory; the constructor adds the Light-It
// page to its grid.
QWidget *frmConfigVars::buildAccessoryAddrPage()
{
    AccessoryWidgets &w = *m_acsy;
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("fraTabCVs11"));
    auto *grid = new QGridLayout(page);

    auto *countRow = new QHBoxLayout;
    auto *countLabel = new QLabel(QStringLiteral("Number of Outputs"), page);
    countRow->addWidget(countLabel);
    w.cboNumOutputs = new QComboBox(page);
    w.cboNumOutputs->setObjectName(QStringLiteral("cboNumOutputs"));
    countLabel->setBuddy(w.cboNumOutputs);
    for (int i = 1; i <= 8; ++i)
        w.cboNumOutputs->addItem(QString::number(i));
    // Index -1 leaves the combo blank until DisplayAccsyCfig sets it from the view as the count
    // less one.
    w.cboNumOutputs->setCurrentIndex(-1);
    countRow->addWidget(w.cboNumOutputs);
    countRow->addStretch();
    grid->addLayout(countRow, 0, 0, 1, 2);
    // activated fires only on a user choice, so setting the index from code never reaches
    // numOutputsChosen.
    connect(w.cboNumOutputs, &QComboBox::activated, this, [this](int i) { numOutputsChosen(i); });

    w.fraAccOPAddr = new QGroupBox(QStringLiteral("Output Address --- Sel"), page);
    w.fraAccOPAddr->setObjectName(QStringLiteral("fraAccOPAddr"));
    auto *ol = new QGridLayout(w.fraAccOPAddr);
    // Radio button n of the group has id n, the output row it selects.
    w.optAccAdPrgGroup = new QButtonGroup(this);
    for (int n = 0; n < 8; ++n) {
        w.lblAccOPAdd[size_t(n)] = new QLabel(QStringLiteral("Output %1").arg(n + 1), w.fraAccOPAddr);
        w.lblAccOPAdd[size_t(n)]->setObjectName(QStringLiteral("lblAccOPAdd%1").arg(n));
        QLineEdit *t = numberField(4, w.fraAccOPAddr);
        t->setObjectName(QStringLiteral("txtAccOPAdd%1").arg(n));
        t->setAccessibleName(QStringLiteral("Output %1 Address").arg(n + 1));
        w.txtAccOPAdd[size_t(n)] = t;
        auto *o = new QRadioButton(w.fraAccOPAddr);
        o->setObjectName(QStringLiteral("optAccAdPrg%1").arg(n));
        o->setAccessibleName(QStringLiteral("Output %1 Selected for Addressing").arg(n + 1));
        w.optAccAdPrg[size_t(n)] = o;
        w.optAccAdPrgGroup->addButton(o, n);
        ol->addWidget(w.lblAccOPAdd[size_t(n)], n, 0);
        ol->addWidget(t, n, 1);
        ol->addWidget(o, n, 2);
        // An address field has limit acsy::kMaxAddress. Its store callback ignores the value it is
        // passed and leaves outputAddressEntered to read the box's text and judge the range.
        accessoryNumberField(t, 4, acsy::kMaxAddress, addressTypingError(),
                             QStringLiteral("  Output Address must be between 0001 and 2044\r\n"),
                             QStringLiteral("0001"), [this, n](int) { outputAddressEntered(n); });
    }
    // Only a button the user turns on selects an output. Buttons turning off, and anything set
    // while DisplayAccsyCfig runs, are ignored.
    connect(w.optAccAdPrgGroup, &QButtonGroup::idToggled, this, [this](int n, bool on) {
        if (!on || m_acsy->bAcsyDisplay)
            return;
        acsy::selectOutput(m_s, n);
        DisplayItemCfig();
    });
    grid->addWidget(w.fraAccOPAddr, 1, 0, 3, 1);

    w.chkSeqAddrs = bitBox(QStringLiteral("Sequential Addresses"), QStringLiteral("chkSeqAddrs"), page, this);
    connect(w.chkSeqAddrs, &QCheckBox::toggled, this, [this] {
        acsy::toggleSequential(m_s);
        DisplayItemCfig();
    });
    grid->addWidget(w.chkSeqAddrs, 1, 1);

    w.fraNCEOptions = new QGroupBox(QStringLiteral("NCE Options"), page);
    w.fraNCEOptions->setObjectName(QStringLiteral("fraNCEOptions"));
    auto *nl = new QVBoxLayout(w.fraNCEOptions);
    const char *optCaptions[] = {"Enable O/P Toggle", "No Legacy Ops Prog", "Disable P-Button I/Ps",
                                 "Enable O/P Exercise", "Rev Output Polarity"};
    for (int i = 0; i < 5; ++i) {
        QCheckBox *c =
            bitBox(QString::fromLatin1(optCaptions[i]), QStringLiteral("chkNCEOpts%1").arg(i), w.fraNCEOptions, this);
        w.chkNCEOpts[size_t(i)] = c;
        nl->addWidget(c);
        connect(c, &QCheckBox::toggled, this, [this, i] {
            acsy::toggleOption(m_s, i);
            DisplayItemCfig();
        });
    }
    grid->addWidget(w.fraNCEOptions, 2, 1);

    w.fraNCETimes = new QGroupBox(QStringLiteral("NCE Timing"), page);
    w.fraNCETimes->setObjectName(QStringLiteral("fraNCETimes"));
    auto *ntl = new QGridLayout(w.fraNCETimes);
    const char *timeCaptions[] = {"Snap-It Recharge", "Snap-It Output", "Switch-Kat Output"};
    const char *timeNames[] = {"lblSnapItRecharge", "lblSnapItOutput", "lblSnapKatOutput"};
    // The three timing rows are 0 for Snap-It recharge, 1 for the Snap-It or QSnap-Mk2 output and
    // 2 for the Switch-Kat output. Index i is passed to enterTiming and timeError.
    for (int i = 0; i < 3; ++i) {
        w.lblNCETime[size_t(i)] = new QLabel(QString::fromLatin1(timeCaptions[i]), w.fraNCETimes);
        w.lblNCETime[size_t(i)]->setObjectName(QString::fromLatin1(timeNames[i]));
        QLineEdit *t = numberField(3, w.fraNCETimes);
        t->setObjectName(QStringLiteral("txtNCETime%1").arg(i));
        w.txtNCETime[size_t(i)] = t;
        ntl->addWidget(w.lblNCETime[size_t(i)], i, 0);
        ntl->addWidget(t, i, 1);
        accessoryNumberField(t, 3, 255, timeError(i), timeError(i), QStringLiteral("000"), [this, i](int v) {
            if (acsy::enterTiming(m_s, i, v))
                DisplayItemCfig();
        });
    }
    // The timing frame stays hidden until DisplayAccsyCfig finds a timing value other than 0.
    w.fraNCETimes->hide();
    grid->addWidget(w.fraNCETimes, 3, 1);

    w.cmdProgAccsy = button("Program Accs'y", "cmdProgAccsy", "Program the accessory decoder on the main track", page);
    grid->addWidget(w.cmdProgAccsy, 4, 1);
    connect(w.cmdProgAccsy, &QPushButton::clicked, this, [this] { cmdProgAccsy_Click(); });
    grid->setRowStretch(5, 1);
    return page;
}

// A fixed key that cannot be selected and is connected to nothing, shown on the SUSI tab's stack
// for an accessory.
QWidget *frmConfigVars::buildAccessoryHiddenPage()
{
    auto *page = new QGroupBox(QStringLiteral("Output Addressing - Hidden Config Variables"), this);
    page->setObjectName(QStringLiteral("fraTabCVs12"));
    auto *v = new QVBoxLayout(page);
    auto *list = new QListWidget(page);
    list->setObjectName(QStringLiteral("lstAcsyOPCVs"));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    for (const char *line : {"CV001 - 008 - Addr(n) LSB", "CV009 - 016 - Addr(n) MSB",
                             "CV017 - 024 - Address(n)",  "CV033  Reverse O/P Polarity",
                             "CV033 - 040 - Decoder",     "CV035  Enable Output Exercise",
                             "CV041 - 048 - Address(n)",  "CV036/CV037  Enable O/P Toggle",
                             "CV057 - 064 - Decoder",     "CV038  Snap-It Cap Recharge Time",
                             "CV073 - 080 - Decoder",     "CV040  Snap-It Output On Time",
                             "CV081 - 088 - Decoder",     "CV003  Snap-Kat Output On Time",
                             "CV089 - 096 - Decoder",     "CV042  No Legacy Prog (CV89 only)",
                             "CV105 - 112 - Decoder",     "CV044  Disable P'Btn I/Ps (CV105)",
                             "CV113 - Manuf Prog'mng",    "CV114 - Number of Outputs",
                             "CV115 - O/P Addr Index",    "CV116 - Sequential Addresses",
                             "CV117 - NCE Decoder",       "CV118 - NCE Mk 2 Decoder"})
        list->addItem(QString::fromLatin1(line));
    v->addWidget(list);
    return page;
}

void frmConfigVars::accessoryNumberField(QLineEdit *field, int digits, int limit, const QString &typingError,
                                         const QString &validateError, const QString &reset,
                                         const std::function<void(int)> &store)
{
    // Wires one numeric field: an EntryGuard reports refused entries through entryError,
    // textEdited checks as the user types, and editingFinished checks and stores on leaving. Both
    // run only for the user's own edits, since setText emits no textEdited and the leave step
    // requires guard->typed().
    auto *guard = new EntryGuard(field, [this](const QString &text, const QString &title) { entryError(text, title); });
    // While typing: the rightmost digits of the field's width are kept; a value above the limit is refused.
    connect(field, &QLineEdit::textEdited, this,
            [field, digits, limit, typingError, reset, guard](const QString &text) {
                if (text.isEmpty())
                    return;
                // For example, in a three-digit box "1234" becomes "234". The cursor goes to the
                // end, and the guard records the trimmed text as typed.
                if (text.size() > digits) {
                    const QSignalBlocker b(field);
                    field->setText(text.right(digits));
                    field->setCursorPosition(digits);
                    guard->keepTyped(field->text());
                }
                bool ok = false;
                const int v = field->text().toInt(&ok);
                // For example, "300" in a time box is refused and the field is reset to 000; text
                // that is not a number is refused the same way.
                if (!ok || v > limit)
                    guard->refuse(typingError, reset, kEntryError);
            });
    // Leaving checks and stores only what the user typed: a value the page showed is never refused.
    connect(field, &QLineEdit::editingFinished, this, [field, digits, limit, validateError, reset, store, guard] {
        if (!guard->typed())
            return;
        const QString text = field->text().right(digits);
        bool ok = true;
        // An empty field counts as 0 with ok left true, so clearing a time box stores 0.
        const int v = text.isEmpty() ? 0 : text.toInt(&ok);
        // An address box judges its own range (it stores the corrected value); a time box refuses here.
        if (!ok || (limit <= 255 && v > limit)) {
            guard->refuse(validateError, reset, kEntryError);
            return;
        }
        // A time box is rewritten through d3, with its signals blocked, before the value is
        // stored.
        if (limit <= 255) {
            const QSignalBlocker b(field);
            field->setText(d3(v));
        }
        store(v);
    });
}

void frmConfigVars::numOutputsChosen(int index)
{
    // While the display is being painted, a change of the combo is the editor's own and not the
    // user's choice.
    if (m_acsy->bAcsyDisplay)
        return;
    // index is the combo position, so the count is one more; index 0 means one output.
    acsy::chooseOutputs(m_s, index + 1);
    DisplayItemCfig();
}

void frmConfigVars::outputAddressEntered(int n)
{
    AccessoryWidgets &w = *m_acsy;
    // The read-only rows are the linked ones, as DisplayAccsyCfig sets them. enterAddress gets
    // that snapshot together with whether hidden CV Sequential is non-zero.
    std::array<bool, 8> locked{};
    for (int i = 0; i < 8; ++i)
        locked[size_t(i)] = w.txtAccOPAdd[size_t(i)]->isReadOnly();
    QLineEdit *box = w.txtAccOPAdd[size_t(n)];
    const acsy::AddressEntry r =
        acsy::enterAddress(m_s, n, box->text(), m_s.EditItem.HiddenCV(acsy::Sequential) != 0, locked);
    // Repainting before the message puts the corrected address in the box. refuse then gets that
    // text as its reset value, so the message does not undo the correction.
    DisplayItemCfig();
    // The corrected address is stored and shown; the message follows once this handler has returned.
    if (EntryGuard *guard = EntryGuard::of(box); guard && r.error != acsy::AddressError::None)
        guard->refuse(r.error == acsy::AddressError::SequentialRange
                          ? QStringLiteral("  All Output Addresses must be between 0001 and 2044\r\n\r\n"
                                           "  Address values will be adjusted to be within range")
                          : QStringLiteral("  Output Address must be between 0001 and 2044\r\n"),
                      box->text(), kEntryError);
}

// Builds the accessory view from the working copy and shows it. bAcsyDisplay stays true for the
// whole paint, so numOutputsChosen and the output buttons' handler ignore the changes made here;
// it is cleared on both exits.
void frmConfigVars::DisplayAccsyCfig()
{
    AccessoryWidgets &w = *m_acsy;
    w.bAcsyDisplay = true;
    const std::vector<clsItem> &list = m_host.itemList();
    // The NCE box's current tick is passed in, together with a lookup into the item list by
    // address.
    const acsy::View v = acsy::display(m_s, w.chkAccNCE->isChecked(),
                                       [&list](int address) { return acsy::linkedNameIn(list, address); });
    w.view = v;
    // The blockers hold until the function returns, so they cover the combo index and the output
    // selection set below.
    const QSignalBlocker b1(w.cboNumOutputs), b2(w.optAccAdPrgGroup);
    acsyShowTick(w.chkAccProg, v.progMain);
    setBox(w.chkAccNCE, v.nce);
    setBox(w.chkNCEMark2, v.mark2);
    setBox(w.chkNCELiteIt, v.lightIt);
    setBox(w.chkAccQSDD, v.qsdd);
    for (int k = 0; k < 4; ++k)
        w.lblAccTim[size_t(k)]->setText(v.timeLabels[size_t(k)]);
    // A plain view refreshes only the programming boxes and the time labels.
    if (v.plain) {
        w.bAcsyDisplay = false;
        return;
    }
    w.chkAccParm[1]->setEnabled(v.outputAddressingEnabled);
    // These two frames are only ever disabled here. paintAccessoryPages enables them first for
    // every profile except 'Q'.
    if (!v.auxTimeEnabled) {
        w.fraAccAuxAct->setEnabled(false);
        w.fraAccTimOn->setEnabled(false);
    }
    const bool light = v.family == u'L';
    w.fraNCEOptions->setVisible(v.nceFramesVisible);
    if (!v.nceFramesVisible) {
        w.fraNCEOptions->setEnabled(false);
        w.fraNCETimes->hide();
    }
    w.cmdProgAccsy->setVisible(v.progAccsyVisible);
    w.cmdProgAccsy->setText(v.progAccsyCaption);
    w.cboNumOutputs->setEnabled(v.outputsListEnabled);
    w.cboNumOutputs->setCurrentIndex(v.outputs - 1);
    w.fraAccOPAddr->setEnabled(v.addressFrameEnabled);
    w.fraAccOPAddr->setTitle(light ? QStringLiteral("Module Address") : QStringLiteral("Output Address --- Sel"));
    w.chkSeqAddrs->setVisible(v.seqAddrsVisible);
    for (int n = 0; n < 8; ++n) {
        const acsy::OutputRow &r = v.rows[size_t(n)];
        QLineEdit *t = w.txtAccOPAdd[size_t(n)];
        // A Light-It's module address frame holds its one row only.
        const bool rowShown = !(light && n >= 1);
        w.lblAccOPAdd[size_t(n)]->setVisible(rowShown);
        t->setVisible(rowShown);
        // Row 0 of a Light-It has no selection button and is captioned Light-It.
        w.optAccAdPrg[size_t(n)]->setVisible(rowShown && !(light && n == 0));
        w.lblAccOPAdd[size_t(n)]->setText(light && n == 0 ? QStringLiteral("Light-It")
                                                          : QStringLiteral("Output %1").arg(n + 1));
        w.lblAccOPAdd[size_t(n)]->setEnabled(r.inUse);
        w.optAccAdPrg[size_t(n)]->setEnabled(r.inUse && !(light && n == 0));
        const QSignalBlocker bt(t);
        t->setEnabled(r.inUse);
        t->setText(r.address);
        t->setReadOnly(r.linked);
        // Linked rows are read-only and tinted, so they cannot be typed over.
        t->setStyleSheet(r.linked ? QStringLiteral("background:%1").arg(bgr(0x66CCFF).name()) : QString());
    }
    // The timing rows: a one-output decoder shows two address rows, a four-output Mark 2 four.
    for (int n = 0; n < 8; ++n) {
        // For example, timing 1 shows rows 0 and 1, and timing 4 shows rows 0 to 3; any other
        // non-zero value shows all eight. For a Light-It, rows 1 to 7 stay as the loop above set
        // them.
        const bool hiddenByTiming = (v.timing == 1 && n >= 2) || (v.timing == 4 && n >= 4);
        if (v.timing != 0 && !(light && n >= 1)) {
            w.lblAccOPAdd[size_t(n)]->setVisible(!hiddenByTiming);
            w.txtAccOPAdd[size_t(n)]->setVisible(!hiddenByTiming);
            w.optAccAdPrg[size_t(n)]->setVisible(!hiddenByTiming);
        }
    }
    if (v.timing != 0) {
        w.fraNCETimes->show();
        w.fraNCETimes->setEnabled(true);
        // The recharge row is usable only with timing 1, and row 1's caption follows the same
        // choice.
        w.lblNCETime[0]->setEnabled(v.timing == 1);
        w.txtNCETime[0]->setEnabled(v.timing == 1);
        w.lblNCETime[1]->setText(v.timing == 1 ? QStringLiteral("Snap-It Output") : QStringLiteral("QSnap-Mk2 Output"));
        for (int i = 0; i < 3; ++i) {
            const QSignalBlocker bt(w.txtNCETime[size_t(i)]);
            w.txtNCETime[size_t(i)]->setText(v.times[size_t(i)]);
        }
    } else if (v.family != u'L' && v.family != u'M') {
        w.fraNCETimes->hide();
    }
    // Checking the selected output emits nothing here, because the group's signals are blocked.
    if (v.sel >= 0 && v.sel < 8)
        w.optAccAdPrg[size_t(v.sel)]->setChecked(true);
    // Without the link's programming track (not bound yet) there is nothing to program with.
    w.cmdProgAccsy->setEnabled(v.progAccsyEnabled && m_host.progTrack());
    m_txtPrimAddr->setText(v.primAddr);
    setBox(w.chkSeqAddrs, v.seqAddrs);
    w.fraNCEOptions->setEnabled(v.optionsEnabled);
    for (int i = 0; i < 5; ++i)
        setBox(w.chkNCEOpts[size_t(i)], v.options[size_t(i)]);
    // A Light-It always shows grid 1, which matches the constructor's starting grid for profile
    // 'L'.
    if (light)
        m_currGrid = 1;
    paintEditMarks();
    w.bAcsyDisplay = false;
}

// Ticks the parameter and auxiliary boxes and fills the Time On fields straight from the CVs. It
// also enables what DisplayAccsyCfig may later disable, then calls DisplayAccsyCfig for the rest.
void frmConfigVars::paintAccessoryPages()
{
    AccessoryWidgets &w = *m_acsy;
    const clsItem &e = m_s.EditItem;
    // MainCV takes the CV number less one, so entries 28, 27 and 1 are CVs 29, 28 and 2.
    const int cv29 = e.MainCV(28), cv28 = e.MainCV(27), cv2 = e.MainCV(1);
    acsyShowTick(w.chkAccParm[0], cv29 & 0x20);
    acsyShowTick(w.chkAccParm[1], cv29 & 0x40);
    w.chkAccParm[1]->setEnabled(true);
    acsyShowTick(w.chkAccParm[2], cv29 & 0x08);
    w.chkAccParm[3]->setEnabled(cv29 & 0x08);
    if (cv29 & 0x08)
        acsyShowTick(w.chkAccParm[3], cv28 & 0x01);
    for (int i = 0; i < 8; ++i)
        acsyShowTick(w.chkAccAux[size_t(i)], cv2 & (1 << i));
    // Profile 'Q' disables the auxiliary and Time On frames.
    w.fraAccAuxAct->setEnabled(e.profile() != u'Q');
    w.fraAccTimOn->setEnabled(e.profile() != u'Q');
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker b(w.txtAccTim[size_t(i)]);
        w.txtAccTim[size_t(i)]->setText(d3(e.MainCV(2 + i)));
    }
    DisplayAccsyCfig();
}

void frmConfigVars::showAccessoryPage(int tab)
{
    // Only tabs 1 and 2 of an accessory have pages here; any other tab keeps its stack as it is.
    if (!m_s.isAccessory() || (tab != 1 && tab != 2))
        return;
    QWidget *page = tab == 1 ? m_acsy->paramPage : m_acsy->addrPage;
    if (tab == 2)
        m_features->lightItPage()->setVisible(m_s.profile() == u'L');
    // Tab 1's stack is m_consistStack[0] and tab 2's is m_consistStack[1].
    m_consistStack[tab - 1]->setCurrentWidget(page);
}

void frmConfigVars::cmdProgAccsy_Click()
{
    // Takes the same steps as cmdProgram_Click and shares its dialog, but opens it for the
    // accessory.
    if (!m_host.progTrack())
        return;
    if (!m_progDialog)
        m_progDialog = new frmProgramCVs(*this, m_host, *m_host.progTrack());
    m_progDialog->openForAccessory();
}
