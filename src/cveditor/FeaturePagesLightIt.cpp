// The NCE Light-It page: the module's mode, the effect and function key of each LED, the brightness of each,
// the signal aspect map, and the reset to factory defaults (the one control that sends a command).

#include "cveditor/FeaturePages.h"

#include "cveditor/CvEditorHost.h"
#include "cveditor/DecoderFeatures.h"
#include "cveditor/frmConfigVars.h"
#include "cveditor/frmConfigVarsUi.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSvgRenderer>
#include <QTableWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace cvui;

namespace {

// Shown in an OK/Cancel box before anything is sent. The spaces and CRLF pairs set the message's
// line breaks, so they are kept as written.
const QString kResetText = QStringLiteral(" To reset the Light-It to factory settings press    \r\n"
                                          " the Program button on the Light-It, then click OK  \r\n\r\n"
                                          " The Light-It will then be set as a Loco decoder    \r\n"
                                          " with an Address of 03 - you should ensure that no  \r\n"
                                          " Loco with Address 03 is currently on the track     \r\n\r\n"
                                          " Click Cancel to abandon the Reset operation     ");

// One entry per lamp. Index i ties together kLedNames[i], effect box i, function-key box i+3 and
// brightness box i. The brightness caption is padded with leading spaces. The colour is written as
// 0xBBGGRR and goes through bgr() before it becomes a stylesheet background.
struct Led {
    const char *label;
    const char *bright;
    quint32 colour;
};
const Led kLeds[3] = {{"WG", " Wht/Grn Brightness", 0xC0FFC0},
                      {"Y", "   Yellow Brightness", 0x80FFFF},
                      {"R", "      Red Brightness", 0x8080FF}};
// The lamps as their controls are read out.
const char *const kLedNames[3] = {"Wht/Grn", "Yellow", "Red"};

// One of our own pictures, drawn at the sizes a button asks for.
QIcon lightItPicture(const QString &name)
{
    // A QSvgRenderer scales the whole picture into whatever device it paints, so one file serves
    // every size.
    QSvgRenderer svg(QStringLiteral(":/cveditor/pictures/%1.svg").arg(name));
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pm(size, size);
        // Each pixmap is made transparent first, so the parts of the picture that are not painted
        // stay see-through on the button.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        svg.render(&p);
        // Three sizes are added so that QIcon can pick the closest one to the size a button asks
        // for.
        icon.addPixmap(pm);
    }
    return icon;
}

// A list of appearances whose rows are numbered by aspect in the row headers, so that a number can never
// stand beside another row.
QTableWidget *lightItAspectTable(QWidget *parent, const char *name, const QStringList &numbers)
{
    // The table has one column, one row per entry of numbers, and the numbers become the row
    // headers.
    auto *t = new QTableWidget(int(numbers.size()), 1, parent);
    t->setObjectName(QLatin1String(name));
    t->setVerticalHeaderLabels(numbers);
    t->horizontalHeader()->hide();
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The row height is the font height plus 4. Every row shares it, and the fixed height below
    // depends on that.
    const int row = t->fontMetrics().height() + 4;
    t->verticalHeader()->setDefaultSectionSize(row);
    // Rows cannot be edited in place; the Move Up and Move Down buttons are the only way to
    // reorder them. Tab moves to the next control instead of walking the cells.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setTabKeyNavigation(false);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setShowGrid(false);
    t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height fits every row, so no scroll bar is needed. For example, 16 rows at a font height
    // of 13 give 17 × 16 = 272, plus twice the frame width.
    t->setFixedHeight(row * int(numbers.size()) + 2 * t->frameWidth());
    // The width leaves room for the text "Flash-Yellow + Green" beside a three-digit row header,
    // plus 24 pixels of slack.
    t->setMinimumWidth(t->fontMetrics().horizontalAdvance(QStringLiteral("Flash-Yellow + Green")) +
                       t->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 24);
    return t;
}

} // namespace

