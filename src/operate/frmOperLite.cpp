/*
 * Builds and drives the Light-It panel window, a view that sends each button, key and click to
 * LightItModel and repaints itself from that model. The constructor lays out every widget once,
 * then connects the model's changed signal to refresh, which resets lamps, labels, enabled states
 * and aspect pictures from the model's current values. load has to succeed before the window is
 * used; it opens the item and paints once. Confirm starts a transfer that transferStep walks
 * through one LED at a time, asking the user at each step. Closing tells the model once.
 */
#include "operate/frmOperLite.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"
#include "platform/DesignLayout.h"

#include "operate/OperateHost.h"
#include "operate/OperatePictures.h"
#include "operate/StateButton.h"
#include "platform/Intervals.h"
#include "platform/MessageService.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Pause after a write that was sent, passed through Intervals::of before use.
constexpr std::chrono::milliseconds kTransferPause{1500};
// Indexed by LED 0 to 2, the same order as the lamp colours; used as the background of each
// brightness box.
const char *const kLedColours[3] = {"#C0FFC0", "#FFFF80", "#FF8080"};
// Shown above the brightness box of the LED that is currently selected.
const char *const kMarkerTexts[3] = {"W/G", "Y", "R"};

// A round lamp, lit or dark, in the LED's colour.
QPixmap lamp(int led, bool lit)
{
    // The LED index picks a colour without a range check, so callers pass only 0 to 2; an unlit
    // lamp is dark grey.
    const QColor colours[3] = {QColor(0, 220, 0), QColor(255, 200, 0), QColor(230, 0, 0)};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(lit ? colours[led] : QColor(60, 60, 60));
    p.drawEllipse(1, 1, 14, 14);
    return pm;
}

} // namespace

