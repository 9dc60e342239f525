/*
 * Builds and runs the accessory panel over an AccessoryModel. build makes each widget once and
 * wires it to a model call. refresh runs after load and on each changed signal, and writes the
 * model's whole state back into the widgets. Edits pass through the model: a handler hands it the
 * box text, lets it check or act, then shows the model's text in the box. The address box has its
 * own focus and key handling in eventFilter, while keys on any other widget go to the model's key
 * table, which can close the window.
 */
#include "operate/frmOperAcsy.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"
#include "platform/DesignLayout.h"

#include "operate/OperateHost.h"
#include "operate/OperatePictures.h"
#include "operate/StateButton.h"
#include "platform/EntryGuard.h"
#include "platform/MessageService.h"
#include "platform/SelectOnFocus.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kYellowLabel = QStringLiteral("background-color: #FFFFC0;");

} // namespace

// build runs before the model's signals are connected, and no refresh happens here: until load or
// the model's first changed signal, the widgets keep the state build gave them.
frmOperAcsy::frmOperAcsy(OperateHost &host, MorvaneState &state, TurnoutControl &turnouts, MessageService &messages,
                         QWidget *parent)
    : OperatePanelWindow(host, messages, {}, parent), m_model(host, state, turnouts)
{
    build();
    connect(&m_model, &AccessoryModel::changed, this, &frmOperAcsy::refresh);
    connect(&m_model, &AccessoryModel::throwsNotConfirmed, this, &frmOperAcsy::reportNotSent);
}

