// The function mapping page (outputs of each function, consist-address and alternate-power functions) and
// the SUSI page (module range, identity and the sound, function and feature values).

#include "cveditor/FeaturePages.h"

#include "cveditor/DecoderFeatures.h"
#include "cveditor/frmConfigVars.h"
#include "cveditor/frmConfigVarsUi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace cvui;

namespace {

// Index 0 is the forward light, 1 the reverse light, and every higher index is a function numbered
// one below it: i = 4 gives "F3" with withF and "3" without.
QString functionLabel(int i, bool withF)
{
    if (i == 0)
        return withF ? QStringLiteral("FLF") : QStringLiteral("LF");
    if (i == 1)
        return withF ? QStringLiteral("FLR") : QStringLiteral("LR");
    return (withF ? QStringLiteral("F") : QString()) + QString::number(i - 1);
}

// Handed to byteBox as the error text of every SUSI value box.
const QString kSusiError = QStringLiteral("Parameter values must be between 000 and 255\r\n\r\n"
                                          "Consult NMRA Technical Information 9.2.3 \r\n"
                                          "(Serial User Standard Interface - SUSI) and\r\n"
                                          "Decoder Manufacturer's documentation for details\r\n"
                                          "of allowed Parameter values, use, and interpretation");

// Function boxes that any mouse button toggles, as the left one does: a release of another button over a box
// (the box that took its press) changes its state, and with it its bit. One filter for all the boxes of a page.
class AnyButtonToggles : public QObject
{
public:
    using QObject::QObject;

protected:
    // Events other than a mouse release, and releases of the left button or of no button, are
    // passed on so the box's own handling runs. Any other button's release is consumed, and it
    // toggles the box only if the box is enabled and the release lies inside it. The toggle emits
    // toggled like a left click, so it reaches functionBoxToggled.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto *box = qobject_cast<QCheckBox *>(watched);
        if (!box)
            return false;
        const auto *release = static_cast<QMouseEvent *>(event);
        if (release->button() == Qt::LeftButton || release->button() == Qt::NoButton)
            return false;
        // The position is in the watched box's own coordinates, so it can be tested against the
        // box's rect.
        if (box->isEnabled() && box->rect().contains(release->position().toPoint()))
            box->toggle();
        return true;
    }
};

} // namespace

// Builds three rows of 14 boxes: group 0 maps the function picked by the radio row to its outputs,
// and groups 1 and 2 hold one box per function. Every box is stored in m_fnBoxes by group and
// index, which the paint and toggle methods use.
QWidget *FeaturePages::buildFunctionPage()
{
    auto *page = new QWidget(&m_ed);
    page->setObjectName(QStringLiteral("fraFunctionPage"));
    auto *v = new QVBoxLayout(page);
    // A box edits its bit when its state changes, by mouse, key or an assistive tool; painting blocks it.
    auto *anyButton = new AnyButtonToggles(page);
    auto makeBox = [this, anyButton](QWidget *parent, const char *name, int group, int i) {
        auto *c = new QCheckBox(parent);
        c->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(name)).arg(i));
        c->setAccessibleName(group == 0   ? QStringLiteral("Output %1").arg(i + 1)
                             : group == 1 ? functionLabel(i, true) + QStringLiteral(" active under consist address")
                                          : functionLabel(i, true) + QStringLiteral(" in alternate power mode"));
        // toggled fires on any change of state, programmatic ones included, so every paint path
        // wraps setChecked in a QSignalBlocker.
        connect(c, &QCheckBox::toggled, this, [this, group, i](bool on) { functionBoxToggled(group, i, on); });
        c->installEventFilter(anyButton);
        m_fnBoxes[size_t(group)][size_t(i)] = c;
        return c;
    };

    auto *fraFnOPCntl = new QGroupBox(QStringLiteral("Function / Output Mapping"), page);
    fraFnOPCntl->setObjectName(QStringLiteral("fraFnOPCntl"));
    auto *ml = new QGridLayout(fraFnOPCntl);
    ml->addWidget(new QLabel(QStringLiteral("F'n"), fraFnOPCntl), 0, 0);
    ml->addWidget(new QLabel(QStringLiteral("OP"), fraFnOPCntl), 2, 0);
    // Button ids equal the function index 0-13, so checkedId is the selected function, or -1 when
    // no button is checked.
    m_optFnOPCn = new QButtonGroup(this);
    for (int i = 0; i < 14; ++i) {
        auto *o = new QRadioButton(fraFnOPCntl);
        o->setObjectName(QStringLiteral("optFnOPCn%1").arg(i));
        o->setAccessibleName(functionLabel(i, true) + QStringLiteral(" Output Mapping"));
        m_optFnOPCn->addButton(o, i);
        // Column i + 1 holds, top to bottom, the function's radio button, its short label and its
        // output box.
        ml->addWidget(o, 0, i + 1);
        auto *label = new QLabel(functionLabel(i, false), fraFnOPCntl);
        label->setAlignment(Qt::AlignCenter);
        ml->addWidget(label, 1, i + 1);
        ml->addWidget(makeBox(fraFnOPCntl, "chkFnOPCn", 0, i), 2, i + 1);
    }
    v->addWidget(fraFnOPCntl);

    const struct {
        const char *caption, *frame, *box;
        int group;
    } rows[] = {{"Active under Consist Address", "fraFnCnstAct", "chkFnCnst", 1},
                {"Enable in Alternate Power Mode", "fraFnAltEn", "chkFnAltEn", 2}};
    for (const auto &r : rows) {
        auto *frame = new QGroupBox(QString::fromLatin1(r.caption), page);
        frame->setObjectName(QString::fromLatin1(r.frame));
        auto *gl = new QGridLayout(frame);
        for (int i = 0; i < 14; ++i) {
            auto *label = new QLabel(functionLabel(i, true), frame);
            label->setAlignment(Qt::AlignCenter);
            gl->addWidget(label, 0, i);
            gl->addWidget(makeBox(frame, r.box, r.group, i), 1, i);
        }
        v->addWidget(frame);
    }
    v->addStretch();
    // Function 0 is checked before idToggled is connected, so no handler runs here and
    // selectFunction is called directly instead.
    m_optFnOPCn->button(0)->setChecked(true);
    selectFunction(0);
    // idToggled also fires for the button being unchecked; only the newly checked one selects.
    connect(m_optFnOPCn, &QButtonGroup::idToggled, this, [this](int i, bool on) {
        if (on)
            selectFunction(i);
    });
    return page;
}