// build runs before the connects, so every widget that refresh touches already exists when changed
// first fires.
frmOperLite::frmOperLite(OperateHost &host, MorvaneState &state, MessageService &messages, QWidget *parent)
    : OperatePanelWindow(host, messages, Qt::WindowMinimizeButtonHint, parent), m_model(host, state)
{
    setWindowTitle(QStringLiteral("Light-It Operation Panel"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::AccessoryOperate);
    build();
    connect(&m_model, &LightItModel::changed, this, &frmOperLite::refresh);
    connect(&m_model, &LightItModel::commandsNotSent, this, &frmOperLite::reportNotSent);
}

void frmOperLite::build()
{
    setPanelSize(4560, 4185);
    QFont bold = font();
    bold.setBold(true);
    const int ledX[3] = {240, 840, 1440};
    // Lamp and button share a centre: a lamp 240 wide at x 240 and a button 480 wide at x 120 both
    // centre on 360.
    for (int k = 0; k < 3; ++k) {
        auto *l = new QLabel(this);
        DesignLayout::of(this).place(l, ledX[k], 90, 240, 240);
        m_leds[std::size_t(k)] = l;
        auto *b = new StateButton(this);
        DesignLayout::of(this).place(b, ledX[k] - 120, 420, 480, 480);
        b->setIconSize(QSize(24, 24));
        connect(b, &QToolButton::clicked, this, [this, k] { m_model.pressLed(k); });
        m_ledButtons[std::size_t(k)] = b;
        auto *f = new QLabel(this);
        DesignLayout::of(this).place(f, ledX[k] - 120, 960, 480, 240);
        f->setAlignment(Qt::AlignCenter);
        f->setFont(bold);
        m_locoLabels[std::size_t(k)] = f;
    }
    // The fourth label is a heading rather than an LED caption; refresh only enables or disables
    // it.
    m_locoLabels[3] = new QLabel(QStringLiteral("Loco Functions"), this);
    DesignLayout::of(this).place(m_locoLabels[3], 300, 1170, 1500, 255);
    m_locoLabels[3]->setFont(bold);
    m_acsyLabel = new QLabel(QStringLiteral("Accessory"), this);
    DesignLayout::of(this).place(m_acsyLabel, 240, 1590, 1000, 255);
    m_acsyLabel->setFont(bold);
    m_acsyButton = new StateButton(this);
    DesignLayout::of(this).place(m_acsyButton, 1260, 1470, 480, 480);
    m_acsyButton->setIconSize(QSize(24, 24));
    m_acsyButton->setAccessibleName(QStringLiteral("Accessory"));
    connect(m_acsyButton, &QToolButton::clicked, this, [this] { m_model.pressAccessory(); });

    auto *brightness = new QLabel(QStringLiteral("Adjust Brightness"), this);
    DesignLayout::of(this).place(brightness, 240, 2100, 1700, 255);
    brightness->setFont(bold);
    const int bx[3] = {150, 750, 1350};
    for (int k = 0; k < 3; ++k) {
        auto *m = new QLabel(QString::fromLatin1(kMarkerTexts[k]), this);
        DesignLayout::of(this).place(m, bx[k], 2320, 500, 225);
        m->setFont(bold);
        m_markers[std::size_t(k)] = m;
        auto *e = new QLineEdit(this);
        DesignLayout::of(this).place(e, bx[k], 2520, 480, 285);
        e->setReadOnly(true);
        e->setToolTip(QStringLiteral("0 - 255"));
        e->setAccessibleName(QStringLiteral("LED %1 Brightness").arg(k + 1));
        e->setStyleSheet(QStringLiteral("background-color: %1;").arg(QString::fromLatin1(kLedColours[k])));
        e->installEventFilter(this);
        m_bright[std::size_t(k)] = e;
    }
    // Index i is passed to brightnessButton as 0 = +1, 1 = +16, 2 = -16 and 3 = -1; eventFilter
    // maps keys to the same indices, and the 16-step arrows get the larger icon.
    const int arrows[4][2] = {{150, 2880}, {480, 2880}, {480, 3240}, {150, 3240}};
    const char *const arrowIcons[4] = {"GreenUp", "GreenUp", "RedDown", "RedDown"};
    const char *const arrowTips[4] = {"+ 1", "+ 16", "- 16", "- 1"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        DesignLayout::of(this).place(b, arrows[i][0], arrows[i][1], 300, 300);
        b->setIcon(OperatePictures::icon(QString::fromLatin1(arrowIcons[i]), i == 1 || i == 2 ? 16 : 10));
        b->setToolTip(QString::fromLatin1(arrowTips[i]));
        b->setAccessibleName(QStringLiteral("Brightness ") + b->toolTip());
        connect(b, &QToolButton::clicked, this, [this, i] { m_model.brightnessButton(i); });
        m_brightButtons[std::size_t(i)] = b;
    }
    m_confirm = new QPushButton(QStringLiteral("Confirm"), this);
    DesignLayout::of(this).place(m_confirm, 930, 3030, 855, 360);
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // The first question is asked at once inside transferStep; later steps come from its
        // timer.
        m_model.beginTransfer();
        transferStep();
    });
    auto *quit = new QPushButton(QStringLiteral("Close"), this);
    DesignLayout::of(this).place(quit, 480, 3690, 975, 360);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);

    m_aspects = new QGroupBox(QStringLiteral("Select Signal Aspect"), this);
    DesignLayout::of(this).place(m_aspects, 1950, 120, 2535, 3990);
    m_aspects->setFont(bold);
    for (int k = 0; k < LightItModel::kAspectButtons; ++k) {
        // Four buttons per row, 480 apart, with rows 930 apart from y 390; for example k = 5 gives
        // x 600, y 1320. k = 15 sits at y 3120, and 16 and 17 move to a fifth column at x 2040.
        int x = 120 + 480 * (k % 4), y = k == 15 ? 3120 : 390 + 930 * (k / 4);
        if (k == 16 || k == 17) {
            x = 2040;
            y = k == 16 ? 1800 : 2730;
        }
        auto *b = new StateButton(m_aspects);
        DesignLayout::of(m_aspects).place(b, x, y, 330, 720);
        b->setIconSize(QSize(16, 40));
        // The aspect number is padded to two digits, so aspect 7 reads "Aspect 07".
        b->setAccessibleName(
            QStringLiteral("Aspect %1").arg(int(LightItCommands::aspectNumber(k)), 2, 10, QLatin1Char('0')));
        connect(b, &QToolButton::clicked, this, [this, k] { m_model.pressAspect(k); });
        m_aspectButtons[std::size_t(k)] = b;
        auto *n = new QLabel(QStringLiteral("%1").arg(int(LightItCommands::aspectNumber(k)), 2, 10, QLatin1Char('0')),
                             m_aspects);
        // The number label sits 195 above its button.
        DesignLayout::of(m_aspects).place(n, x + 15, y - 195, 300, 180);
        n->setAlignment(Qt::AlignCenter);
    }
}

bool frmOperLite::load(const QString &rowKey)
{
    // On failure nothing is painted and the caller gets false.
    if (!m_model.open(rowKey))
        return false;
    refresh();
    return true;
}

