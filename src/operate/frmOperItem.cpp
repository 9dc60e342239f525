/*
 * Builds and runs the throttle panel over a ThrottleModel. It has function buttons F0 to F8, a
 * speed frame with the disc, stop, direction and step buttons, and an options view that takes the
 * speed frame's place. build makes each widget once and wires it to a model call. refresh runs
 * after load and on each changed signal; it writes the model's state into the widgets and switches
 * views by optionsMode. Options edits stay in the widgets until OK or Cancel copies them into the
 * model's boxes(). An event filter on every widget passes keys and the mouse wheel to the model
 * before the focused control sees them.
 */
#include "operate/frmOperItem.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"
#include "platform/DesignLayout.h"

#include "operate/OperateHost.h"
#include "operate/OperatePictures.h"
#include "operate/SpeedDial.h"
#include "operate/SpeedDiscWidget.h"
#include "operate/StateButton.h"
#include "platform/MessageService.h"
#include "platform/SelectOnFocus.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Background for the lit direction label, the same pale yellow as the speed frame.
const QString kLightYellow = QStringLiteral("background-color: #FFFFC0;");

// Places of F0-F8: F0, F2, F4, F6, F8 on the left, F1, F3, F5, F7 on the right.
QPoint functionPlace(int i)
{
    const int col = i % 2;
    const int row = i / 2;
    // Rows are 600 apart and the right column sits 300 lower: i = 3 gives col 1, row 1 and the
    // point (2280, 1020), and i = 8 gives (120, 2520).
    return QPoint(120 + col * 2160, 120 + row * 600 + col * 300);
}

// The function's own words from its caption: "FL - Headlight" and "F3 - Bell" give "Headlight" and "Bell".
QString functionWords(const QString &caption)
{
    const qsizetype dash = caption.indexOf(QLatin1String(" - "));
    // A dash counts only within the first four characters: in "FL - Headlight" it is at index 2,
    // giving "Headlight". A caption with its dash further on, or with none, is kept whole.
    const QString words = (dash >= 0 && dash <= 3 ? caption.mid(dash + 3) : caption).trimmed();
    // A blank caption still gives the button a name.
    return words.isEmpty() ? QStringLiteral("Function") : words;
}

} // namespace

// The help topic is fixed to the throttle here; refresh does not change it.
frmOperItem::frmOperItem(OperateHost &host, MessageService &messages, QWidget *parent)
    : OperatePanelWindow(host, messages, {}, parent), m_model(host)
{
    HelpKeyFilter::setHelpContext(this, HelpTopic::Throttle);
    build();
    // Besides changes, the model can ask the window to close and can report commands it could not
    // send.
    connect(&m_model, &ThrottleModel::changed, this, &frmOperItem::refresh);
    connect(&m_model, &ThrottleModel::closeRequested, this, &QWidget::close);
    connect(&m_model, &ThrottleModel::commandsNotSent, this, &frmOperItem::reportNotSent);
}