int FeaturePages::selectedFunction() const { return m_optFnOPCn->checkedId(); }

// firstOutput gives the first of the eight outputs the function can map. With s = 3, boxes 3-10
// are enabled and the rest are disabled and cleared with signals blocked, so clearing them changes
// no CV bit. paintMapping then shows the eight.
void FeaturePages::selectFunction(int index)
{
    const int s = features::firstOutput(index);
    for (int j = 0; j < 14; ++j) {
        QCheckBox *c = m_fnBoxes[0][size_t(j)];
        const bool on = j >= s && j < s + 8;
        c->setEnabled(on);
        const QSignalBlocker b(c);
        if (!on)
            c->setChecked(false);
    }
    paintMapping();
}

// Bit k of the function's mapping value drives box s + k. With s = 3 and a value of 0x05, boxes 3
// and 5 are checked. Nothing is painted when no function is selected, as after
// DemoFunctnMap(false).
void FeaturePages::paintMapping()
{
    const int f = selectedFunction();
    if (f < 0)
        return;
    const int s = features::firstOutput(f);
    const quint8 cv = m_ed.m_s.EditItem.MainCV(32 + f);
    for (int k = 0; k < 8; ++k) {
        const QSignalBlocker b(m_fnBoxes[0][size_t(s + k)]);
        m_fnBoxes[0][size_t(s + k)]->setChecked(cv & (1 << k));
    }
}

void FeaturePages::paintFunctionGroups()
{
    for (int group = 1; group <= 2; ++group)
        for (int i = 0; i < 14; ++i) {
            // BitRef's cv is one-based, hence the - 1 for MainCV; group 1 asks for the
            // consist-address bit and group 2 for the alternate-power bit.
            const features::BitRef b = features::functionGroupBit(i, group == 1);
            const QSignalBlocker blocker(m_fnBoxes[size_t(group)][size_t(i)]);
            m_fnBoxes[size_t(group)][size_t(i)]->setChecked(m_ed.m_s.EditItem.MainCV(b.cv - 1) & b.mask);
        }
}

// The new state is compared with the CV bit the box stands for, and only a difference is forwarded
// to functionBoxReleased, which flips that bit. So a user toggle flips the bit exactly once, and
// the blocked repaint that follows cannot loop back here.
void FeaturePages::functionBoxToggled(int group, int index, bool on)
{
    // With no function selected no mapping box stands for a CV bit; a box that shows its bit changes nothing.
    if (group == 0 && selectedFunction() < 0)
        return;
    const features::BitRef bit =
        group == 0 ? features::mappingBit(selectedFunction(), index) : features::functionGroupBit(index, group == 1);
    if (((m_ed.m_s.EditItem.MainCV(bit.cv - 1) & bit.mask) != 0) == on)
        return;
    functionBoxReleased(group, index);
}

