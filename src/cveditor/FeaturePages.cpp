// The speed page: step precision, the adjustment CVs and the two graphic speed-table editors.

#include "cveditor/FeaturePages.h"

#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/DecoderFeatures.h"
#include "cveditor/OutputLinks.h"
#include "cveditor/SpeedTableView.h"
#include "cveditor/frmConfigVars.h"
#include "cveditor/frmConfigVarsUi.h"
#include "platform/EntryGuard.h"
#include "platform/SelectOnFocus.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace cvui;

namespace {

// Labels for the eight adjustment boxes, in the order of kSpeedAdjustCVs, so label 4 names CV25's
// box.
const char *const kAdjustLabels[8] = {
    "Acceleration Rate",       "Deceleration Rate", "Acceleration Adjust", "Deceleration Adjust",
    "Select Table / Mid Step", "Kick Start",        "Forward Trim",        "Reverse Trim"};

// The refusal text that every adjustment box hands to its entry guard.
const QString kSpeedError = QStringLiteral("Parameter values must be between 000 and 255\r\n\r\n"
                                           "Consult NMRA Recommended Practice 9.2.2 and\r\n"
                                           "Decoder Manufacturer's documentation for details\r\n"
                                           "of allowed Parameter values, use, and interpretation");

// Caption and tooltip of one of the eight buttons beside a speed-table editor.
struct TableButton {
    const char *caption;
    const char *tip;
};

} // namespace

// This object is parented to the editor, so Qt deletes it with the editor, and the m_ed reference
// stays valid for its whole life. Every page is built once, here.
FeaturePages::FeaturePages(frmConfigVars &editor) : QObject(&editor), m_ed(editor)
{
    m_speedPage = buildSpeedPage();
    m_tables = buildTables();
    m_functionPage = buildFunctionPage();
    m_susiPage = buildSusiPage();
    m_lightItPage = buildLightItPage();
    m_namesPage = buildNamesPage();
}

FeaturePages::~FeaturePages() = default;

// The repaint chain after any store that reported a change: edit marks, rules, configuration page,
// then the grid.
void FeaturePages::edited()
{
    m_ed.paintEditMarks();
    m_ed.applyRules();
    m_ed.paintConfigPage();
    m_ed.showGrid();
}

void FeaturePages::byteBox(QLineEdit *box, const QString &error, const std::function<bool(int)> &store)
{
    // The validator admits only digits, so empty and over-long texts still reach the handlers
    // below.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    box->setAlignment(Qt::AlignCenter);
    box->setMaximumWidth(46);
    box->setText(QStringLiteral("000"));
    SelectOnFocus::install(box);
    auto *guard = new EntryGuard(
        box, [this](const QString &text, const QString &title) { m_ed.entryError(text, title); });
    connect(box, &QLineEdit::textEdited, this, [box, guard, error](const QString &text) {
        if (text.isEmpty())
            return;
        // A fourth digit keeps only the last three, so "1234" becomes "234". The blocker stops
        // this rewrite from firing the box's own signals, and the guard is given the new text.
        if (text.size() > 3) {
            const QSignalBlocker b(box);
            box->setText(text.right(3));
            box->setCursorPosition(3);
            guard->keepTyped(box->text());
        }
        // A three-digit text above 255 is refused at once, while the user types.
        if (!features::byteBoxValue(box->text()))
            guard->refuse(error, QStringLiteral("000"));
    });
    // Leaving checks only what the user typed: a value the page showed is never refused.
    connect(box, &QLineEdit::editingFinished, this, [this, box, guard, store, error] {
        // Leaving the box without typing stores nothing.
        if (!guard->typed())
            return;
        // An empty box reads as 0 here and is stored as 0.
        const std::optional<int> v = features::byteBoxValue(box->text());
        if (!v) {
            guard->refuse(error, QStringLiteral("000"));
            return;
        }
        {
            // The box is rewritten in three-digit form, with signals blocked, before the store
            // runs.
            const QSignalBlocker b(box);
            box->setText(d3(*v));
        }
        // edited() repaints only when the store reported a change.
        if (store(*v))
            edited();
    });
}