void frmOperItem::build()
{
    setPanelSize(6825, 3255);

    for (int i = 0; i <= 8; ++i) {
        const QPoint at = functionPlace(i);
        auto *b = new StateButton(this);
        DesignLayout::of(this).place(b, at.x(), at.y(), 480, 480);
        b->setIconSize(QSize(24, 24));
        // The buttons that stand for a state (functions, directions, the stops) are reached by Tab, so that a
        // screen reader finds them and reads their state; a click leaves the keys where they were.
        b->setFocusPolicy(Qt::TabFocus);
        // Press and release go to the model as two calls, so a function can stay on only while its
        // button is held.
        connect(b, &QToolButton::pressed, this, [this, i] { m_model.pressFunction(i); });
        connect(b, &QToolButton::released, this, [this, i] { m_model.releaseFunction(i); });
        m_fnButtons[std::size_t(i)] = b;
        auto *l = new QLabel(this);
        DesignLayout::of(this).place(l, at.x() + 540, at.y() + 90, 1500, 285);
        m_fnLabels[std::size_t(i)] = l;
        // The box takes up to 40 characters, so the textEdited handler below sees an overlong
        // caption and can answer it.
        auto *c = new QLineEdit(this);
        DesignLayout::of(this).place(c, at.x() + 540, at.y(), 1455, 285);
        c->setMaxLength(40);
        SelectOnFocus::install(c);
        c->setAccessibleName(QStringLiteral("F%1 Caption").arg(i));
        c->hide();
        m_captionBoxes[std::size_t(i)] = c;
        auto *u = new QCheckBox(QStringLiteral("Use"), this);
        DesignLayout::of(this).place(u, at.x() + 540, at.y() + 285, 700, 255);
        u->setAccessibleName(QStringLiteral("F%1 Use").arg(i));
        u->hide();
        m_useBoxes[std::size_t(i)] = u;
        auto *lt = new QCheckBox(QStringLiteral("Latch"), this);
        DesignLayout::of(this).place(lt, at.x() + 1260, at.y() + 285, 800, 255);
        lt->setAccessibleName(QStringLiteral("F%1 Latch").arg(i));
        lt->hide();
        m_latchBoxes[std::size_t(i)] = lt;
        // F0 has no options wiring: its caption, Use and Latch boxes are made, but refresh never
        // shows them, and its label stays visible in options mode.
        if (i >= 1) {
            // Unticking Use disables that function's caption and Latch boxes at once, before any
            // OK.
            connect(u, &QCheckBox::toggled, this, [this, i](bool on) {
                m_captionBoxes[std::size_t(i)]->setEnabled(on);
                m_latchBoxes[std::size_t(i)]->setEnabled(on);
            });
            // An overlong caption goes to the model's check at once, and the box takes back the
            // model's caption, all selected. boxes() holds F1 to F8 at indexes 0 to 7, hence i -
            // 1.
            connect(c, &QLineEdit::textEdited, this, [this, i](const QString &t) {
                if (t.size() > ThrottleModel::kCaptionMax) {
                    m_model.boxes().caption[std::size_t(i - 1)] = t;
                    m_model.validateCaption(i);
                    ask(QStringLiteral("Function Description is limited to 18 Characters"),
                        Msg::OKOnly | Msg::Exclamation, QStringLiteral("Entry Value Error"));
                    m_captionBoxes[std::size_t(i)]->setText(m_model.boxes().caption[std::size_t(i - 1)]);
                    m_captionBoxes[std::size_t(i)]->selectAll();
                }
            });
            // Leaving the box runs the same check, so the box ends with the caption the model
            // kept.
            connect(c, &QLineEdit::editingFinished, this, [this, i] {
                m_model.boxes().caption[std::size_t(i - 1)] = m_captionBoxes[std::size_t(i)]->text();
                m_model.validateCaption(i);
                m_captionBoxes[std::size_t(i)]->setText(m_model.boxes().caption[std::size_t(i - 1)]);
            });
        }
    }

    m_emStop = new StatePushButton(this);
    DesignLayout::of(this).place(m_emStop, 3300, 2760, 900, 375);
    m_emStop->setIcon(OperatePictures::icon(QStringLiteral("EmStop"), 20));
    m_emStop->setFocusPolicy(Qt::TabFocus);
    m_emStop->setAccessibleName(QStringLiteral("Emergency Stop"));
    connect(m_emStop, &QPushButton::clicked, this, [this] { m_model.emergencyButton(); });

    m_options = new QPushButton(QStringLiteral("Options"), this);
    DesignLayout::of(this).place(m_options, 2310, 2760, 900, 375);
    m_options->setToolTip(QStringLiteral("Customise Functions and Speed Control"));
    connect(m_options, &QPushButton::clicked, this, &frmOperItem::openOptions);
    // OK and Cancel sit where Options and the emergency stop sit; refresh shows one set or the
    // other by options mode.
    m_optionsOk = new QPushButton(QStringLiteral("OK"), this);
    DesignLayout::of(this).place(m_optionsOk, 2310, 2760, 900, 375);
    m_optionsOk->hide();
    connect(m_optionsOk, &QPushButton::clicked, this, [this] {
        // Every options widget is copied into boxes() before acceptOptions, and each caption is
        // checked on the way. The step lists give their row index, not the degrees stored with
        // each item.
        for (int i = 1; i <= 8; ++i) {
            auto &b = m_model.boxes();
            b.caption[std::size_t(i - 1)] = m_captionBoxes[std::size_t(i)]->text();
            m_model.validateCaption(i);
            b.use[std::size_t(i - 1)] = m_useBoxes[std::size_t(i)]->isChecked();
            b.latch[std::size_t(i - 1)] = m_latchBoxes[std::size_t(i)]->isChecked();
        }
        for (int s = 0; s < 3; ++s)
            m_model.boxes().stepList[std::size_t(s)] = m_stepLists[std::size_t(s)]->currentIndex();
        m_model.boxes().centreZero = m_centreZero->isChecked();
        m_model.boxes().percent = m_percent->isChecked();
        m_model.acceptOptions();
    });
    m_optionsCancel = new QPushButton(QStringLiteral("Cancel"), this);
    DesignLayout::of(this).place(m_optionsCancel, 3300, 2760, 900, 375);
    m_optionsCancel->hide();
    connect(m_optionsCancel, &QPushButton::clicked, this, [this] {
        // Cancel hands over the captions and step choices only, then leaves the rest to
        // cancelOptions.
        for (int i = 1; i <= 8; ++i)
            m_model.boxes().caption[std::size_t(i - 1)] = m_captionBoxes[std::size_t(i)]->text();
        for (int s = 0; s < 3; ++s)
            m_model.boxes().stepList[std::size_t(s)] = m_stepLists[std::size_t(s)]->currentIndex();
        m_model.cancelOptions();
    });

    // ---- Speed frame ----
    m_speedFrame = new QGroupBox(QStringLiteral("Speed"), this);
    DesignLayout::of(this).place(m_speedFrame, 4320, 90, 2460, 3060);
    m_speedFrame->setStyleSheet(QStringLiteral("QGroupBox { background-color: #FFFFC0; }"));
    // The disc is given the model itself; refresh only asks it to repaint.
    m_disc = new SpeedDiscWidget(m_model, m_speedFrame);
    // The disc keeps the size it gave itself, multiplied by 15 into the units place takes.
    DesignLayout::of(m_speedFrame).place(m_disc, 360, 480, m_disc->width() * 15, m_disc->height() * 15);
    m_stop = new StateButton(m_speedFrame);
    DesignLayout::of(m_speedFrame).place(m_stop, 1020, 1140, 360, 360);
    m_stop->setIcon(OperatePictures::icon(QStringLiteral("Stop"), 22));
    m_stop->setIconSize(QSize(22, 22));
    m_stop->setFocusPolicy(Qt::TabFocus);
    m_stop->setAccessibleName(QStringLiteral("Stop Item"));
    // raise keeps the stop above the disc, which was made first, wherever their places overlap.
    m_stop->raise();
    connect(m_stop, &QToolButton::clicked, this, [this] { m_model.stopButton(); });
    m_speedText = new QLineEdit(QStringLiteral("000%"), m_speedFrame);
    DesignLayout::of(m_speedFrame).place(m_speedText, 720, 2010, 480, 285);
    m_speedText->setReadOnly(true);
    m_speedText->setToolTip(QStringLiteral("Item Speed"));
    m_speedText->setFocusPolicy(Qt::NoFocus);
    m_stepText = new QLineEdit(QStringLiteral("000"), m_speedFrame);
    DesignLayout::of(m_speedFrame).place(m_stepText, 1260, 2010, 420, 285);
    m_stepText->setReadOnly(true);
    m_stepText->setToolTip(QStringLiteral("Current Speed Step"));
    m_stepText->setFocusPolicy(Qt::NoFocus);
    for (QLineEdit *e : {m_speedText, m_stepText}) {
        e->setStyleSheet(QStringLiteral("background-color: yellow;"));
        e->setAccessibleName(e->toolTip());
    }
    // Index 0 is Reverse and 1 is Forward throughout, so setDirection(d == 1) asks for forward
    // from the right-hand button.
    const char *const dirNames[2] = {"Rev", "Fwd"};
    const char *const dirWords[2] = {"Reverse", "Forward"};
    for (int d = 0; d < 2; ++d) {
        auto *l = new QLabel(QString::fromLatin1(dirNames[d]), m_speedFrame);
        DesignLayout::of(m_speedFrame).place(l, d == 0 ? 240 : 1860, 2340, 420, 240);
        l->setAlignment(Qt::AlignCenter);
        m_dirLabels[std::size_t(d)] = l;
        auto *b = new StateButton(m_speedFrame);
        DesignLayout::of(m_speedFrame).place(b, d == 0 ? 300 : 1920, 2580, 360, 360);
        b->setIconSize(QSize(20, 20));
        b->setFocusPolicy(Qt::TabFocus);
        b->setToolTip(QString::fromLatin1(dirWords[d]));
        b->setAccessibleName(b->toolTip());
        connect(b, &QToolButton::clicked, this, [this, d] { m_model.setDirection(d == 1); });
        m_dirButtons[std::size_t(d)] = b;
    }
    auto *inc = new QLabel(QStringLiteral("Inc"), m_speedFrame);
    DesignLayout::of(m_speedFrame).place(inc, 60, 240, 360, 240);
    auto *dec = new QLabel(QStringLiteral("Dec"), m_speedFrame);
    DesignLayout::of(m_speedFrame).place(dec, 2040, 240, 360, 240);
    // Steps 0 and 1 increase and sit in the left column under Inc, while 2 and 3 decrease under
    // Dec; the major steps, 1 and 2, get the larger arrows.
    const int stepPlace[4][2] = {{60, 480}, {60, 840}, {2040, 840}, {2040, 480}};
    const char *const stepIcon[4] = {"GreenUp", "GreenUp", "RedDown", "RedDown"};
    const char *const stepWords[4] = {"Increase Speed (minor)", "Increase Speed (major)", "Decrease Speed (major)",
                                      "Decrease Speed (minor)"};
    for (int s = 0; s < 4; ++s) {
        auto *b = new QToolButton(m_speedFrame);
        DesignLayout::of(m_speedFrame).place(b, stepPlace[s][0], stepPlace[s][1], 300, 300);
        b->setIcon(OperatePictures::icon(QString::fromLatin1(stepIcon[s]), s == 1 || s == 2 ? 18 : 12));
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QString::fromLatin1(stepWords[s]));
        b->setAccessibleName(b->toolTip());
        // The step number goes to the model as it stands, from 0 for the minor increase to 3 for
        // the minor decrease.
        connect(b, &QToolButton::clicked, this, [this, s] { m_model.stepButton(s); });
        m_stepButtons[std::size_t(s)] = b;
    }
    m_activeMark = new QLabel(m_speedFrame);
    DesignLayout::of(m_speedFrame).place(m_activeMark, 60, 1500, 240, 240);
    m_activeMark->setPixmap(OperatePictures::pixmap(QStringLiteral("Active"), 16));
    m_activeMark->setToolTip(QStringLiteral("Commands Active"));
    m_activeMark->setAccessibleName(m_activeMark->toolTip());
    m_emStopMark = new QLabel(m_speedFrame);
    DesignLayout::of(m_speedFrame).place(m_emStopMark, 2100, 1500, 240, 240);
    m_emStopMark->setPixmap(OperatePictures::pixmap(QStringLiteral("EmStop"), 16));
    m_emStopMark->setToolTip(QStringLiteral("Emergency Stop Applied"));
    m_emStopMark->setAccessibleName(m_emStopMark->toolTip());

    // ---- Options column ----
    m_stepDetails = new QLabel(
        QStringLiteral("Step Sizes are set for each click on the Inc and Dec buttons (or forward or back roll of the "
                       "MouseWheel), or on the Speed Disc, in terms of Speed Dial divisions (0 to 10)"),
        this);
    DesignLayout::of(this).place(m_stepDetails, 4440, 180, 2300, 1260);
    m_stepDetails->setWordWrap(true);
    const char *const typeNames[3] = {"Minor Step  -  Mouse", "Major Step", "Disc Click Step"};
    const int rows[3] = {1500, 1950, 2310};
    // Three lists of four choices each. The visible text comes from SpeedDial, each item's data
    // holds the matching degrees, and boxes().stepList keeps the chosen row index.
    for (int s = 0; s < 3; ++s) {
        auto *l = new QLabel(QString::fromLatin1(typeNames[s]), this);
        DesignLayout::of(this).place(l, 4440, rows[s], 1380, 285);
        m_stepTypes[std::size_t(s)] = l;
        auto *c = new QComboBox(this);
        DesignLayout::of(this).place(c, 5880, rows[s] - 30, 840, 315);
        for (int k = 0; k < 4; ++k) {
            const QString label = s == 0   ? SpeedDial::minorLabel(k)
                                  : s == 1 ? SpeedDial::majorLabel(k)
                                           : SpeedDial::discLabel(k);
            const int deg = s == 0   ? SpeedDial::minorDegrees(k)
                            : s == 1 ? SpeedDial::majorDegrees(k)
                                     : SpeedDial::discDegrees(k);
            c->addItem(label, deg);
        }
        l->setBuddy(c);
        m_stepLists[std::size_t(s)] = c;
    }
    m_centreZero = new QCheckBox(QStringLiteral("Centre-Zero Control"), this);
    DesignLayout::of(this).place(m_centreZero, 4410, 2640, 2300, 255);
    m_percent = new QCheckBox(QStringLiteral("Item List Speed as % Max"), this);
    DesignLayout::of(this).place(m_percent, 4410, 2880, 2300, 255);
    // The options column starts hidden; refresh shows it in place of the speed frame in options
    // mode.
    for (QWidget *w : std::initializer_list<QWidget *>{m_stepDetails, m_centreZero, m_percent})
        w->hide();
    for (int s = 0; s < 3; ++s) {
        m_stepTypes[std::size_t(s)]->hide();
        m_stepLists[std::size_t(s)]->hide();
    }

    // Tab from Options, where the panel opens: the speed pointer, the stop, the directions, F0-F8 and the
    // emergency stop.
    QList<QWidget *> order{m_options, m_disc, m_stop, m_dirButtons[0], m_dirButtons[1]};
    for (QToolButton *b : m_fnButtons)
        order << b;
    order << m_emStop;
    // Chains each widget to the next, so Tab runs from Options to the emergency stop in the list's
    // order.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    // The panel opens with the focus on Options, the start of that chain.
    m_options->setFocus();

    // Key preview: the panel sees every key before the control that has the focus.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);
}