// Flips the bit in the working copy, repaints only the group it belongs to from that copy, then
// calls edited so the editor shows the change.
void FeaturePages::functionBoxReleased(int group, int index)
{
    if (group == 0) {
        const int f = selectedFunction();
        // With no function selected no mapping box stands for a CV bit.
        if (f < 0)
            return;
        features::toggleBit(m_ed.m_s, features::mappingBit(f, index));
        paintMapping();
    } else {
        features::toggleBit(m_ed.m_s, features::functionGroupBit(index, group == 1));
        paintFunctionGroups();
    }
    edited();
}

// A row with no radio button does nothing; otherwise that function is checked and its output
// window is shown.
void FeaturePages::SelectFnOPCn(int row)
{
    QAbstractButton *option = m_optFnOPCn->button(row);
    if (!option)
        return;
    option->setChecked(true);
    selectFunction(row);
}

// With change set, the mapping bits of outputs 3 and 5 for the selected function are flipped, and
// nothing happens when no function is selected. Otherwise every radio button and mapping box is
// cleared, and the whole function map in the working copy is cleared.
void FeaturePages::DemoFunctnMap(bool change)
{
    if (change) {
        functionBoxReleased(0, 3);
        functionBoxReleased(0, 5);
        return;
    }
    // An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity is
    // lifted while all buttons are cleared.
    m_optFnOPCn->setExclusive(false);
    for (QAbstractButton *b : m_optFnOPCn->buttons())
        b->setChecked(false);
    m_optFnOPCn->setExclusive(true);
    for (QCheckBox *c : m_fnBoxes[0]) {
        // Blocked so clearing a box does not reach functionBoxToggled and flip its bit.
        const QSignalBlocker b(c);
        c->setChecked(false);
    }
    features::clearFunctionMap(m_ed.m_s);
    edited();
}

// ---- SUSI ----

QWidget *FeaturePages::buildSusiPage()
{
    // Range and Select radio groups, two read-only identity boxes and three frames of 16 value
    // boxes; fillSusi shows only the frame matching Select.
    auto *page = new QWidget(&m_ed);
    page->setObjectName(QStringLiteral("fraSusiPage"));
    auto *v = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;

    auto *range = new QGroupBox(QStringLiteral("Range"), page);
    range->setObjectName(QStringLiteral("fraSUSIRange"));
    auto *rl = new QVBoxLayout(range);
    m_optSURange = new QButtonGroup(this);
    const char *ranges[] = {"SUSI - I", "SUSI - II", "SUSI - III"};
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(ranges[i]), range);
        o->setObjectName(QStringLiteral("optSURange%1").arg(i));
        m_optSURange->addButton(o, i);
        rl->addWidget(o);
    }
    top->addWidget(range);

    auto *select = new QGroupBox(QStringLiteral("Select"), page);
    select->setObjectName(QStringLiteral("fraSUSISelect"));
    auto *sl = new QVBoxLayout(select);
    m_optSUSelect = new QButtonGroup(this);
    const char *selects[] = {"Sound", "Function", "Features"};
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(selects[i]), select);
        o->setObjectName(QStringLiteral("optSUSelect%1").arg(i));
        m_optSUSelect->addButton(o, i);
        sl->addWidget(o);
    }
    top->addWidget(select);

    auto *ident = new QGroupBox(QStringLiteral("Module Identity"), page);
    ident->setObjectName(QStringLiteral("fraSUSIManuf"));
    auto *il = new QGridLayout(ident);
    const char *idents[] = {"Manufac ID", "Version ID"};
    for (int i = 0; i < 2; ++i) {
        auto *box = new QLineEdit(QStringLiteral("000"), ident);
        box->setObjectName(QStringLiteral("txtSUSIdent%1").arg(i));
        // Display only: fillSusi writes them from susiCV(3 + i, range, 0).
        box->setEnabled(false);
        box->setMaximumWidth(46);
        m_txtSUSIdent[size_t(i)] = box;
        auto *label = new QLabel(QString::fromLatin1(idents[i]), ident);
        label->setBuddy(box);
        il->addWidget(label, i, 0);
        il->addWidget(box, i, 1);
    }
    top->addWidget(ident);
    v->addLayout(top);

    const char *captions[] = {"Sound  -  Volume Range / Number Select", "Outputs  -  Function Number Allocation",
                              "Outputs  -  Features"};
    const char *names[] = {"txtSUOutVal", "txtSUFnOp", "txtSUFeat"};
    // Each box is read out with its frame's subject and its own label ("Sound F03", "Outputs Features O'p B").
    const char *subjects[] = {"Sound", "Outputs Function Number", "Outputs Features"};
    for (int f = 0; f < 3; ++f) {
        auto *frame = new QGroupBox(QString::fromLatin1(captions[f]), page);
        frame->setObjectName(QStringLiteral("fraSUOutVal%1").arg(f));
        m_fraSUOutVal[size_t(f)] = frame;
        auto *gl = new QGridLayout(frame);
        for (int k = 0; k < 16; ++k) {
            // In the sound frame k = 0 is "Vol" and k = 1-13 is F00-F12 (k - 1 in two digits); the
            // other frames label their boxes O'p A to O'p P.
            const QString label =
                f == 0 ? (k == 0 ? QStringLiteral("Vol") : QStringLiteral("F%1").arg(k - 1, 2, 10, QLatin1Char('0')))
                       : QStringLiteral("O'p %1").arg(QChar(char16_t(u'A' + k)));
            auto *lab = new QLabel(label, frame);
            auto *box = new QLineEdit(frame);
            box->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(names[f])).arg(k));
            box->setAccessibleName(QString::fromLatin1(subjects[f]) + QLatin1Char(' ') + label);
            m_susiBoxes[size_t(f)][size_t(k)] = box;
            // Two rows of eight per frame, each label above its box: k = 10 puts the label in row
            // 2 and the box in row 3, column 2.
            gl->addWidget(lab, (k / 8) * 2, k % 8);
            gl->addWidget(box, (k / 8) * 2 + 1, k % 8);
            // The sound frame offers 14 boxes: F13 and F14 are never shown.
            if (f == 0 && k >= 14) {
                lab->hide();
                box->hide();
            }
            // The CV is worked out at store time from the frame, the range held in SusiCV(0) and
            // the box. A refusal from setSusiValue returns false; on success the whole page is
            // refilled from the working copy.
            byteBox(box, kSusiError, [this, f, k](int value) {
                const int cv = features::susiCV(f, features::susiRange(m_ed.m_s.EditItem.SusiCV(0)), k);
                if (!features::setSusiValue(m_ed.m_s, cv, quint8(value)))
                    return false;
                fillSusi();
                return true;
            });
        }
        v->addWidget(frame);
    }
    v->addStretch();
    // Defaults are set before the idToggled connections, so no handler runs for them.
    m_optSURange->button(0)->setChecked(true);
    m_optSUSelect->button(0)->setChecked(true);
    connect(m_optSURange, &QButtonGroup::idToggled, this, [this](int i, bool on) {
        if (on)
            susiRangeClicked(i);
    });
    connect(m_optSUSelect, &QButtonGroup::idToggled, this, [this](int i, bool on) {
        if (on)
            susiSelectClicked(i);
    });
    return page;
}