QWidget *FeaturePages::buildSpeedPage()
{
    auto *page = new QWidget(&m_ed);
    page->setObjectName(QStringLiteral("fraSpeedPage"));
    auto *row = new QHBoxLayout(page);
    auto *leftCol = new QVBoxLayout;

    auto *fraSpStep = new QGroupBox(QStringLiteral("Step Precision"), page);
    fraSpStep->setObjectName(QStringLiteral("fraSpStep"));
    auto *sl = new QVBoxLayout(fraSpStep);
    // Button ids are the step counts, so idToggled hands 14, 28 or 128 straight to
    // chooseSpeedSteps.
    m_steps = new QButtonGroup(this);
    const std::pair<int, const char *> steps[] = {{14, "opt14Step"}, {28, "opt28Step"}, {128, "opt128Step"}};
    for (auto [n, name] : steps) {
        auto *o = new QRadioButton(QStringLiteral("%1 Steps").arg(n), fraSpStep);
        o->setObjectName(QString::fromLatin1(name));
        m_steps->addButton(o, n);
        sl->addWidget(o);
    }
    // The mode follows the option chosen, by mouse, key or an assistive tool; painting blocks the group.
    connect(m_steps, &QButtonGroup::idToggled, this, [this](int steps, bool on) {
        // A toggle also reports the button that was switched off; only the one turned on acts.
        if (!on)
            return;
        if (features::chooseSpeedSteps(m_ed.m_s, steps))
            edited();
        // paint() runs even when nothing changed, setting the options and boxes back from the
        // working copy.
        paint();
    });
    leftCol->addWidget(fraSpStep);

    auto *fraSpdTbles = new QGroupBox(QStringLiteral("Define Tables"), page);
    fraSpdTbles->setObjectName(QStringLiteral("fraSpdTbles"));
    auto *tl = new QVBoxLayout(fraSpdTbles);
    // Index 1 is the 3-step button and index 0 the full one, matching cmdDefSpTb_Click and the
    // frame indices.
    m_cmdDefSpTb[1] = button("Simple 3-Step", "cmdDefSpTb1",
                             "Show Graphic View of Speed Settings (VStart, VMid, and VHigh)", fraSpdTbles);
    m_cmdDefSpTb[0] =
        button("Full 28-Step", "cmdDefSpTb0", "Show Graphic View of Speed Table (CV67 to CV94)", fraSpdTbles);
    tl->addWidget(m_cmdDefSpTb[1]);
    tl->addWidget(m_cmdDefSpTb[0]);
    for (int i = 0; i < 2; ++i)
        connect(m_cmdDefSpTb[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdDefSpTb_Click(i); });
    leftCol->addWidget(fraSpdTbles);
    leftCol->addStretch();
    row->addLayout(leftCol);

    auto *fraSpdAdjust = new QGroupBox(QStringLiteral("Adjustment Parameters"), page);
    fraSpdAdjust->setObjectName(QStringLiteral("fraSpdAdjust"));
    auto *al = new QGridLayout(fraSpdAdjust);
    for (int i = 0; i < 8; ++i) {
        auto *box = new QLineEdit(fraSpdAdjust);
        box->setObjectName(QStringLiteral("txtSpdAdj%1").arg(i));
        m_txtSpdAdj[size_t(i)] = box;
        auto *label = new QLabel(QString::fromLatin1(kAdjustLabels[i]), fraSpdAdjust);
        label->setObjectName(QStringLiteral("lblSpdAdj%1").arg(i));
        label->setBuddy(box);
        al->addWidget(label, i, 0);
        al->addWidget(box, i, 1);
        // The store returns whether the CV changed. Box 4 is CV25, so a change there also moves
        // the full table's mid-step mark.
        byteBox(box, kSpeedError, [this, i](int v) {
            if (!features::setSpeedAdjust(m_ed.m_s, i, quint8(v)))
                return false;
            if (i == 4)
                m_midStep = features::midStep(quint8(v));
            return true;
        });
    }
    row->addWidget(fraSpdAdjust);
    row->addStretch();
    return page;
}

