/*
 * Shows the setup values read from an NCE command station, lets the user change them, and writes
 * the changes back. The constructor builds the controls, fills them from the read data and clears
 * the change flags; each number box then sets its own flag when edited. Transfer plans the
 * commands from the read area, the shown values and those flags, sends them one by one under their
 * index as key, and paints each group green once every command in it is acknowledged. A baud-rate
 * change, a power-on reset and a factory reset each ask first and then run timed steps on the
 * link. Closing hides the window, waits, tells the host, runs any pending after-close action and
 * deletes the window once no message box over it is still open.
 */
#include "ncedata/frmNCECmndSetup.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "ncedata/SetupNumberBox.h"
#include "platform/OpenMessages.h"
#include "platform/WidgetMessageService.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

using namespace stationsetup;
using nce::setup::Layout;

namespace {

// Background given to a control once its write is acknowledged, or once a reset has gone through.
const QColor kWritten(0xCC, 0xFF, 0xCC);

// Qt passes a parent's font on to the widgets placed inside it, so the bold title would reach
// them; plainLabel and choice set theirs back to non-bold for that reason.
QGroupBox *group(const char *name, const QString &title, QWidget *parent)
{
    auto *g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    QFont f = g->font();
    f.setBold(true);
    g->setFont(f);
    return g;
}

// Option buttons and check boxes carry their caption to the left of the box; their own font is not bold.
template <typename T>
T *choice(const QString &name, const QString &caption, QWidget *parent)
{
    // The right-to-left direction is what puts the caption on the left of the box.
    auto *b = new T(caption, parent);
    b->setObjectName(name);
    b->setLayoutDirection(Qt::RightToLeft);
    QFont f = b->font();
    f.setBold(false);
    b->setFont(f);
    return b;
}

// An empty tip leaves the label with no tooltip.
QLabel *plainLabel(const QString &text, QWidget *parent, const QString &tip = {})
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(false);
    l->setFont(f);
    l->setToolTip(tip);
    return l;
}

// Window, Base and Button are all set, so the colour shows on whichever role a number box, a check
// box or a push button fills its background with; auto-fill makes the Window role actually paint.
void paint(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Gives the first checked button, or nullptr when none is checked. That can happen for the baud
// rate after fill, and the mark lambda in markPlan skips nullptr.
template <typename T, std::size_t N>
T *selected(const std::array<T *, N> &options)
{
    for (T *o : options)
        if (o->isChecked())
            return o;
    return nullptr;
}

} // namespace