// Only builds the controls and wires them up. Every value they show is filled in later by
// paintLightIt, which also decides which controls are visible for the current mode.
QWidget *FeaturePages::buildLightItPage()
{
    auto *page = new QWidget(&m_ed);
    page->setObjectName(QStringLiteral("fraLightItPage"));
    auto *v = new QVBoxLayout(page);

    auto *top = new QHBoxLayout;
    auto *modes = new QGroupBox(QStringLiteral("Light-It Mode"), page);
    auto *ml = new QHBoxLayout(modes);
    // The button ids 0, 1 and 2 are the mode option. paintLightIt selects the button whose id
    // liteModeOption returns, so the order of modeNames must match that mapping.
    m_optLiteMode = new QButtonGroup(this);
    const char *modeNames[] = {"Loco", "Accessory", "Signal"};
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(modeNames[i]), modes);
        o->setObjectName(QStringLiteral("optLiteMode%1").arg(i));
        m_optLiteMode->addButton(o, i);
        ml->addWidget(o);
    }
    // idToggled fires for the button turning off as well as the one turning on, so only the one
    // turning on acts. paintLightIt blocks this group's signals, so its own setChecked never comes
    // back here. The page is repainted even when chooseLiteMode reports no change, so the frames
    // can switch between the effect and signal layouts.
    connect(m_optLiteMode, &QButtonGroup::idToggled, this, [this](int i, bool on) {
        if (!on)
            return;
        if (features::chooseLiteMode(m_ed.m_s, i))
            edited();
        paintLightIt();
    });
    top->addWidget(modes);
    m_cmdResetLiteIt = button("Reset - Factory Defaults", "cmdResetLiteIt", "", page);
    connect(m_cmdResetLiteIt, &QPushButton::clicked, this, [this] { cmdResetLiteIt_Click(); });
    top->addWidget(m_cmdResetLiteIt);
    v->addLayout(top);

    m_fraLiteEffect = new QGroupBox(QStringLiteral("NCE Light-It Effect"), page);
    m_fraLiteEffect->setObjectName(QStringLiteral("fraLiteEffect"));
    auto *el = new QGridLayout(m_fraLiteEffect);
    for (int i = 0; i < 3; ++i) {
        auto *led = new QLabel(QString::fromLatin1(kLeds[i].label), m_fraLiteEffect);
        led->setObjectName(QStringLiteral("lblEffectLED%1").arg(i));
        led->setAlignment(Qt::AlignCenter);
        led->setStyleSheet(QStringLiteral("background:%1").arg(bgr(kLeds[i].colour).name()));
        m_lblEffectLED[size_t(i)] = led;
        el->addWidget(led, i, 0);
    }
    // Boxes 0 to 2 are effects in column 1, and boxes 3 to 5 are function keys in column 2. Each
    // sits on the row of its lamp (i % 3).
    for (int i = 0; i < 6; ++i) {
        auto *c = new QComboBox(m_fraLiteEffect);
        c->setObjectName(QStringLiteral("cboLiteEffect%1").arg(i));
        c->setAccessibleName(QString::fromLatin1(kLedNames[i % 3]) +
                             (i < 3 ? QStringLiteral(" Effect") : QStringLiteral(" Function Key")));
        if (i < 3) {
            for (const char *e : features::kLiteEffects)
                c->addItem(QString::fromLatin1(e));
            c->setMaxVisibleItems(16);
        } else {
            // The 29 entries F0 to F28 make an entry's index equal to its function number.
            for (int f = 0; f <= 28; ++f)
                c->addItem(QStringLiteral("F%1").arg(f));
        }
        m_cboLiteEffect[size_t(i)] = c;
        el->addWidget(c, i % 3, i < 3 ? 1 : 2);
        // The box index i is passed on, so chooseLiteEffect can tell an effect box from a
        // function-key box. m_painting keeps this handler quiet while paintLightIt is loading the
        // boxes.
        connect(c, &QComboBox::activated, this, [this, i](int value) {
            if (m_painting)
                return;
            features::chooseLiteEffect(m_ed.m_s, i, value);
            edited();
        });
    }
    // These buttons share rows 3 to 5 of the effect grid. paintLightIt shows them only in Signal
    // mode, when the effect boxes are hidden.
    m_cmdViewAspect = button("View Aspect Mapping", "cmdViewAspect", "", m_fraLiteEffect);
    m_cmdAspMoveUp = button("", "cmdAspMoveUp", "", m_fraLiteEffect);
    m_cmdAspMoveDn = button("", "cmdAspMoveDn", "", m_fraLiteEffect);
    m_cmdAspMoveUp->setIcon(lightItPicture(QStringLiteral("MoveUp")));
    m_cmdAspMoveDn->setIcon(lightItPicture(QStringLiteral("MoveDown")));
    // The move buttons carry only an icon, so the tool tip and the accessible name give them their
    // text.
    for (QPushButton *b : {m_cmdAspMoveUp, m_cmdAspMoveDn}) {
        const QString name = b == m_cmdAspMoveUp ? QStringLiteral("Move Up") : QStringLiteral("Move Down");
        b->setToolTip(name);
        b->setAccessibleName(name);
        b->setIconSize(QSize(16, 16));
    }
    m_lblMoveUp = new QLabel(QStringLiteral("Move Up"), m_fraLiteEffect);
    m_lblMoveDn = new QLabel(QStringLiteral("Move Down"), m_fraLiteEffect);
    el->addWidget(m_cmdViewAspect, 3, 0, 1, 3);
    el->addWidget(m_cmdAspMoveUp, 4, 0);
    el->addWidget(m_lblMoveUp, 4, 1);
    el->addWidget(m_cmdAspMoveDn, 5, 0);
    el->addWidget(m_lblMoveDn, 5, 1);
    connect(m_cmdViewAspect, &QPushButton::clicked, this, [this] { cmdViewAspect_Click(); });
    connect(m_cmdAspMoveUp, &QPushButton::clicked, this, [this] { moveAspectRow(false); });
    connect(m_cmdAspMoveDn, &QPushButton::clicked, this, [this] { moveAspectRow(true); });

    m_pbxSigAspect = new QWidget(page);
    m_pbxSigAspect->setObjectName(QStringLiteral("pbxSigAspect"));
    auto *al = new QVBoxLayout(m_pbxSigAspect);
    al->setContentsMargins(0, 0, 0, 0);
    QStringList numbers;
    // The 16 rows are numbered 0 to 15 and are filled from CVs 144 to 159 by cmdViewAspect_Click.
    // The two fixed rows, numbered 30 and 31, show CVs 160 and 161.
    for (int n = 0; n < 16; ++n)
        numbers << QString::number(n);
    m_lstSigAspect = lightItAspectTable(m_pbxSigAspect, "lstSigAspect", numbers);
    m_lstSigAspect->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstSigAspect->setAccessibleName(QStringLiteral("Signal Aspect Mapping"));
    m_lstSigHard = lightItAspectTable(m_pbxSigAspect, "lstSigHard", {QStringLiteral("30"), QStringLiteral("31")});
    // Shown only: no click acts on it, but a keyboard user reads it as any list.
    m_lstSigHard->setSelectionMode(QAbstractItemView::NoSelection);
    m_lstSigHard->setAccessibleName(QStringLiteral("Fixed Signal Aspects"));
    al->addWidget(m_lstSigAspect);
    al->addWidget(m_lstSigHard);
    auto *hint =
        new QLabel(QStringLiteral("Select Aspect, then move it to the required position using the Up & Down Buttons"),
                   m_pbxSigAspect);
    hint->setWordWrap(true);
    al->addWidget(hint);
    al->addStretch();
    // Only the new current row is used. It decides which move buttons aspectSelected enables.
    connect(m_lstSigAspect, &QTableWidget::currentCellChanged, this, [this](int row) { aspectSelected(row); });
    // The aspect panel stays hidden until View Aspect Mapping is clicked.
    m_pbxSigAspect->hide();

    auto *bright = new QGroupBox(QStringLiteral("NCE Light-It Intensity"), page);
    bright->setObjectName(QStringLiteral("fraLiteBright"));
    auto *bl = new QGridLayout(bright);
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromLatin1(kLeds[i].bright), bright);
        label->setStyleSheet(QStringLiteral("background:%1").arg(bgr(kLeds[i].colour).name()));
        auto *box = new QLineEdit(bright);
        box->setObjectName(QStringLiteral("txtLiteBright%1").arg(i));
        box->setToolTip(QStringLiteral("0 - 255"));
        box->setAccessibleName(QString::fromLatin1(kLeds[i].bright).trimmed());
        m_txtLiteBright[size_t(i)] = box;
        bl->addWidget(label, i, 0);
        bl->addWidget(box, i, 1);
        // byteBox gets the range message and a setter. The setter stores the value as lamp i's
        // brightness through setLiteBrightness, and its result goes back to byteBox.
        byteBox(box, QStringLiteral("Brightness values must be between 000 and 255"),
                [this, i](int value) { return features::setLiteBrightness(m_ed.m_s, i, quint8(value)); });
    }
    // The aspect map opens beside the frames, so the editor keeps its height.
    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(m_fraLiteEffect);
    left->addWidget(bright);
    left->addStretch();
    // A stretch factor of 1 gives the spare width to the frames, so the aspect panel keeps only
    // the width it needs.
    middle->addLayout(left, 1);
    middle->addWidget(m_pbxSigAspect);
    v->addLayout(middle);
    return page;
}