QWidget *FeaturePages::buildTables()
{
    auto *holder = new QWidget(&m_ed);
    holder->setObjectName(QStringLiteral("speedTables"));
    auto *hl = new QVBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    // Index 2 gets a caption per table below; buttons 3-5 are the curves and 6-7 are Save and
    // Cancel.
    const TableButton buttons[8] = {
        {"Copy", "Copy Speed Table"},
        {"Paste", "Paste Speed Table"},
        {"", ""},
        {"Linear", "Straight Line between Set Min and Max Values"},
        {"Log", "Logarithmic Curve between Set Min and Max Values"},
        {"Exp", "Exponential Curve between Set Min and Max Values"},
        {"Save Table", "Transfer Set Speed Values to Item CVs"},
        {"Cancel", "Quit - No Change to Item CVs"},
    };
    // t = 0 builds the full 28-step frame and t = 1 builds the 3-step frame.
    for (int t = 0; t < 2; ++t) {
        const bool full = t == 0;
        auto *frame = new QGroupBox(full ? QStringLiteral("Speed Table - Full 28-Step")
                                         : QStringLiteral("Speed Table - Simple 3-Step"),
                                    holder);
        frame->setObjectName(QStringLiteral("fraDefSpTb%1").arg(t));
        m_fraDefSpTb[size_t(t)] = frame;
        auto *fl = new QHBoxLayout(frame);
        auto *bl = new QGridLayout;
        for (int i = 0; i < 8; ++i) {
            const char *caption = buttons[i].caption;
            const char *tip = buttons[i].tip;
            if (i == 2) {
                caption = full ? "3-St" : "Zero";
                tip = full ? "Use 3-Step Values" : "Set All Values = 000";
            }
            auto *b = new QPushButton(QString::fromLatin1(caption), frame);
            b->setObjectName(
                QStringLiteral("%1%2").arg(full ? QStringLiteral("cmdSpTb28") : QStringLiteral("cmdSpTab03")).arg(i));
            b->setToolTip(QString::fromLatin1(tip));
            if (i < 2)
                b->setIcon(QIcon::fromTheme(i == 0 ? QStringLiteral("edit-copy") : QStringLiteral("edit-paste")));
            // Buttons 0-5 fill three rows of two; buttons 6 and 7 take rows 3 and 4 across both
            // columns. Example: i = 5 goes to row 2, column 1.
            bl->addWidget(b, i < 6 ? i / 2 : i - 3, i < 6 ? i % 2 : 0, 1, i < 6 ? 1 : 2);
            // The button index is the case number in fullButton or threeStepButton.
            connect(b, &QPushButton::clicked, this, [this, full, i] { full ? fullButton(i) : threeStepButton(i); });
        }
        fl->addLayout(bl);
        auto *valueBox = new QLineEdit(QStringLiteral("==="), frame);
        valueBox->setObjectName(full ? QStringLiteral("txtSpTab28") : QStringLiteral("txtSpTab03"));
        // Wide enough for "===" and any value at the user's font, inside the box's frame and margins.
        const QFontMetrics fm(valueBox->font());
        const int text = std::max(fm.horizontalAdvance(QStringLiteral("===")), fm.horizontalAdvance(QStringLiteral("000")));
        const int frameWidth = valueBox->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, valueBox);
        valueBox->setFixedWidth(text + 2 * frameWidth + 12);
        valueBox->setAlignment(Qt::AlignCenter);
        auto *scale = new QVBoxLayout;
        scale->addWidget(new QLabel(QStringLiteral("255"), frame));
        scale->addStretch();
        scale->addWidget(new QLabel(QStringLiteral("127"), frame));
        scale->addStretch();
        scale->addWidget(new QLabel(QStringLiteral("000"), frame));
        scale->addWidget(valueBox);
        fl->addLayout(scale);
        auto *view = new SpeedTableView(full ? 28 : 3, full, frame);
        view->setObjectName(full ? QStringLiteral("picSpTCur") : QStringLiteral("picVSpCur"));
        auto *vl = new QVBoxLayout;
        vl->addWidget(view);
        auto *labels = new QHBoxLayout;
        if (full) {
            labels->addWidget(new QLabel(QStringLiteral("Steps 01 - 28"), frame));
        } else {
            for (const char *l : {"VStart", "VMid", "VHigh"}) {
                auto *lab = new QLabel(QString::fromLatin1(l), frame);
                lab->setAlignment(Qt::AlignCenter);
                labels->addWidget(lab);
            }
        }
        vl->addLayout(labels);
        fl->addLayout(vl);
        fl->addStretch();
        // The view's value text appears in the box under the scale.
        connect(view, &SpeedTableView::valueText, valueBox, &QLineEdit::setText);
        // The view reads the working copy through this: full slider k is CV 67 + k, and three-step
        // slider k is the CV at k in kThreeStepCVs.
        view->workingValue = [this, full](int k) {
            const int cv = full ? 67 + k : features::kThreeStepCVs[k];
            return int(m_ed.m_s.EditItem.MainCV(cv - 1));
        };
        if (full) {
            m_full = view;
            m_txtSpTab28 = valueBox;
            // Only the full view checks its sliders against the three-step CVs.
            view->matchesThreeStep = [this](int k) { return fullMatches(k); };
        } else {
            m_three = view;
            m_txtSpTab03 = valueBox;
        }
        // Both frames and their holder start hidden until a Define Tables button opens one.
        frame->hide();
        hl->addWidget(frame);
    }
    holder->hide();
    return holder;
}