void frmOperAcsy::build()
{
    // The designed size is the least: the window grows where the user's font needs more room. The eight outputs
    // keep their designed places; the right-hand side is laid out.
    setMinimumSize(7560 / 15, 3255 / 15);
    // Holds the eight outputs at fixed places in its layout's design units, 5040 by 3255; the
    // right-hand side goes into box layouts instead.
    auto *outputs = new QWidget(this);
    new DesignLayout(outputs, {5040, 3255});
    // Outputs alternate between two columns and fill four rows: k = 5 gives x = 2580 and y = 120 +
    // 2 * 790 = 1700, with its Normal button at 1700 and its Reverse button 330 below at 2030.
    for (int k = 0; k < 8; ++k) {
        const int x = k % 2 == 0 ? 90 : 2580;
        const int y = 120 + (k / 2) * 790;
        for (int d = 0; d < 2; ++d) {
            auto *b = new StateButton(outputs);
            DesignLayout::of(outputs).place(b, x, y + d * 330, 480, 330);
            b->setIconSize(QSize(18, 18));
            b->setFocusPolicy(Qt::NoFocus);
            // Buttons are stored in pairs, Normal at 2k and Reverse at 2k + 1, so output 5 owns
            // indexes 10 and 11, and refresh reads them back the same way.
            const int index = 2 * k + d;
            // The pair of buttons has pictures only: each says in words which output and position it sets.
            b->setToolTip(QStringLiteral("Output %1 %2").arg(k + 1).arg(d == 0 ? QStringLiteral("Normal")
                                                                               : QStringLiteral("Reverse")));
            b->setAccessibleName(b->toolTip());
            connect(b, &QToolButton::clicked, this, [this, index] { m_model.clickOutput(index); });
            m_buttons[std::size_t(index)] = b;
        }
        // The caption label, address label, caption box and Use box share the space right of the
        // buttons; refresh shows the labels outside options mode and the two boxes inside it.
        auto *cap = new QLabel(outputs);
        DesignLayout::of(outputs).place(cap, x + 570, y + 90, 1860, 240);
        cap->setStyleSheet(kYellowLabel);
        cap->setTextFormat(Qt::PlainText);
        m_captions[std::size_t(k)] = cap;
        auto *addr = new QLabel(outputs);
        DesignLayout::of(outputs).place(addr, x + 570, y + 330, 1100, 240);
        addr->setStyleSheet(kYellowLabel);
        m_addresses[std::size_t(k)] = addr;
        auto *box = new QLineEdit(outputs);
        DesignLayout::of(outputs).place(box, x + 570, y + 60, 1860, 285);
        box->setAccessibleName(QStringLiteral("Output %1 Caption").arg(k + 1));
        SelectOnFocus::install(box);
        box->hide();
        m_captionBoxes[std::size_t(k)] = box;
        // Only an overlong caption is answered at once: the model gets the text and checks it, the
        // message is shown, and the box takes back the model's caption, all selected, so the
        // user's next key replaces it.
        connect(box, &QLineEdit::textEdited, this, [this, k](const QString &t) {
            m_model.captionBox(k) = t;
            if (t.size() > AccessoryModel::kCaptionMax) {
                m_model.validateCaption(k);
                ask(AccessoryModel::kCaptionError, Msg::OKOnly | Msg::Exclamation, QStringLiteral("Entry Value Error"));
                m_captionBoxes[std::size_t(k)]->setText(m_model.captionBox(k));
                m_captionBoxes[std::size_t(k)]->selectAll();
            }
        });
        // On leaving the box, or on Enter, the typed caption goes through the model's check and
        // the box shows whatever the model kept.
        connect(box, &QLineEdit::editingFinished, this, [this, k] {
            m_model.captionBox(k) = m_captionBoxes[std::size_t(k)]->text();
            m_model.validateCaption(k);
            m_captionBoxes[std::size_t(k)]->setText(m_model.captionBox(k));
        });
        auto *use = new QCheckBox(QStringLiteral("Use"), outputs);
        DesignLayout::of(outputs).place(use, x + 570, y + 360, 660, 255);
        use->setAccessibleName(QStringLiteral("Output %1 Use").arg(k + 1));
        use->hide();
        // The state, however it changed (a click, the Space key, an assistive tool's toggle), drives the model.
        connect(use, &QCheckBox::toggled, this, [this, k](bool on) { m_model.setUseBox(k, on); });
        m_useBoxes[std::size_t(k)] = use;
    }

    QFont bold = font();
    bold.setBold(true);
    m_modes[0] = new QRadioButton(QStringLiteral("Operate"), this);
    // Two lines, as the design gives the button two lines of height.
    m_modes[1] = new QRadioButton(QStringLiteral("Program /\nSetUp"), this);
    m_modes[1]->setAccessibleName(QStringLiteral("Program / SetUp"));
    auto *modes = new QHBoxLayout;
    for (int i = 0; i < 2; ++i) {
        m_modes[std::size_t(i)]->setFont(bold);
        modes->addWidget(m_modes[std::size_t(i)]);
        // Only the button turned on calls the model, so one switch of mode makes one
        // setProgramMode call, not two.
        connect(m_modes[std::size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                m_model.setProgramMode(i == 1);
        });
    }
    // The connection already exists, so this first check sends setProgramMode(false) to the model
    // before anything is loaded.
    m_modes[0]->setChecked(true);

    m_frame = new QGroupBox(QStringLiteral("Program / Setup"), this);
    m_frame->setFont(bold);
    auto *grid = new QGridLayout(m_frame);
    auto *what = new QLabel(QStringLiteral("Output Address to be Activated"), m_frame);
    what->setObjectName(QStringLiteral("lblOutputAddress"));
    what->setWordWrap(true);
    grid->addWidget(what, 0, 0, 1, 2);
    // The box starts as 0000 and is at least 690 / 15 wide, or wider if DesignLayout::neededSize
    // asks for more.
    m_address = new QLineEdit(QStringLiteral("0000"), m_frame);
    m_address->setObjectName(QStringLiteral("txtAcsyAddr"));
    m_address->setMinimumWidth(std::max(690 / 15, DesignLayout::neededSize(m_address).width()));
    // The address box gets its own branch in eventFilter, which is why the loop at the end of
    // build skips it.
    m_address->installEventFilter(this);
    what->setBuddy(m_address);
    // The guard reports its refusals through ask, with OK only and an exclamation mark.
    new EntryGuard(m_address, [this](const QString &text, const QString &title) {
        ask(text, Msg::OKOnly | Msg::Exclamation, title);
    });
    grid->addWidget(m_address, 0, 2);
    m_check = new QPushButton(QStringLiteral("Check"), m_frame);
    m_check->setObjectName(QStringLiteral("cmdCheck"));
    // Check and the two direction buttons share one pattern: hand the model the box text, let it
    // act, report a refusal through addressRefused, then show the model's text in the box, which
    // may differ from what was typed.
    connect(m_check, &QPushButton::clicked, this, [this] {
        m_model.setAddressText(m_address->text());
        if (!m_model.checkState())
            addressRefused();
        m_address->setText(m_model.addressText());
    });
    grid->addWidget(m_check, 1, 0);
    auto *normal = new QLabel(QStringLiteral("Normal"), m_frame);
    normal->setObjectName(QStringLiteral("lblNormal"));
    normal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(normal, 1, 1);
    auto *route = new QLabel(QStringLiteral("Route"), m_frame);
    route->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(route, 2, 1);
    for (int d = 0; d < 2; ++d) {
        auto *b = new StateButton(m_frame);
        b->setFixedSize(480 / 15, 480 / 15);
        b->setObjectName(QStringLiteral("cmdOpDirn%1").arg(d));
        b->setToolTip(d == 0 ? QStringLiteral("Set the Output Address to Normal")
                             : QStringLiteral("Set the Output Address to Route"));
        b->setAccessibleName(d == 0 ? QStringLiteral("Normal") : QStringLiteral("Route"));
        b->setIconSize(QSize(24, 24));
        connect(b, &QToolButton::clicked, this, [this, d] {
            m_model.setAddressText(m_address->text());
            if (!m_model.clickDirection(d))
                addressRefused();
            m_address->setText(m_model.addressText());
        });
        m_dirButtons[std::size_t(d)] = b;
        grid->addWidget(b, 1 + d, 2);
    }
    auto *sensed = new QHBoxLayout;
    m_sensedLabel = new QLabel(QStringLiteral("Not Sensed"), m_frame);
    m_sensedPicture = new QLabel(m_frame);
    m_sensedPicture->setFixedSize(240 / 15, 240 / 15);
    m_sensedPicture->setToolTip(QStringLiteral("Position reported by the AIU"));
    m_sensedPicture->setAccessibleName(m_sensedPicture->toolTip());
    sensed->addWidget(m_sensedLabel);
    sensed->addWidget(m_sensedPicture);
    sensed->addStretch();
    grid->addLayout(sensed, 3, 0, 1, 3);
    // At least its designed size, and never narrower than its controls need (a least size set on the frame
    // replaces what its layout asks for).
    m_frame->setMinimumSize(QSize(2400 / 15, 1920 / 15).expandedTo(m_frame->minimumSizeHint()));

    m_options = new QPushButton(QStringLiteral("Options"), this);
    m_options->setToolTip(QStringLiteral("Customise Output Decriptions and Enables"));
    // Opening options fills every caption box from the model, because the boxes are what the user
    // edits until OK or Cancel.
    connect(m_options, &QPushButton::clicked, this, [this] {
        m_model.openOptions();
        for (int k = 0; k < 8; ++k)
            m_captionBoxes[std::size_t(k)]->setText(m_model.captionBox(k));
    });
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setToolTip(QStringLiteral("Quit Accessory Operation Control"));
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setToolTip(QStringLiteral("Accept Changes"));
    // OK copies and checks all eight captions from their boxes before acceptOptions, so the model
    // accepts what the boxes show.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        for (int k = 0; k < 8; ++k) {
            m_model.captionBox(k) = m_captionBoxes[std::size_t(k)]->text();
            m_model.validateCaption(k);
        }
        m_model.acceptOptions();
    });
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setToolTip(QStringLiteral("Discard Changes and Exit"));
    // Cancel hands nothing over; the caption boxes are refilled from the model on the next Options
    // click or load.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model.cancelOptions(); });
    auto *buttons = new QHBoxLayout;
    // Options and Close in Operate and Program modes, OK and Cancel in their places while options are edited.
    for (QPushButton *b : {m_options, m_ok, m_close, m_cancel}) {
        b->setMinimumSize(840 / 15, 375 / 15);
        buttons->addWidget(b);
    }
    // Options and Close show first; refresh swaps the pairs by options mode.
    m_ok->hide();
    m_cancel->hide();

    // Buttons keep the width their texts need in this platform's style.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(m_check), static_cast<QAbstractButton *>(m_options),
                               static_cast<QAbstractButton *>(m_ok), static_cast<QAbstractButton *>(m_close),
                               static_cast<QAbstractButton *>(m_cancel), static_cast<QAbstractButton *>(m_modes[0]),
                               static_cast<QAbstractButton *>(m_modes[1])})
        b->setMinimumSize(b->minimumSize().expandedTo(b->sizeHint()));
    auto *side = new QVBoxLayout;
    side->addLayout(modes);
    side->addWidget(m_frame, 1);
    side->addLayout(buttons);
    auto *whole = new QHBoxLayout(this);
    whole->setContentsMargins(0, 0, 90 / 15, 120 / 15);
    // SetMinimumSize makes the layout set the window's least size to what its contents need.
    whole->setSizeConstraint(QLayout::SetMinimumSize);
    // The outputs keep to the top at their designed size, and the side column takes any extra
    // width.
    whole->addWidget(outputs, 0, Qt::AlignTop);
    whole->addLayout(side, 1);

    // Every child and the window itself filter events through this window, so keys reach the
    // model's key table whichever control has the focus; the address box already has the filter.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != m_address)
            w->installEventFilter(this);
    installEventFilter(this);
}