// Loads every control from the session's edit item. m_painting stays true for the whole load so
// the combo handlers ignore it. The mode option comes from HiddenCV(120) and must be 0 to 2,
// because button() returns null for any other id.
void FeaturePages::paintLightIt()
{
    const clsItem &e = m_ed.m_s.EditItem;
    m_painting = true;
    const int option = features::liteModeOption(e.HiddenCV(120));
    {
        const QSignalBlocker b(m_optLiteMode);
        m_optLiteMode->button(option)->setChecked(true);
    }
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker b(m_txtLiteBright[size_t(i)]);
        // The three brightness values come from MainCV 139, 140 and 141.
        m_txtLiteBright[size_t(i)]->setText(QString::number(e.MainCV(139 + i)));
    }
    const bool signal = option == 2;
    m_fraLiteEffect->setTitle(signal ? QStringLiteral("NCE Signal Aspects") : QStringLiteral("NCE Light-It Effect"));
    for (int i = 0; i < 6; ++i) {
        QComboBox *c = m_cboLiteEffect[size_t(i)];
        // The effect boxes map to 137 to 139 and the key boxes to 132 to 134. Each box reads
        // MainCV(cv - 1); for example, box 4 gives cv 133 and reads MainCV(132).
        const int cv = i < 3 ? 137 + i : 129 + i;
        // A value with no entry shows none.
        c->setCurrentIndex(e.MainCV(cv - 1) < c->count() ? e.MainCV(cv - 1) : -1);
        c->setVisible(!signal);
        // Function keys can be chosen only in Loco mode (option 0); the effect boxes stay enabled
        // in every mode.
        c->setEnabled(i < 3 || option == 0);
    }
    for (QLabel *l : m_lblEffectLED)
        l->setVisible(!signal);
    m_cmdViewAspect->setVisible(signal);
    m_cmdAspMoveUp->setVisible(signal);
    m_cmdAspMoveDn->setVisible(signal);
    m_lblMoveUp->setVisible(signal);
    m_lblMoveDn->setVisible(signal);
    // The aspect panel stays open only if it is already open and the mode is still Signal.
    // Otherwise it is closed and the button text is reset, because cmdViewAspect_Click uses that
    // text to decide whether to open or close.
    if (!signal || !m_pbxSigAspect->isVisible()) {
        m_pbxSigAspect->hide();
        m_cmdViewAspect->setText(QStringLiteral("View Aspect Mapping"));
        m_lstSigAspect->clearSelection();
        m_cmdAspMoveUp->setEnabled(false);
        m_cmdAspMoveDn->setEnabled(false);
    }
    m_painting = false;
}