// Sound (id 0) gives list 2; Function, Features or no selection gives 3.
int FeaturePages::susiDescList() const { return m_optSUSelect->checkedId() == 0 ? 2 : 3; }

// The range is read from SusiCV(0). When the Range buttons disagree, the matching button is
// checked with the group's signals blocked, so susiRangeClicked does not run, and selectSusiRange
// applies that range. The value boxes are filled with their signals blocked, and only the frame
// picked by Select stays visible.
void FeaturePages::fillSusi()
{
    const clsItem &e = m_ed.m_s.EditItem;
    const int r = features::susiRange(e.SusiCV(0));
    if (m_optSURange->checkedId() != r) {
        const QSignalBlocker b(m_optSURange);
        m_optSURange->button(r)->setChecked(true);
        features::selectSusiRange(m_ed.m_s, r);
    }
    for (int i = 0; i < 2; ++i)
        m_txtSUSIdent[size_t(i)]->setText(d3(features::susiValue(e, features::susiCV(3 + i, r, 0))));
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 16; ++k) {
            QLineEdit *box = m_susiBoxes[size_t(f)][size_t(k)];
            const QSignalBlocker b(box);
            box->setText(d3(features::susiValue(e, features::susiCV(f, r, k))));
        }
    const int shown = m_optSUSelect->checkedId();
    for (int f = 0; f < 3; ++f)
        m_fraSUOutVal[size_t(f)]->setVisible(f == shown);
}

// The range is stored in the working copy before fillSusi, so fillSusi reads the new range from
// SusiCV(0) and leaves the Range buttons as they are; the grid is then redrawn.
void FeaturePages::susiRangeClicked(int index)
{
    features::selectSusiRange(m_ed.m_s, index);
    fillSusi();
    m_ed.showGrid();
}

void FeaturePages::susiSelectClicked(int index)
{
    // fillSusi reads the selection from checkedId, so index is not needed.
    Q_UNUSED(index);
    fillSusi();
    // The description list follows the selection only while the SUSI grid is the current one.
    if (m_ed.m_currGrid == CvGrids::SusiGrid)
        m_ed.m_currDescList = susiDescList();
}