// Returns false, with the widgets untouched, when the model cannot open the row; otherwise the
// address and caption boxes take the model's values before the first refresh.
bool frmOperAcsy::load(const QString &rowKey)
{
    if (!m_model.open(rowKey))
        return false;
    m_address->setText(m_model.addressText());
    for (int k = 0; k < 8; ++k)
        m_captionBoxes[std::size_t(k)]->setText(m_model.captionBox(k));
    refresh();
    return true;
}

// Runs on every changed signal and sets the help topic the model names. It writes all state from
// the model into the widgets and holds none of its own, so it can run any number of times.
void frmOperAcsy::refresh()
{
    HelpKeyFilter::setHelpContext(this, m_model.helpTopic());
    const bool opt = m_model.optionsMode();
    const bool prog = m_model.programMode();
    m_frame->setTitle(m_model.frameCaption());
    for (int k = 0; k < 8; ++k) {
        auto *n = m_buttons[std::size_t(2 * k)];
        auto *r = m_buttons[std::size_t(2 * k + 1)];
        n->setIcon(OperatePictures::icon(m_model.normalPicture(k), 18));
        r->setIcon(OperatePictures::icon(m_model.reversePicture(k), 18));
        n->setProperty("tag", m_model.normalPicture(k));
        r->setProperty("tag", m_model.reversePicture(k));
        // The lit button of the pair is the output's position.
        n->showState(m_model.inUse(k) && m_model.isNormal(k));
        r->showState(m_model.inUse(k) && !m_model.isNormal(k));
        n->setEnabled(m_model.buttonsEnabled(k));
        r->setEnabled(m_model.buttonsEnabled(k));
        m_captions[std::size_t(k)]->setText(m_model.captionLabel(k));
        m_captions[std::size_t(k)]->setEnabled(m_model.inUse(k));
        m_captions[std::size_t(k)]->setVisible(!opt);
        m_addresses[std::size_t(k)]->setText(m_model.addressLabel(k));
        m_addresses[std::size_t(k)]->setEnabled(m_model.inUse(k));
        m_addresses[std::size_t(k)]->setVisible(!opt);
        m_captionBoxes[std::size_t(k)]->setVisible(opt);
        // A caption box can be edited only in options mode, and only while the model's Use box for
        // that output is on.
        m_captionBoxes[std::size_t(k)]->setEnabled(opt && m_model.useBox(k));
        m_useBoxes[std::size_t(k)]->setVisible(opt);
        {
            // Showing the model's state is not an edit.
            const QSignalBlocker quiet(m_useBoxes[std::size_t(k)]);
            m_useBoxes[std::size_t(k)]->setChecked(opt ? m_model.useBox(k) : m_model.inUse(k));
        }
        m_useBoxes[std::size_t(k)]->setEnabled(m_model.exists(k));
    }
    // The Program / SetUp frame is usable only in program mode, and never while options are being
    // edited.
    m_frame->setEnabled(prog && !opt);
    {
        // The signals are blocked, so showing the model's mode does not call setProgramMode back.
        const QSignalBlocker quiet0(m_modes[0]), quiet1(m_modes[1]);
        m_modes[prog ? 1 : 0]->setChecked(true);
    }
    m_modes[0]->setEnabled(!opt);
    m_modes[1]->setEnabled(!opt);
    m_options->setVisible(!opt);
    // Options can be opened from Operate mode only.
    m_options->setEnabled(!prog);
    m_close->setVisible(!opt);
    m_ok->setVisible(opt);
    m_cancel->setVisible(opt);
    // The lit arrow shows the model's direction: GreenUp with RedDnOff when Normal is lit, and
    // GreenUpOff with RedDown otherwise.
    m_dirButtons[0]->setIcon(
        OperatePictures::icon(m_model.normalLit() ? QStringLiteral("GreenUp") : QStringLiteral("GreenUpOff"), 24));
    m_dirButtons[1]->setIcon(
        OperatePictures::icon(m_model.normalLit() ? QStringLiteral("RedDnOff") : QStringLiteral("RedDown"), 24));
    m_dirButtons[0]->showState(m_model.normalLit());
    m_dirButtons[1]->showState(!m_model.normalLit());
    m_sensedLabel->setText(m_model.sensedLabel());
    m_sensedLabel->setVisible(m_model.sensedLabelVisible());
    m_sensedPicture->setVisible(m_model.sensedPictureVisible());
    m_sensedPicture->setPixmap(
        OperatePictures::pixmap(m_model.sensedNormal() ? QStringLiteral("GreenUp") : QStringLiteral("RedDown"), 16));
}