// Toggles the aspect panel, using the button's text as its open or closed state. Both tables are
// emptied first; the close branch leaves them empty. The blocker stops the fill from firing
// currentCellChanged, so button state is set only by the explicit aspectSelected call.
void FeaturePages::cmdViewAspect_Click()
{
    const QSignalBlocker b(m_lstSigAspect);
    m_lstSigAspect->clearContents();
    m_lstSigHard->clearContents();
    if (m_cmdViewAspect->text() == QStringLiteral("View Aspect Mapping")) {
        const clsItem &e = m_ed.m_s.EditItem;
        // A code with an entry in kAppearances shows its name and keeps that entry's code as
        // UserRole data. A code with no entry shows as "(code)", for example "(200)", and keeps
        // the raw code.
        auto put = [](QTableWidget *table, int row, quint8 code) {
            const std::optional<int> r = features::appearanceRow(code);
            auto *it = new QTableWidgetItem(r ? QString::fromLatin1(features::kAppearances[*r].name)
                                              : QStringLiteral("(%1)").arg(code));
            it->setData(Qt::UserRole, r ? features::kAppearances[*r].code : code);
            table->setItem(row, 0, it);
        };
        for (int n = 0; n < 16; ++n)
            put(m_lstSigAspect, n, e.MainCV(144 + n));
        for (int n = 0; n < 2; ++n)
            put(m_lstSigHard, n, e.MainCV(160 + n));
        m_pbxSigAspect->show();
        m_cmdViewAspect->setText(QStringLiteral("Close Aspect Mapping"));
        // The current cell is set while signals are still blocked, so aspectSelected(0) is called
        // directly. It disables Up and enables Down.
        m_lstSigAspect->setCurrentCell(0, 0);
        aspectSelected(0);
    } else {
        m_pbxSigAspect->hide();
        m_cmdViewAspect->setText(QStringLiteral("View Aspect Mapping"));
        m_cmdAspMoveUp->setEnabled(false);
        m_cmdAspMoveDn->setEnabled(false);
    }
}