// Returns false when the model cannot open the row. Otherwise the caption boxes, step lists and
// percent box take the model's values before the first refresh; the Use, Latch and centre-zero
// boxes wait for openOptions.
bool frmOperItem::load(const QString &rowKey)
{
    if (!m_model.open(rowKey))
        return false;
    for (int i = 1; i <= 8; ++i)
        m_captionBoxes[std::size_t(i)]->setText(m_model.boxes().caption[std::size_t(i - 1)]);
    for (int s = 0; s < 3; ++s)
        m_stepLists[std::size_t(s)]->setCurrentIndex(m_model.boxes().stepList[std::size_t(s)]);
    m_percent->setChecked(m_model.boxes().percent);
    refresh();
    return true;
}

// Runs on each changed signal and writes all of the model's state into the widgets, holding none
// of its own.
void frmOperItem::refresh()
{
    const bool opt = m_model.optionsMode();
    for (int i = 0; i <= 8; ++i) {
        auto *b = m_fnButtons[std::size_t(i)];
        b->setIcon(OperatePictures::icon(ThrottleModel::pictureKey(m_model.fnTag(i)), 24));
        // The tag's name goes on the button as a property, besides the picture it selects.
        b->setProperty("tag", ThrottleModel::tagName(m_model.fnTag(i)));
        // Function buttons are disabled in options mode and for functions the model reports as not
        // enabled.
        b->setEnabled(!opt && m_model.fnEnabled(i));
        // Each button says which function it is and whether it stays on when released.
        const QString what = QStringLiteral("F%1 - %2").arg(i).arg(functionWords(m_model.fnLabel(i)));
        const ThrottleModel::FnTag tag = m_model.fnTag(i);
        // Three tags count as latching, LatchDn, LatchUp and LatchGy; the others read as momentary
        // in the tooltip.
        const bool latching = tag == ThrottleModel::FnTag::LatchDn || tag == ThrottleModel::FnTag::LatchUp ||
                              tag == ThrottleModel::FnTag::LatchGy;
        // Set only when it changes: a name set again is read out again on the button that has the focus.
        if (b->accessibleName() != what)
            b->setAccessibleName(what);
        // Lit for the LatchUp and PressOn tags only.
        b->showState(tag == ThrottleModel::FnTag::LatchUp || tag == ThrottleModel::FnTag::PressOn);
        b->setToolTip(!m_model.fnEnabled(i) ? what + QStringLiteral(" (not in use)")
                      : latching            ? what + QStringLiteral(" (latching: press for on, press again for off)")
                                            : what + QStringLiteral(" (momentary: on while held down)"));
        if (b->accessibleDescription() != b->toolTip())
            b->setAccessibleDescription(b->toolTip());
        auto *l = m_fnLabels[std::size_t(i)];
        l->setText(m_model.fnLabel(i));
        l->setEnabled(m_model.fnEnabled(i));
        // F0's label stays visible in options mode, as F0 has no boxes there.
        l->setVisible(!opt || i == 0);
        if (i >= 1) {
            m_captionBoxes[std::size_t(i)]->setVisible(opt);
            m_useBoxes[std::size_t(i)]->setVisible(opt);
            m_latchBoxes[std::size_t(i)]->setVisible(opt);
        }
    }
    m_speedFrame->setTitle(m_model.speedFrameCaption());
    // The speed frame and the emergency stop give way to the options column in options mode.
    m_speedFrame->setVisible(!opt);
    m_emStop->setVisible(!opt);
    m_emStop->setToolTip(m_model.emStopTooltip());
    m_emStop->showState(m_model.emStop());
    m_options->setVisible(!opt);
    m_optionsOk->setVisible(opt);
    m_optionsCancel->setVisible(opt);
    m_stepDetails->setVisible(opt);
    for (int s = 0; s < 3; ++s) {
        m_stepTypes[std::size_t(s)]->setVisible(opt);
        m_stepLists[std::size_t(s)]->setVisible(opt);
    }
    m_centreZero->setVisible(opt);
    m_percent->setVisible(opt);
    // The stop is disabled while the model reports it busy.
    m_stop->setEnabled(!m_model.stopBusy());
    m_stop->setToolTip(m_model.stopTooltip());
    // Stopped, the button closes the panel at its next press: it reads as pressed, with what it does now.
    m_stop->showState(m_model.itemStopped());
    if (m_stop->accessibleDescription() != m_model.stopTooltip())
        m_stop->setAccessibleDescription(m_model.stopTooltip());
    m_emStopMark->setVisible(m_model.emStop());
    m_activeMark->setVisible(m_model.commandsActive());
    m_speedText->setText(m_model.speedText());
    m_stepText->setText(m_model.stepText());
    const bool fwd = m_model.forward();
    // Forward lights the green right arrow and dims the red left one, and reverse does the
    // opposite; the matching label is enabled and highlighted.
    m_dirButtons[1]->setIcon(
        OperatePictures::icon(fwd ? QStringLiteral("GreenRight") : QStringLiteral("GreenRtOff"), 20));
    m_dirButtons[0]->setIcon(OperatePictures::icon(fwd ? QStringLiteral("RedLfOff") : QStringLiteral("RedLeft"), 20));
    m_dirButtons[1]->showState(fwd);
    m_dirButtons[0]->showState(!fwd);
    m_dirLabels[1]->setEnabled(fwd);
    m_dirLabels[0]->setEnabled(!fwd);
    m_dirLabels[1]->setStyleSheet(fwd ? kLightYellow : QString());
    m_dirLabels[0]->setStyleSheet(fwd ? QString() : kLightYellow);
    // Repaints the disc, which reads the model directly.
    m_disc->update();
}