// The connections are made before anything is sent. allSettled finishes the window only when
// finish had been deferred by setting m_finishWhenSettled.
frmNCECmndSetup::frmNCECmndSetup(StationSetupHost &host, Layout layout, const NceSetupData &read, SetupDelays delays,
                                 QWidget *parent)
    : QDialog(parent), m_host(host), m_area(layout, read.statusHex), m_delays(delays), m_writes(host.commandQueue())
{
    connect(&m_writes, &PendingWrites::acknowledged, this, &frmNCECmndSetup::writeAcknowledged);
    connect(&m_writes, &PendingWrites::allSettled, this, [this] {
        if (m_finishWhenSettled)
            finishSettled();
    });
    setObjectName(QStringLiteral("frmNCECmndSetup"));
    setProperty("Tag", QStringLiteral("NCECmndStnSetup"));
    setWindowTitle(QStringLiteral("NCE Power Pro Command Station Setup"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::StationSetup);
    // No control box: the window closes through its buttons and Esc only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The clock ratio string depends only on whether the layout is a USB one.
    m_clockRatio = nce::setup::isUsbLayout(layout) ? QStringLiteral("783C281E1814110F0D0C0B0A090808")
                                                   : QStringLiteral("FA7D533E3229231F1B191614131110");
    flags.clearEdits();
    design(read);
    fill(read);
}

frmNCECmndSetup::~frmNCECmndSetup() = default;

// Uses the host's message service when it has one. Otherwise a WidgetMessageService owned by the
// window is made on first need and reused after that.
MessageService &frmNCECmndSetup::messages()
{
    if (MessageService *m = m_host.messages())
        return *m;
    if (!m_ownMessages)
        m_ownMessages = std::make_unique<WidgetMessageService>(this);
    return *m_ownMessages;
}

void frmNCECmndSetup::design(const NceSetupData &read)
{
    // On USB layouts fill and lockControls keep the highest-cab group, the baud group and both
    // resets disabled.
    const bool usb = nce::setup::isUsbLayout(m_area.layout());
    auto *top = new QVBoxLayout(this);

    // Version, date and logo.
    auto *head = new QHBoxLayout;
    m_softVersion = new QLabel(QStringLiteral("Software Revision Number"), this);
    m_softVersion->setObjectName(QStringLiteral("lblSoftVersion"));
    QFont bold = m_softVersion->font();
    bold.setBold(true);
    m_softVersion->setFont(bold);
    m_revNo = new QLabel(QStringLiteral(" 0.0.0"), this);
    m_revNo->setObjectName(QStringLiteral("lblRevNoRead"));
    m_revNo->setFrameShape(QFrame::Box);
    m_revNo->setAlignment(Qt::AlignCenter);
    m_revNo->setMinimumWidth(60);
    m_softDate = new QLabel(QStringLiteral("Software Date"), this);
    m_softDate->setObjectName(QStringLiteral("lblSoftDate"));
    auto *logo = new QLabel(QStringLiteral("NCE"), this);
    logo->setObjectName(QStringLiteral("imgNCELogo"));
    QFont logoFont = logo->font();
    logoFont.setBold(true);
    logoFont.setItalic(true);
    logoFont.setPointSizeF(logoFont.pointSizeF() * 1.6);
    logo->setFont(logoFont);
    head->addWidget(m_softVersion);
    head->addWidget(m_revNo);
    head->addWidget(m_softDate, 1);
    head->addWidget(logo);
    top->addLayout(head);

    // Clock and run/stop.
    auto *clockRow = new QHBoxLayout;
    // Group indices: 0 clock, 1 run/stop, 2 packets, 3 highest cab, 4 momentum, 5 baud, 6
    // miscellaneous. lockControls and fill pick out 3 and 5 by these indices.
    m_groups[0] = group("fraSysClock", QStringLiteral("System Clock"), this);
    auto *cg = new QGridLayout(m_groups[0]);
    m_ratio = new SetupNumberBox(Field::ClockRatio, QStringLiteral("txtClockRatio"), QStringLiteral("01 - 15"));
    m_hour = new SetupNumberBox(Field::ClockHour, QStringLiteral("txtClockHour"), QStringLiteral("00 - 23"));
    m_minute = new SetupNumberBox(Field::ClockMinute, QStringLiteral("txtClockMinute"), QStringLiteral("00 - 59"));
    // Each number box is read out by what it sets (its label, or its label and its frame's subject).
    m_ratio->setAccessibleName(QStringLiteral("Clock Ratio - System : Real Time"));
    m_hour->setAccessibleName(QStringLiteral("Clock Hour"));
    m_minute->setAccessibleName(QStringLiteral("Clock Minute"));
    cg->addWidget(plainLabel(QStringLiteral("Set Ratio  - System : Real Time"), this), 0, 0, 1, 3);
    cg->addWidget(m_ratio, 0, 3);
    cg->addWidget(plainLabel(QStringLiteral("Set Hour"), this, QStringLiteral("00 - 24")), 1, 0);
    cg->addWidget(m_hour, 1, 1);
    cg->addWidget(plainLabel(QStringLiteral("Set Minute"), this), 1, 2);
    cg->addWidget(m_minute, 1, 3);
    m_mode[0] = choice<QRadioButton>(QStringLiteral("opt1224_0"), QStringLiteral("12 Hour Mode"), m_groups[0]);
    m_mode[1] = choice<QRadioButton>(QStringLiteral("opt1224_1"), QStringLiteral("24 Hour Mode"), m_groups[0]);
    m_mode[1]->setChecked(true);
    cg->addWidget(m_mode[0], 2, 0, 1, 2);
    cg->addWidget(m_mode[1], 2, 2, 1, 2);
    clockRow->addWidget(m_groups[0], 1);
    m_groups[1] = group("fraRunStop", QString(), this);
    auto *rg = new QVBoxLayout(m_groups[1]);
    m_run[0] = choice<QRadioButton>(QStringLiteral("optClockRun_0"), QStringLiteral("Stop Clock"), m_groups[1]);
    m_run[1] = choice<QRadioButton>(QStringLiteral("optClockRun_1"), QStringLiteral("Run Clock"), m_groups[1]);
    m_run[1]->setChecked(true);
    rg->addWidget(m_run[0]);
    rg->addWidget(m_run[1]);
    clockRow->addWidget(m_groups[1]);
    top->addLayout(clockRow);

    // Packets and highest cabs.
    auto *midRow = new QHBoxLayout;
    m_groups[2] = group("fraPackets", QStringLiteral("Number of Packets"), this);
    auto *pg = new QGridLayout(m_groups[2]);
    const QString packetNames[5] = {QStringLiteral("Stop"), QStringLiteral("Temporary"), QStringLiteral("Accessory"),
                                    QStringLiteral("Horn Off"), QStringLiteral("Program")};
    // Only the Temporary tip differs between USB and other layouts.
    const QString packetTips[5] = {QStringLiteral("Factory Default = 8"),
                                   usb ? QStringLiteral("Factory Default = 4") : QStringLiteral("Factory Default = 5"),
                                   QStringLiteral("Factory Default = 4"),
                                   QStringLiteral("Factory Default = 2 (up to 16)"),
                                   QStringLiteral("Factory Default = 4")};
    for (int k = 0; k < 5; ++k) {
        m_packets[std::size_t(k)] =
            new SetupNumberBox(Field::Packets, QStringLiteral("txtPkts_%1").arg(k), packetTips[k]);
        m_packets[std::size_t(k)]->setAccessibleName(packetNames[k] + QStringLiteral(" - Number of Packets"));
        pg->addWidget(plainLabel(packetNames[k], this, packetTips[k]), k, 0);
        pg->addWidget(m_packets[std::size_t(k)], k, 1);
    }
    midRow->addWidget(m_groups[2]);
    m_groups[3] = group("fraHighestCab", QStringLiteral("Highest Cab Enabled"), this);
    auto *hg = new QGridLayout(m_groups[3]);
    const char *cabNames[10] = {"Use Program Track", "Assign Loco to Cab", "Set Clock",         "Set C'mand Station",
                                "Set Cab Itself",    "Program on Main",    "Program Acces'ies", "Program Macros",
                                "Program Signals",   "Program Consists"};
    // The ten boxes fill two columns of five. Row is k % 5 and the label column is (k / 5) * 2;
    // for example k = 7 goes to row 2, with its label in column 2 and its box in column 3.
    for (int k = 0; k < 10; ++k) {
        m_cabs[std::size_t(k)] =
            new SetupNumberBox(Field::HighestCab, QStringLiteral("txtCabEnbl_%1").arg(k), QStringLiteral("01 - 63"));
        m_cabs[std::size_t(k)]->setAccessibleName(QLatin1String(cabNames[k]) +
                                                  QStringLiteral(" - Highest Cab Enabled"));
        hg->addWidget(plainLabel(QLatin1String(cabNames[k]), this), k % 5, (k / 5) * 2);
        hg->addWidget(m_cabs[std::size_t(k)], k % 5, (k / 5) * 2 + 1);
    }
    midRow->addWidget(m_groups[3], 1);
    top->addLayout(midRow);

    // Momentum.
    m_groups[4] = group("fraMomentum", QStringLiteral("Momentum"), this);
    auto *mg = new QGridLayout(m_groups[4]);
    m_consist = choice<QCheckBox>(QStringLiteral("chkCnstMmtmEn"), QStringLiteral("Enable Consist Momentum"), this);
    m_multiplier =
        new SetupNumberBox(Field::MomentumMultiplier, QStringLiteral("txtMomMult"), QStringLiteral("00 - 09"));
    m_decel[0] = choice<QRadioButton>(QStringLiteral("optMomDecl_0"),
                                      QStringLiteral("Momentum Dec'ln Rate   -    Full"), m_groups[4]);
    // The padding lines the second caption's dash up under the first; the accessible names give
    // screen readers the plain wording.
    m_decel[1] = choice<QRadioButton>(QStringLiteral("optMomDecl_1"),
                                      QString(40, QLatin1Char(' ')) + QStringLiteral("-    Half"), m_groups[4]);
    m_decel[1]->setChecked(true);
    m_decel[0]->setAccessibleName(QStringLiteral("Momentum Dec'ln Rate - Full"));
    m_decel[1]->setAccessibleName(QStringLiteral("Momentum Dec'ln Rate - Half"));
    mg->addWidget(m_consist, 0, 0);
    mg->addWidget(m_decel[0], 0, 1);
    QLabel *multiplierLabel = plainLabel(QStringLiteral("Momentum Multiplier"), this);
    multiplierLabel->setBuddy(m_multiplier);
    mg->addWidget(multiplierLabel, 1, 0, Qt::AlignRight);
    auto *multRow = new QHBoxLayout;
    multRow->addWidget(m_multiplier);
    multRow->addStretch();
    mg->addLayout(multRow, 1, 0, Qt::AlignRight);
    mg->addWidget(m_decel[1], 1, 1);
    top->addWidget(m_groups[4]);

    // Options, baud rate and the resets.
    auto *lowRow = new QHBoxLayout;
    m_groups[6] = group("fraMiscOpts", QStringLiteral("Miscellaneous Options"), this);
    auto *og = new QVBoxLayout(m_groups[6]);
    const char *miscNames[6] = {"Test for Loco in Use",
                                "Send Function Commands to Consist",
                                "Enable Emg'cy Stop Layout Shutdown",
                                "Enable Radio Fix",
                                "Enable AIU Broadcast",
                                "Enable Function Refresh"};
    for (int k = 0; k < 6; ++k) {
        m_misc[std::size_t(k)] =
            choice<QCheckBox>(QStringLiteral("chkMiscOpt_%1").arg(k), QLatin1String(miscNames[k]), m_groups[6]);
        og->addWidget(m_misc[std::size_t(k)]);
    }
    lowRow->addWidget(m_groups[6]);
    auto *right = new QVBoxLayout;
    m_groups[5] = group("fraBaudRate", QStringLiteral("Serial Port Baud Rate"), this);
    auto *bg = new QVBoxLayout(m_groups[5]);
    const char *baudNames[3] = {"  9600 bps", "19200 bps", "38400 bps"};
    for (int k = 0; k < 3; ++k) {
        m_baud[std::size_t(k)] =
            choice<QRadioButton>(QStringLiteral("optBaudRate_%1").arg(k), QLatin1String(baudNames[k]), m_groups[5]);
        bg->addWidget(m_baud[std::size_t(k)]);
    }
    m_baud[0]->setChecked(true);
    right->addWidget(m_groups[5]);
    auto *resets = new QHBoxLayout;
    m_sysReset = new QPushButton(QStringLiteral("System Factory\nReset"), this);
    m_sysReset->setObjectName(QStringLiteral("cmdSysReset"));
    m_sysReset->setAccessibleName(QStringLiteral("System Factory Reset"));
    m_sysReset->setToolTip(QStringLiteral("Reset ALL system, macro, and consist parameters to factory default values"));
    m_pwrReset = new QPushButton(QStringLiteral("Power-On\nReset"), this);
    m_pwrReset->setObjectName(QStringLiteral("cmdPwrOnReset"));
    m_pwrReset->setAccessibleName(QStringLiteral("Power-On Reset"));
    m_pwrReset->setToolTip(QStringLiteral("Return the system to its normal state when power is first applied"));
    for (QPushButton *b : {m_sysReset, m_pwrReset}) {
        b->setAutoDefault(false);
        b->setMinimumHeight(42);
        resets->addWidget(b);
    }
    right->addLayout(resets);
    right->addStretch();
    lowRow->addLayout(right, 1);
    top->addLayout(lowRow);

    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("Transfer Changes"), this);
    m_ok->setObjectName(QStringLiteral("cmdNCECmndOK"));
    m_ok->setDefault(true);
    m_quit = new QPushButton(QStringLiteral("Cancel"), this);
    m_quit->setObjectName(QStringLiteral("cmdNCECmndQuit"));
    m_quit->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addStretch();
    buttons->addWidget(m_quit);
    buttons->addStretch();
    top->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &frmNCECmndSetup::cmdNCECmndOK_Click);
    connect(m_quit, &QPushButton::clicked, this, &frmNCECmndSetup::cmdNCECmndQuit_Click);
    connect(m_pwrReset, &QPushButton::clicked, this, &frmNCECmndSetup::cmdPwrOnReset_Click);
    connect(m_sysReset, &QPushButton::clicked, this, &frmNCECmndSetup::cmdSysReset_Click);

    // Each box sets one ChangeFlags member through a pointer to member; hour and minute share
    // bChngTime. The message service is handed over as a callback, so a box reaches the host's
    // service as it stands when the message is shown.
    auto bind = [this](SetupNumberBox *box, bool ChangeFlags::*flag) {
        box->setChanged([this, flag] { flags.*flag = true; });
        box->setMessages([this]() -> MessageService & { return messages(); });
    };
    bind(m_ratio, &ChangeFlags::bChngRatio);
    bind(m_hour, &ChangeFlags::bChngTime);
    bind(m_minute, &ChangeFlags::bChngTime);
    for (SetupNumberBox *b : m_packets)
        bind(b, &ChangeFlags::bChngPkts);
    for (SetupNumberBox *b : m_cabs)
        bind(b, &ChangeFlags::bChngCabs);
    bind(m_multiplier, &ChangeFlags::bChngMmtm);
    (void)read;
    // The window keeps the size its layout asks for and cannot be resized.
    setFixedSize(sizeHint());
}