// Row -1 means there is no current cell, and the buttons are left as they are. Row 0 disables Up
// and row 15 disables Down, which keeps every move inside rows 0 to 15.
void FeaturePages::aspectSelected(int row)
{
    if (row < 0)
        return;
    m_cmdAspMoveDn->setEnabled(row < 15);
    m_cmdAspMoveUp->setEnabled(row > 0);
}

// features::moveAspect changes the session first. The table items are swapped only if it succeeds,
// so the display never runs ahead of the stored map.
void FeaturePages::moveAspectRow(bool down)
{
    const int row = m_lstSigAspect->currentRow();
    if (!features::moveAspect(m_ed.m_s, row, down))
        return;
    const int other = down ? row + 1 : row - 1;
    {
        const QSignalBlocker b(m_lstSigAspect);
        // takeItem detaches each item without deleting it, so the two items can be put back in
        // swapped places. For example, moving row 3 down swaps rows 3 and 4 and makes row 4
        // current.
        QTableWidgetItem *a = m_lstSigAspect->takeItem(row, 0);
        QTableWidgetItem *c = m_lstSigAspect->takeItem(other, 0);
        m_lstSigAspect->setItem(row, 0, c);
        m_lstSigAspect->setItem(other, 0, a);
        m_lstSigAspect->setCurrentCell(other, 0);
    }
    aspectSelected(other);
    edited();
}

// Nothing happens unless the user answers OK. The link is given back before any message appears,
// on both the success and the failure path.
void FeaturePages::cmdResetLiteIt_Click()
{
    CvEditorHost &host = m_ed.m_host;
    if (m_ed.ask(kResetText, Msg::OKCancel | Msg::Exclamation, QStringLiteral("Reset Light-It to Factory Defaults")) !=
        Msg::OK)
        return;
    // The link is held, polls off, while the reset goes out; without a station the defaults are still written,
    // with a station only once it acknowledged the reset.
    if (host.takeLinkForTransfer()) {
        // Any connection other than Serial selects the USB form of the reset command.
        const bool usb = host.connection() != ConsistCommands::Connection::Serial;
        // A send counts only if the command was queued and the queue then emptied. Otherwise the
        // defaults are not written.
        const bool sent = host.queueCommands({features::lightItResetCommand(usb)}) && host.waitQueueEmpty();
        host.giveBackLink();
        if (!sent) {
            // The decoder may still hold its own values: the editor keeps showing them.
            m_ed.ask(QStringLiteral("The Reset command was not confirmed by the NCE Command Station   \r\n\r\n"
                                    "The Light-It may not have been reset  -  Please Reset it again   "),
                     Msg::Exclamation, QStringLiteral("Reset Light-It to Factory Defaults"));
            return;
        }
    }
    SetLightItDefaults();
}

// The factory values are written into the session before DisplayItemCfig redraws the item, so the
// editor shows them. Then edited() marks the item as changed.
void FeaturePages::SetLightItDefaults()
{
    features::setLightItDefaults(m_ed.m_s);
    m_ed.m_currDescList = 52;
    m_ed.DisplayItemCfig();
    edited();
}