// When the model needs the item stopped first, the user is asked: No ends here, and Yes stops the
// item and then opens options. The boxes then take the model's Use, Latch, centre-zero and percent
// values.
void frmOperItem::openOptions()
{
    if (m_model.optionsNeedStop()) {
        // The host link is taken around the question and given back afterwards only if it was
        // granted.
        const bool granted = m_host.takeLink();
        const Msg::Answer answer =
            ask(QStringLiteral("Cannot Change Function/Speed Options\r\n       while Commands are Active\r\n\r\n"
                               "Stop Item and Cancel All Commands ?"),
                Msg::YesNo | Msg::Exclamation, QStringLiteral("Commands Active for Item"));
        if (granted)
            m_host.giveLink();
        if (answer != Msg::Yes)
            return;
        m_model.stopForOptions();
    }
    m_model.openOptions();
    const auto &b = m_model.boxes();
    for (int i = 1; i <= 8; ++i) {
        const auto k = std::size_t(i - 1);
        // Enabling is set here as well as by the Use box's toggled handler, since toggled does not
        // fire when the box already holds the value.
        m_useBoxes[std::size_t(i)]->setChecked(b.use[k]);
        m_latchBoxes[std::size_t(i)]->setChecked(b.latch[k]);
        m_captionBoxes[std::size_t(i)]->setEnabled(b.use[k]);
        m_latchBoxes[std::size_t(i)]->setEnabled(b.use[k]);
    }
    m_centreZero->setChecked(b.centreZero);
    m_percent->setChecked(b.percent);
    refresh();
}