bool FeaturePages::fullMatches(int k) const
{
    const clsItem &e = m_ed.m_s.EditItem;
    // Slider values are compared on their low byte.
    const int v = m_full->value(k) & 0xFF;
    // Slider 0 is compared with CV2, slider 27 with CV5 and the mid-step slider with CV6. Example:
    // with mid step 13 and slider 13 equal to CV6, the result is true.
    if (k == 0 && v == e.MainCV(1))
        return true;
    if (k == 27 && v == e.MainCV(4))
        return true;
    return k == m_midStep && v == e.MainCV(5);
}

void FeaturePages::applyThreeStepMarks()
{
    // Only matching sliders turn yellow. Callers paint every slider red first, so a slider that
    // does not match stays red.
    for (int k : {0, 27, m_midStep})
        if (fullMatches(k))
            m_full->setPicture(k, SpeedTableView::Yellow);
}

void FeaturePages::paintThreeStep()
{
    for (int i = 0; i < 3; ++i) {
        // Sliders 0-2 take CV2, CV6 and CV5.
        m_three->setValue(i, m_ed.m_s.EditItem.MainCV(features::kThreeStepCVs[i] - 1));
        m_three->setPicture(i, SpeedTableView::Red);
    }
}

void FeaturePages::paintFull()
{
    for (int k = 0; k < 28; ++k) {
        m_full->setValue(k, m_ed.m_s.EditItem.MainCV(66 + k));
        m_full->setPicture(k, SpeedTableView::Red);
    }
    // The yellow marks go on after the red repaint, which would otherwise cover them.
    applyThreeStepMarks();
}

void FeaturePages::paint()
{
    const clsItem &e = m_ed.m_s.EditItem;
    {
        const QSignalBlocker b(m_steps);
        // Any mode but 128 is taken from CV29 bit 1, so the checked option is always one of 14, 28
        // and 128. The blocker keeps this check from reaching idToggled, and so from storing
        // anything.
        if (e.SpeedSteps() != 128)
            m_ed.m_s.EditItem.setSpeedSteps(qint16(features::shownSpeedSteps(e)));
        m_steps->button(e.SpeedSteps())->setChecked(true);
    }
    for (int i = 0; i < 8; ++i) {
        const QSignalBlocker b(m_txtSpdAdj[size_t(i)]);
        m_txtSpdAdj[size_t(i)]->setText(d3(e.MainCV(features::kSpeedAdjustCVs[i] - 1)));
    }
    // m_midStep is read from CV25 before paintFull, because its yellow marks depend on it.
    m_midStep = features::midStep(e.MainCV(24));
    paintThreeStep();
    paintFull();
    paintFunctionGroups();
    paintMapping();
    fillSusi();
}

void FeaturePages::cmdDefSpTb_Click(int index)
{
    m_ed.m_grid->hide();
    m_fraDefSpTb[0]->hide();
    m_fraDefSpTb[1]->hide();
    m_tables->show();
    m_fraDefSpTb[size_t(index)]->show();
    // Index 0 opens the full 28-step table.
    m_spTblOpen = index == 0 ? 28 : 3;
    // Both Define Tables buttons stay disabled until closeTables runs.
    for (QPushButton *b : m_cmdDefSpTb)
        b->setEnabled(false);
}

void FeaturePages::Select28SpdTbl(bool reveal)
{
    // Shows or hides only the full table and leaves m_spTblOpen untouched.
    m_ed.m_grid->setVisible(!reveal);
    m_fraDefSpTb[1]->hide();
    m_fraDefSpTb[0]->setVisible(reveal);
    m_tables->setVisible(reveal);
    for (QPushButton *b : m_cmdDefSpTb)
        b->setEnabled(!reveal);
}

void FeaturePages::closeTables()
{
    m_fraDefSpTb[0]->hide();
    m_fraDefSpTb[1]->hide();
    m_tables->hide();
    m_ed.m_grid->show();
    for (QPushButton *b : m_cmdDefSpTb)
        b->setEnabled(true);
}

void FeaturePages::pageChanged()
{
    // Closes an open table on a page change, and also does so when the grid was left hidden.
    if (!m_tables->isHidden() || m_ed.m_grid->isHidden())
        closeTables();
}