void frmOperLite::refresh()
{
    using Mode = LightItModel::Mode;
    const Mode mode = m_model.mode();
    for (int k = 0; k < 3; ++k) {
        m_leds[std::size_t(k)]->setPixmap(lamp(k, m_model.ledLit(k)));
        m_leds[std::size_t(k)]->setAccessibleName(
            QStringLiteral("LED %1 %2").arg(k + 1).arg(m_model.ledLit(k) ? QStringLiteral("lit") : QStringLiteral("off")));
        auto *b = m_ledButtons[std::size_t(k)];
        b->setEnabled(mode == Mode::Loco);
        b->setIcon(
            OperatePictures::icon(m_model.ledButtonOn(k) ? QStringLiteral("GreenUp") : QStringLiteral("RedDown"), 24));
        // Outside Loco mode the captions fall back to F0, F1 and F2.
        m_locoLabels[std::size_t(k)]->setText(mode == Mode::Loco ? m_model.ledFunctionLabel(k)
                                                                 : QStringLiteral("F%1").arg(k));
        m_locoLabels[std::size_t(k)]->setEnabled(mode == Mode::Loco);
        b->setAccessibleName(QStringLiteral("LED %1 - %2").arg(k + 1).arg(m_locoLabels[std::size_t(k)]->text()));
        b->showState(mode == Mode::Loco && m_model.ledButtonOn(k));
        // While a transfer runs, the marker follows the LED being transferred; otherwise it
        // follows the LED chosen for brightness changes.
        const bool selected = m_model.transferLed() ? *m_model.transferLed() == k : m_model.brightIndex() == k;
        m_markers[std::size_t(k)]->setVisible(selected);
        m_bright[std::size_t(k)]->setText(QString::number(m_model.brightness(k)));
        // Boxes, arrows and Confirm stay disabled for the whole transfer; eventFilter also ignores
        // keys then.
        m_bright[std::size_t(k)]->setEnabled(!m_model.transferring());
    }
    m_locoLabels[3]->setEnabled(mode == Mode::Loco);
    m_acsyLabel->setEnabled(mode == Mode::Accessory);
    m_acsyButton->setEnabled(mode == Mode::Accessory);
    m_acsyButton->showState(mode == Mode::Accessory && m_model.accessoryOn());
    m_acsyButton->setIcon(
        OperatePictures::icon(m_model.accessoryOn() ? QStringLiteral("GreenUp") : QStringLiteral("RedDown"), 24));
    for (auto *b : m_brightButtons)
        b->setEnabled(!m_model.transferring());
    m_confirm->setEnabled(!m_model.transferring());
    m_aspects->setEnabled(mode == Mode::Signal);
    for (int k = 0; k < LightItModel::kAspectButtons; ++k) {
        auto *b = m_aspectButtons[std::size_t(k)];
        // Each aspect button is redrawn from the model's picture for it on every refresh, not only
        // in Signal mode.
        b->setIcon(QIcon(OperatePictures::aspect(LightItCommands::lampCode(m_model.aspectPicture(k)), 16, 40)));
        // Only in Signal mode is the model's selected aspect highlighted in cyan.
        const bool chosen = mode == Mode::Signal && m_model.selectedAspect() == k;
        b->setStyleSheet(chosen ? QStringLiteral("background-color: cyan;") : QString());
        b->showState(chosen);
    }
}

void frmOperLite::transferStep()
{
    // The walk ends when the model reports no transfer; this last refresh re-enables the
    // brightness controls and Confirm.
    if (!m_model.transferring()) {
        refresh();
        return;
    }
    refresh();
    const Msg::Answer answer =
        ask(m_model.transferQuestion(), Msg::OKCancel | Msg::Exclamation, LightItModel::kTransferTitle);
    // answerTransfer returns whether a write went out, which sets the pause before the next LED.
    const bool sent = m_model.answerTransfer(answer == Msg::OK);
    // The timer callback checks this guard and does nothing once the window is gone, so a closed
    // panel never advances the model.
    QPointer<frmOperLite> self(this);
    const auto next = [self] {
        if (!self)
            return;
        self->m_model.nextTransferLed();
        self->transferStep();
    };
    // After a write the link needs time to hand it over before the next LED's write replaces it.
    QTimer::singleShot(sent ? Intervals::of(kTransferPause) : std::chrono::milliseconds(0), this, next);
}

bool frmOperLite::eventFilter(QObject *watched, QEvent *event)
{
    // A click in a brightness box chooses the LED that the arrow buttons change. By keys, Up and Down (Page Up and
    // Page Down for steps of 16) in a box choose its LED and change it as those buttons do.
    if (event->type() == QEvent::MouseButtonRelease) {
        // A click only selects the LED; the event is not consumed, so the box still receives it.
        for (int k = 0; k < 3; ++k)
            if (watched == m_bright[std::size_t(k)])
                m_model.selectBrightness(k);
    }
    // Keys in the boxes are ignored while a transfer runs, matching the disabled arrow buttons.
    if (event->type() == QEvent::KeyPress && !m_model.transferring()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Any other key gives -1, which skips the loop and leaves the key to normal handling.
        const int button = key->key() == Qt::Key_Up         ? 0
                           : key->key() == Qt::Key_PageUp   ? 1
                           : key->key() == Qt::Key_PageDown ? 2
                           : key->key() == Qt::Key_Down     ? 3
                                                            : -1;
        for (int k = 0; k < 3 && button >= 0; ++k)
            if (watched == m_bright[std::size_t(k)]) {
                m_model.selectBrightness(k);
                m_model.brightnessButton(button);
                // The key is consumed so the read-only box does not also act on it.
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

void frmOperLite::keyPressEvent(QKeyEvent *e)
{
    // X closes the panel; Pause asks the host to start an emergency stop.
    if (e->key() == Qt::Key_X) {
        close();
        return;
    }
    if (e->key() == Qt::Key_Pause) {
        m_host.initiateEmStop();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmOperLite::closeEvent(QCloseEvent *e)
{
    // closeEvent can run more than once; the flag makes the model close only the first time, and
    // the close is always accepted.
    if (!m_closed) {
        m_model.close();
        m_closed = true;
    }
    e->accept();
}