// Stores the read values and shows them in the controls. The baud index picks its text from the
// list; a negative index, or one past the list (value() then gives an empty string), passes empty
// text to storedValues. For example, index 1 passes 19200.
void frmNCECmndSetup::fill(const NceSetupData &read)
{
    const Layout layout = m_area.layout();
    const bool usb = nce::setup::isUsbLayout(layout);
    m_stored = storedValues(
        m_area,
        read.baudRate >= 0
            ? QStringList{QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400")}.value(read.baudRate)
            : QString());
    const SetupValues &v = m_stored;
    m_ratio->setStored(v.ratio);
    m_hour->setStored(v.hour);
    m_minute->setStored(v.minute);
    m_mode[v.hour24 ? 1 : 0]->setChecked(true);
    m_run[v.clockRun ? 1 : 0]->setChecked(true);
    for (std::size_t k = 0; k < 5; ++k)
        m_packets[k]->setStored(v.packets[k]);
    for (std::size_t k = 0; k < 10; ++k)
        m_cabs[k]->setStored(v.cabs[k]);
    m_consist->setChecked(v.consistMomentum);
    m_multiplier->setStored(v.multiplier);
    m_decel[v.decelFull ? 0 : 1]->setChecked(true);
    for (std::size_t k = 0; k < 6; ++k)
        m_misc[k]->setChecked(v.misc[k]);
    // No option stands for an unknown rate.
    for (QRadioButton *b : m_baud)
        b->setAutoExclusive(false);
    for (std::size_t k = 0; k < 3; ++k)
        m_baud[k]->setChecked(int(k) == v.baud);
    for (QRadioButton *b : m_baud)
        b->setAutoExclusive(true);

    // An empty version text falls back to the placeholder design shows.
    m_revNo->setText(read.versionText.isEmpty() ? QStringLiteral(" 0.0.0") : read.versionText);
    if (!read.dateText.isEmpty())
        m_softDate->setText(read.dateText);
    QFont f = m_softDate->font();
    f.setBold(read.dateBold);
    m_softDate->setFont(f);
    if (!read.softVersionLabel.isEmpty())
        m_softVersion->setText(read.softVersionLabel);
    if (!read.caption.isEmpty())
        setWindowTitle(read.caption);
    // USB layouts: misc 3 and 4 are always disabled, misc 2 is relabelled and kept only on
    // PowerCab, and misc 5 is disabled on DccTwin. These per-box disables survive lockControls,
    // which only toggles the group.
    if (usb) {
        m_groups[3]->setEnabled(false);
        m_groups[5]->setEnabled(false);
        m_sysReset->setEnabled(false);
        m_pwrReset->setEnabled(false);
        m_misc[0]->setText(QStringLiteral("Selected Loco Refresh Enable"));
        if (layout == Layout::PowerCab)
            m_misc[2]->setText(QStringLiteral("Show Track Power on Power Cab"));
        for (int k : {3, 4})
            m_misc[std::size_t(k)]->setEnabled(false);
        if (layout != Layout::PowerCab)
            m_misc[2]->setEnabled(false);
        if (layout == Layout::DccTwin)
            m_misc[5]->setEnabled(false);
    }
    // Cleared last, so the window opens with no change pending, whatever the filling above set
    // off.
    flags.clearEdits();
}

QString frmNCECmndSetup::storedText(const SetupNumberBox *box) const { return box->stored(); }

SetupValues frmNCECmndSetup::shownValues() const
{
    // baud stays -1 when no option is checked.
    SetupValues v;
    v.ratio = m_ratio->value();
    v.hour = m_hour->value();
    v.minute = m_minute->value();
    v.hour24 = m_mode[1]->isChecked();
    v.clockRun = m_run[1]->isChecked();
    for (std::size_t k = 0; k < 5; ++k)
        v.packets[k] = m_packets[k]->value();
    for (std::size_t k = 0; k < 10; ++k)
        v.cabs[k] = m_cabs[k]->value();
    v.consistMomentum = m_consist->isChecked();
    v.multiplier = m_multiplier->value();
    v.decelFull = m_decel[0]->isChecked();
    for (std::size_t k = 0; k < 6; ++k)
        v.misc[k] = m_misc[k]->isChecked();
    v.baud = -1;
    for (std::size_t k = 0; k < 3; ++k)
        if (m_baud[k]->isChecked())
            v.baud = int(k);
    return v;
}

// Unlocking never re-enables what a USB layout keeps off: groups 3 and 5 and both reset buttons.
// Transfer and Cancel simply follow the lock.
void frmNCECmndSetup::lockControls(bool locked)
{
    const bool usb = nce::setup::isUsbLayout(m_area.layout());
    for (QGroupBox *g : m_groups)
        g->setEnabled(!locked && !(usb && (g == m_groups[3] || g == m_groups[5])));
    for (QPushButton *b : {m_sysReset, m_pwrReset})
        b->setEnabled(!locked && !usb);
    m_ok->setEnabled(!locked);
    m_quit->setEnabled(!locked);
}

void frmNCECmndSetup::send(const QByteArray &command, int key, const QString &label)
{
    // USB layouts go through the host's command queue, others straight to the link. Either way
    // m_writes follows the result under the key and label given.
    if (nce::setup::isUsbLayout(m_area.layout()))
        m_writes.follow(m_host.queueCommand(command), key, label);
    else
        m_writes.follow(m_host.sendDirect(command), key, label);
}

// A group's controls turn green once the station has acknowledged every command of the group.
void frmNCECmndSetup::writeAcknowledged(int key)
{
    // Key -1 is the baud-rate write, which belongs to no group. For any other key, every group
    // whose range first..first+count-1 holds it counts down by one; a group with first 4 and count
    // 3 is painted on the third acknowledgement among keys 4, 5 and 6.
    if (key < 0)
        return;
    for (std::size_t g = 0; g < m_plan.groups.size(); ++g) {
        const TransferGroup &group = m_plan.groups[g];
        if (key < group.first || key >= group.first + group.count)
            continue;
        if (--m_groupOpen[g] == 0)
            markPlan(group.marks);
    }
}

void frmNCECmndSetup::markPlan(const std::set<Mark> &marks)
{
    // Option groups paint only their checked button. Any mark without its own case is taken as a
    // misc check box, indexed by its distance from Mark::Misc0.
    auto mark = [](QWidget *w) {
        if (w)
            paint(w, kWritten);
    };
    for (Mark m : marks) {
        switch (m) {
        case Mark::ClockRatio:
            mark(m_ratio);
            break;
        case Mark::ClockHour:
            mark(m_hour);
            break;
        case Mark::ClockMinute:
            mark(m_minute);
            break;
        case Mark::HourMode:
            mark(selected(m_mode));
            break;
        case Mark::ClockRun:
            mark(selected(m_run));
            break;
        case Mark::Packets:
            for (QWidget *w : m_packets)
                mark(w);
            break;
        case Mark::Cabs:
            for (QWidget *w : m_cabs)
                mark(w);
            break;
        case Mark::ConsistMomentum:
            mark(m_consist);
            break;
        case Mark::Multiplier:
            mark(m_multiplier);
            break;
        case Mark::Decel:
            mark(selected(m_decel));
            break;
        case Mark::BaudRate:
            mark(selected(m_baud));
            break;
        default:
            mark(m_misc[std::size_t(int(m) - int(Mark::Misc0))]);
            break;
        }
    }
}

void frmNCECmndSetup::cmdNCECmndOK_Click()
{
    // The guard also covers Enter on the default button while controls are locked or the window is
    // closing.
    if (m_closing || !m_ok->isEnabled())
        return;
    // A box still being edited is left first, as clicking the button would leave it.
    if (auto *box = qobject_cast<SetupNumberBox *>(focusWidget()))
        box->leaveCheck();
    if (!m_host.connected()) {
        messages().MsgBoxCentre(QStringLiteral("NCE Command Station Not Connected  "), Msg::Exclamation,
                                QStringLiteral("Data Access Error"));
        return;
    }
    // The values shown, and the bytes around them, are the ones the read found in the station of that connection.
    if (!m_host.sameStationOrSay())
        return;
    // Controls stay locked while the writes run. m_groupOpen runs parallel to m_plan.groups and
    // counts each group's acknowledgements still due.
    lockControls(true);
    m_plan = planTransfer(m_area, shownValues(), flags);
    m_groupOpen.clear();
    for (const TransferGroup &g : m_plan.groups)
        m_groupOpen.push_back(g.count);
    for (int i = 0; i < m_plan.commands.size(); ++i)
        send(m_plan.commands.at(i), i, m_plan.names.value(i));
    if (m_plan.newBaudCode) {
        askBaudChange(*m_plan.newBaudCode);
        return;
    }
    // Without a baud change, the window waits for the answers and then closes or reports.
    finish();
}

void frmNCECmndSetup::askBaudChange(std::uint8_t code)
{
    const QString question = QStringLiteral(
        "Changing baud rate requires the NCE Command Station to   \r\nbe reset to the normal state when power is first "
        "applied   \r\n\r\nAll locomotives under control will be stopped, followed    \r\nby a delay of up to 15 "
        "seconds while the system restarts   \r\n\r\nDo you wish to proceed ? ");
    // The question may stay up while the link is lost and found again.
    if (messages().MsgBoxCentre(question, Msg::YesNo | Msg::Question, QStringLiteral("Confirm Action")) != Msg::Yes ||
        !m_host.sameStationOrSay()) {
        // The groups before the rate have gone: the window stays, and names any of them that was lost.
        offerClose();
        // m_stayOpen keeps the window from closing by itself once the other writes settle.
        m_stayOpen = true;
        finish();
        return;
    }
    setCursor(Qt::WaitCursor);
    const QList<QByteArray> baud = baudRateCommands(code);
    // The rate is written and followed; the soft reset that follows it answers nothing.
    send(baud.at(0), -1, QStringLiteral("Serial Port Baud Rate"));
    m_host.sendDirect(baud.at(1));
    m_host.trace(QStringLiteral("Soft_Reset_Out   Delay = 2.5sec"));
    // After the first pause the link is dropped; after the second it is searched again. Only then
    // is the new rate's option painted, if baudOption maps the code to one, and finish called.
    QTimer::singleShot(m_delays.afterSoftReset, this, [this, code] {
        m_host.dropLink();
        m_host.trace(QStringLiteral("SetUpDisconnect  Delay = 1.0sec"));
        QTimer::singleShot(m_delays.afterDisconnect, this, [this, code] {
            m_host.searchLink();
            const int option = nce::setup::baudOption(code);
            if (option >= 0)
                paint(m_baud[std::size_t(option)], kWritten);
            unsetCursor();
            finish();
        });
    });
}

void frmNCECmndSetup::offerClose()
{
    // The Cancel button becomes Close and is enabled even while the other controls stay locked.
    m_quit->setText(QStringLiteral("Close"));
    m_quit->setEnabled(true);
}

void frmNCECmndSetup::finish()
{
    // Close comes once the station has answered every write (each answer, or its loss, comes within the link's
    // bounded waits): the window is the one that tells what was not written.
    if (m_writes.waiting()) {
        // The allSettled connection in the constructor calls finishSettled once nothing is
        // waiting.
        m_finishWhenSettled = true;
        return;
    }
    finishSettled();
}

void frmNCECmndSetup::finishSettled()
{
    m_finishWhenSettled = false;
    // A window already closing does nothing more.
    if (m_closing)
        return;
    offerClose();
    const std::vector<PendingWrites::Lost> lost = m_writes.takeLost();
    if (lost.empty()) {
        // With nothing lost, the window closes by itself after the beforeClose pause, unless a
        // refused baud change asked it to stay.
        if (!m_stayOpen)
            closeAfter(m_delays.beforeClose);
        return;
    }
    // The groups not written keep their colour and the boxes their values: Transfer sends them again while the
    // link stands; a link lost meanwhile may come back to another station, which is told and sent nothing.
    lockControls(false);
    offerClose();
    messages().MsgBoxCentre(
        PendingWrites::lostText(QStringLiteral("Setup Changes Not Transferred to the NCE Command Station   "), lost,
                                QStringLiteral("   Please Start Transfer Again")),
        Msg::Exclamation, QStringLiteral("Data Transfer Error"));
}

void frmNCECmndSetup::closeAfter(std::chrono::milliseconds pause)
{
    // Going through the Cancel handler means its m_closing guard turns a second timed close into a
    // no-op.
    QTimer::singleShot(pause, this, [this] { cmdNCECmndQuit_Click(); });
}

void frmNCECmndSetup::cmdNCECmndQuit_Click()
{
    if (m_closing)
        return;
    // Set first, so every handler that checks m_closing ignores later clicks, timers and settled
    // writes.
    m_closing = true;
    flags.clearEdits();
    // Hidden while the station settles, so that no second Cancel can come from it.
    setCursor(Qt::WaitCursor);
    hide();
    // After the cancelHide pause the host is told first, and only then does the pending action
    // run. The action is moved out before it is called, so it runs once.
    QTimer::singleShot(m_delays.cancelHide, this, [this] {
        unsetCursor();
        m_host.setupClosed();
        if (m_afterClose)
            std::exchange(m_afterClose, {})();
        // Lets closeEvent accept this close. The window is not deleted by close, since
        // WA_DeleteOnClose is off.
        m_mayClose = true;
        close();
        // A message opened over the window (a refused entry) runs its loop inside one of its handlers: the window
        // is freed only once that message has returned.
        OpenMessages::of(this).whenNone([this] { deleteLater(); });
    });
}

void frmNCECmndSetup::reject()
{
    // Esc follows the Cancel button: while a transfer has it disabled, Esc does nothing.
    if (m_quit->isEnabled())
        cmdNCECmndQuit_Click();
}

void frmNCECmndSetup::closeEvent(QCloseEvent *event)
{
    if (m_mayClose) {
        QDialog::closeEvent(event);
        return;
    }
    // Title-bar and system closes are refused until the Cancel path has allowed them.
    event->ignore();
}

// ---- Resets --------------------------------------------------------------------------------------------------

void frmNCECmndSetup::cmdPwrOnReset_Click()
{
    if (m_closing)
        return;
    // Locked before the question, so nothing else can start while it is up. A No, or a different
    // station, unlocks again.
    lockControls(true);
    const QString question = QStringLiteral(
        "This action will reset the NCE Command Station to    \r\nthe normal state when power is first applied        "
        "\r\n\r\nAll locomotives under control will be stopped (although     \r\nno other set-up parameters will be "
        "changed), followed by    \r\na delay of up to 15 seconds while the system restarts       \r\n\r\nNo NCE Cabs "
        "should be operated during this period   \r\n\r\nDo you wish to proceed ? ");
    if (messages().MsgBoxCentre(question, Msg::YesNo | Msg::Question, QStringLiteral("Confirm Action")) != Msg::Yes ||
        !m_host.sameStationOrSay()) {
        lockControls(false);
        return;
    }
    setCursor(Qt::WaitCursor);
    // The reset goes straight to the host and is not followed by m_writes. The timed steps match
    // those after a baud change: drop the link, search again, paint the button, then finish, which
    // closes the window if no tracked write was lost.
    m_host.sendDirect(softResetCommand());
    m_host.trace(QStringLiteral("Soft_Reset_Out   Delay = 2.5sec"));
    QTimer::singleShot(m_delays.afterSoftReset, this, [this] {
        m_host.dropLink();
        m_host.trace(QStringLiteral("ResetDisconnect  Delay = 1.0sec"));
        QTimer::singleShot(m_delays.afterDisconnect, this, [this] {
            m_host.searchLink();
            unsetCursor();
            paint(m_pwrReset, kWritten);
            finish();
        });
    });
}

void frmNCECmndSetup::cmdSysReset_Click()
{
    if (m_closing)
        return;
    lockControls(true);
    const QString question = QStringLiteral(
        "This action will Reset the NCE Command Station   \r\nback to the original Factory Settings    \r\n\r\nAll "
        "Consists, Macros, Handheld Cab allocations   \r\nand System Setup parameters will be lost  \r\n\r\nAre you "
        "certain that you wish to proceed ? ");
    if (messages().MsgBoxCentre(question, Msg::YesNo | Msg::Question, QStringLiteral("Confirm Action")) != Msg::Yes ||
        !m_host.sameStationOrSay()) {
        lockControls(false);
        return;
    }
    // The code is drawn now from a clock-seeded generator and kept by value in the after-close
    // action; it is shown only after setupClosed has run.
    const QString code = drawCode(clockSeededGenerator());
    unsetCursor();
    paint(m_sysReset, kWritten);
    // Close is enabled while the rest stays locked, so the user can close during the pause. The
    // code is shown on that path too.
    offerClose();
    // The setup window closes and the polls and menus come back before the code is asked for, also when the
    // user closes it during the pause.
    m_afterClose = [show = showResetCode, code] {
        if (show)
            show(code);
    };
    // Unlike the power-on reset, this path does not call finish; it closes after the beforeCode
    // pause whatever writes are still pending.
    closeAfter(m_delays.beforeCode);
}

// Pause, in whichever control it is pressed, reaches the window: the emergency stop.
void frmNCECmndSetup::keyPressEvent(QKeyEvent *event)
{
    // Pause is handled here and never reaches QDialog.
    if (event->key() == Qt::Key_Pause) {
        m_host.emergencyStop();
        return;
    }
    QDialog::keyPressEvent(event);
}