void FeaturePages::threeStepButton(int index)
{
    // The copy buffers come from the host, not from this page.
    CvClipboard &clip = m_ed.m_host.clipboard();
    switch (index) {
    case 0:
        for (int i = 0; i < 3; ++i)
            clip.bySpTb3Copy[size_t(i)] = quint8(m_three->value(i));
        break;
    case 1:
        for (int i = 0; i < 3; ++i)
            m_three->setPlain(i, clip.bySpTb3Copy[size_t(i)]);
        break;
    case 2:
        for (int i = 0; i < 3; ++i)
            m_three->setValue(i, 0);
        break;
    case 3:
    case 4:
    case 5: {
        const int s = m_three->value(0);
        int h = m_three->value(2);
        // A VHigh slider tagged "000" is read as 255 and set to 255 before the mid point is
        // computed; only VMid is recalculated.
        if (m_three->tag(2) == QStringLiteral("000")) {
            h = 255;
            m_three->setValue(2, 255);
        }
        const auto curve = index == 3   ? features::Curve::Linear
                           : index == 4 ? features::Curve::Log
                                        : features::Curve::Exp;
        m_three->setValue(1, features::threeStepMid(curve, s, h));
        break;
    }
    case 6: {
        std::array<quint8, 3> v{};
        for (int i = 0; i < 3; ++i)
            v[size_t(i)] = quint8(m_three->value(i));
        // Save writes only the CVs that differ and closes the table either way.
        if (features::saveThreeStep(m_ed.m_s, v))
            edited();
        closeTables();
        break;
    }
    default:
        // Cancel closes the table and repaints the sliders from the working copy, which drops any
        // unsaved slider moves.
        closeTables();
        paintThreeStep();
        break;
    }
}

void FeaturePages::fullButton(int index)
{
    CvClipboard &clip = m_ed.m_host.clipboard();
    const clsItem &e = m_ed.m_s.EditItem;
    switch (index) {
    case 0:
        for (int k = 0; k < 28; ++k)
            clip.bySpTb28Copy[size_t(k)] = quint8(m_full->value(k));
        break;
    case 1:
        for (int k = 0; k < 28; ++k) {
            // After a paste every slider is repainted red, then the ones matching the three-step
            // CVs are marked yellow again.
            m_full->setPlain(k, clip.bySpTb28Copy[size_t(k)]);
            m_full->setPicture(k, SpeedTableView::Red);
        }
        applyThreeStepMarks();
        break;
    case 2: {
        // Builds the table from CV2, CV6 and CV5 with the mid point at m_midStep. The two ends and
        // the mid slider hold exactly those CVs, so all three are marked yellow.
        const auto v = features::fullFromThreeStep(e.MainCV(1), e.MainCV(5), e.MainCV(4), m_midStep);
        for (int k = 0; k < 28; ++k) {
            m_full->setValue(k, v[size_t(k)]);
            m_full->setPicture(k, SpeedTableView::Red);
        }
        for (int k : {0, 27, m_midStep})
            m_full->setPicture(k, SpeedTableView::Yellow);
        break;
    }
    case 3:
    case 4:
    case 5: {
        // The curve keeps sliders 0 and 27 and replaces only sliders 1-26; a slider 27 tagged
        // "000" becomes 255 first.
        const int s = m_full->value(0);
        m_full->setPicture(0, SpeedTableView::Red);
        int t = m_full->value(27);
        if (m_full->tag(27) == QStringLiteral("000")) {
            t = 255;
            m_full->setValue(27, 255);
            m_full->setPicture(27, SpeedTableView::Red);
        }
        const auto curve = index == 3   ? features::Curve::Linear
                           : index == 4 ? features::Curve::Log
                                        : features::Curve::Exp;
        const auto v = features::fullCurve(curve, s, t);
        for (int k = 1; k <= 26; ++k) {
            m_full->setValue(k, v[size_t(k)]);
            m_full->setPicture(k, SpeedTableView::Red);
        }
        applyThreeStepMarks();
        break;
    }
    case 6: {
        std::array<quint8, 28> v{};
        for (int k = 0; k < 28; ++k)
            v[size_t(k)] = quint8(m_full->value(k));
        // As in the 3-step table, only the CVs that differ are stored, and the table closes either
        // way.
        if (features::saveFullTable(m_ed.m_s, v))
            edited();
        closeTables();
        break;
    }
    default:
        closeTables();
        // Cancel restores the sliders from CVs 67-94.
        paintFull();
        break;
    }
}