void frmOperAcsy::addressRefused()
{
    // The box takes the model's text at once (the model already holds it); the message follows once the handler has
    // returned.
    EntryGuard::of(m_address)->refuse(AccessoryModel::kAddressError, m_model.addressText(), QString(),
                                      EntryGuard::Reset::Shown);
}

bool frmOperAcsy::eventFilter(QObject *watched, QEvent *event)
{
    // The address box's events are handled here and never reach the panel's key table below; every
    // branch ends in a return.
    if (watched == m_address) {
        switch (event->type()) {
        case QEvent::FocusIn:
            m_model.addressFocus();
            m_address->setStyleSheet(QStringLiteral("background-color: white;"));
            // The call is queued, so the select runs after the box has handled the focus event
            // itself, which happens after this filter.
            QMetaObject::invokeMethod(m_address, &QLineEdit::selectAll, Qt::QueuedConnection);
            break;
        case QEvent::FocusOut:
            // Only an address the user typed is checked on leaving.
            if (!EntryGuard::of(m_address)->typed())
                break;
            // The typed text goes to the model for its check; a refusal shows the message, and the
            // box ends with the model's text either way.
            m_model.setAddressText(m_address->text());
            if (!m_model.validateAddress())
                addressRefused();
            m_address->setText(m_model.addressText());
            break;
        case QEvent::KeyPress: {
            auto *k = static_cast<QKeyEvent *>(event);
            // Pause goes to the model and never into the box.
            if (k->key() == Qt::Key_Pause) {
                m_model.keyDown(Qt::Key_Pause);
                return true;
            }
            const QString t = k->text();
            // Keys with no text, such as arrows, keep their usual effect in the box.
            if (t.isEmpty())
                return false;
            // The model sorts each character. Pass lets the box take it and Swallow drops it.
            // Normal or Route clicks the matching direction button, so the key acts like that
            // button and never enters the text.
            switch (AccessoryModel::addressChar(t.at(0))) {
            case AccessoryModel::CharAction::Pass:
                return false;
            case AccessoryModel::CharAction::Swallow:
                return true;
            case AccessoryModel::CharAction::Normal:
            case AccessoryModel::CharAction::Route: {
                const int d = AccessoryModel::addressChar(t.at(0)) == AccessoryModel::CharAction::Normal ? 0 : 1;
                m_dirButtons[std::size_t(d)]->click();
                return true;
            }
            }
            return false;
        }
        // After each typed key the model may reshape the text. When it does, the box shows the new
        // text, the guard is given it through keepTyped, and the cursor moves to the end.
        case QEvent::KeyRelease:
            if (!EntryGuard::of(m_address)->typed())
                break;
            m_model.setAddressText(m_address->text());
            m_model.addressKeyUp();
            if (m_address->text() != m_model.addressText()) {
                m_address->setText(m_model.addressText());
                EntryGuard::of(m_address)->keepTyped(m_address->text());
                m_address->end(false);
            }
            break;
        default:
            break;
        }
        return false;
    }
    // Where the key first arrives only: a key the focused control leaves goes on to each of its parents.
    if (event->type() == QEvent::KeyPress && firstKeyDelivery(watched)) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Held keys repeat nothing here: only the first press goes to the model.
        if (k->isAutoRepeat())
            return false;
        // The model reads the table key with the keypad flag. A Close answer shuts the window and
        // the key stops here; otherwise the key travels on as usual.
        if (m_model.keyDown(tableKey(k), k->modifiers() & Qt::KeypadModifier) == AccessoryModel::KeyAction::Close) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Closing goes through closeAskingUpdate with this question, which names changed controller
// options.
void frmOperAcsy::closeEvent(QCloseEvent *e)
{
    closeAskingUpdate(e, m_model,
                      QStringLiteral(" Controller Options have been changed   \r\n\r\n"
                                     "   - Update Item with Changes ? "));
}