bool frmOperItem::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // The key goes on to the focused control: the speed pointer answers its own keys after the panel.
        if (!firstKeyDelivery(watched))
            return false;
        const int key = tableKey(k);
        // Held digit keys do not repeat into the model; other held keys do.
        if (k->isAutoRepeat() && key >= Qt::Key_0 && key <= Qt::Key_9)
            return false;
        // Typing in a caption box is the box's own business.
        if (m_model.optionsMode() && key != Qt::Key_Pause)
            return false;
        // The model gets the table key with its Ctrl and keypad flags; the key then also goes on
        // to the focused control unless it is swallowed below.
        m_model.keyDown(key, k->modifiers() & Qt::ControlModifier, k->modifiers() & Qt::KeypadModifier);
        // Ctrl+Up and Ctrl+Down are speed steps: on a button they do not also move the focus on.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && (k->modifiers() & Qt::ControlModifier) &&
            qobject_cast<QAbstractButton *>(watched))
            return true;
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Only the first delivery of a release, and not an auto-repeated one, reaches the model.
        if (firstKeyDelivery(watched) && !k->isAutoRepeat())
            m_model.keyUp(tableKey(k), k->modifiers() & Qt::KeypadModifier);
        return false;
    }
    // Outside options mode the panel takes every wheel event on any of its widgets, so none of
    // them scrolls.
    if (event->type() == QEvent::Wheel && !m_model.optionsMode()) {
        auto *w = static_cast<QWheelEvent *>(event);
        // Only vertical roll reaches the model; the flag is true for Shift alone, not for Shift
        // with another modifier.
        if (w->angleDelta().y() != 0)
            m_model.wheel(w->angleDelta().y(), w->modifiers() == Qt::ShiftModifier);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmOperItem::closeEvent(QCloseEvent *e)
{
    // Closing goes through closeAskingUpdate with this question, which names changed function and
    // speed options.
    closeAskingUpdate(e, m_model,
                      QStringLiteral(" Function/Speed Options have been changed  \r\n\r\n"
                                     "      - Update Item with Changes ? "));
}
