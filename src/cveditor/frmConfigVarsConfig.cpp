// The Config page: CV 29, CV 27 and CV 28 by their bits, the power source of CV 12, the EMF cut-out CV 10,
// the packet time-out CV 11 and the PWM period CV 9, in four parameter frames chosen one at a time.

#include "cveditor/frmConfigVars.h"

#include "cveditor/CvConfigPage.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/frmConfigVarsUi.h"
#include "platform/EntryGuard.h"
#include "platform/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace cvui;
namespace cfg = CvConfigPage;

namespace {

// Object-name prefixes for the check boxes of the three bit groups, in group order. A box is named
// by its prefix plus its index, so the third box of group 1 is "chkAutoStop2".
const char *const kBoxNames[] = {"chkCfgBas", "chkAutoStop", "chkCfgBiDC"};

} // namespace

// A column of four selector options drives a stacked widget. Its pages are the three bit-box
// frames and then the power-source frame, added in that order, so selector id i shows stack page
// i. The three number fields sit under both.
QWidget *frmConfigVars::buildConfigPage()
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    auto *sel = new QGroupBox(QStringLiteral("Parameters     >>>   "), page);
    auto *sl = new QVBoxLayout(sel);
    m_optCfgSel = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(cfg::kFrames[i]), sel);
        o->setObjectName(QStringLiteral("optCfgSel%1").arg(i));
        m_optCfgSel->addButton(o, i);
        sl->addWidget(o);
    }
    // The idToggled handler is connected further down, so this check emits nothing that is
    // handled. The stack starts on its first added page anyway.
    m_optCfgSel->button(0)->setChecked(true);
    auto *row = new QHBoxLayout;
    row->addWidget(sel);

    m_cfgFrames = new QStackedWidget(page);
    m_cfgFrames->setObjectName(QStringLiteral("fraCfgPars"));
    // Only groups 0 to 2 are frames of bit boxes; name 3 of cfg::kFrames is used by the selector
    // alone, and the power frame is built separately below.
    for (int g = 0; g < 3; ++g) {
        const auto group = cfg::Group(g);
        auto *frame = new QGroupBox(QString::fromLatin1(cfg::kFrames[g]), m_cfgFrames);
        auto *fl = new QVBoxLayout(frame);
        for (int i = 0; i < cfg::boxCount(group); ++i) {
            auto *c = new QCheckBox(QString::fromLatin1(cfg::box(group, i).caption), frame);
            c->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(kBoxNames[g])).arg(i));
            // Only a mouse click changes a CV through these boxes, never a key.
            c->setFocusPolicy(Qt::NoFocus);
            c->setProperty("cvBit", true);
            c->installEventFilter(this);
            // Boxes are appended in index order, so paintConfigPage finds box i of group g at
            // m_cfgBoxes[g][i].
            m_cfgBoxes[size_t(g)].push_back(c);
            fl->addWidget(c);
            // toggled fires on any change of state, so paintConfigPage blocks each box's signals
            // while setting it; otherwise painting would flip the CV bit again.
            connect(c, &QCheckBox::toggled, this, [this, g, i] { configBoxClicked(g, i); });
        }
        fl->addStretch();
        m_cfgFrames->addWidget(frame);
    }
    auto *power = new QGroupBox(QStringLiteral("Power Source"), m_cfgFrames);
    auto *pl = new QVBoxLayout(power);
    m_optCfgPwr = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(cfg::kPowerSources[i]), power);
        o->setObjectName(QStringLiteral("optCfgPwr%1").arg(i));
        o->setFocusPolicy(Qt::NoFocus);
        o->setProperty("cvBit", true);
        o->installEventFilter(this);
        m_optCfgPwr->addButton(o, i);
        pl->addWidget(o);
    }
    pl->addStretch();
    m_cfgFrames->addWidget(power);
    row->addWidget(m_cfgFrames, 1);
    v->addLayout(row);
    // idToggled fires once for the option turning off and once for the one turning on; only the
    // second switches the stack.
    connect(m_optCfgSel, &QButtonGroup::idToggled, this, [this](int i, bool on) {
        if (on)
            m_cfgFrames->setCurrentIndex(i);
    });
    // The source is written to the item and the page repainted; the repaint blocks this group's
    // signals, so setting the option there does not come back here.
    connect(m_optCfgPwr, &QButtonGroup::idToggled, this, [this](int i, bool on) {
        if (!on)
            return;
        cfg::setPowerSource(m_s, i);
        DisplayItemCfig();
    });

    auto *form = new QFormLayout;
    m_txtEMF = numberField(3, page);
    m_txtEMF->setObjectName(QStringLiteral("txtEMF"));
    m_txtPktTO = numberField(3, page);
    m_txtPktTO->setObjectName(QStringLiteral("txtPktTO"));
    m_txtPWM = numberField(5, page);
    m_txtPWM->setObjectName(QStringLiteral("txtPWM"));
    form->addRow(QStringLiteral("EMF F'Bk Cutout"), m_txtEMF);
    form->addRow(QStringLiteral("Packet Time-Out"), m_txtPktTO);
    auto *pwm = new QHBoxLayout;
    pwm->addWidget(m_txtPWM);
    pwm->addWidget(new QLabel(QStringLiteral("usec"), page));
    pwm->addStretch();
    // A row whose field is a layout gets no buddy from the form: the label names the box itself.
    auto *pwmLabel = new QLabel(QStringLiteral("PWM Period"), page);
    pwmLabel->setBuddy(m_txtPWM);
    form->addRow(pwmLabel, pwm);
    v->addLayout(form);
    v->addStretch();
    // EMF goes to CV 10, packet time-out to CV 11 and the PWM period to CV 9, the last as the code
    // cfg::pwmCode makes from the microseconds. Only the upper limit is tested by configField.
    configField(m_txtEMF, 3, 128, QStringLiteral("EMF Feedback Cutout values must be between 001 and 128"),
                [this](int n) { m_s.setMainCV(10, quint8(n)); });
    configField(m_txtPktTO, 3, 255, QStringLiteral("Packet Timeout values must be between 000 and 255"),
                [this](int n) { m_s.setMainCV(11, quint8(n)); });
    configField(m_txtPWM, 5, 32640, QStringLiteral("PWM Period values must be between\r\n131 and 32640 microseconds"),
                [this](int n) { m_s.setMainCV(9, cfg::pwmCode(n)); });
    return page;
}

// Each field gets an EntryGuard that reports through entryError, plus two handlers that share the
// guard, the limit and the message.
void frmConfigVars::configField(QLineEdit *field, int digits, int limit, const QString &error,
                                const std::function<void(int)> &store)
{
    auto *guard = new EntryGuard(field, [this](const QString &text, const QString &title) { entryError(text, title); });
    // While typing: the last `digits` characters are kept and a value above the limit is refused at once.
    connect(field, &QLineEdit::textEdited, this, [field, digits, limit, error, guard](const QString &text) {
        if (text.isEmpty())
            return;
        // With digits 3, typing "1234" leaves "234". Signals are blocked so that the shortening
        // triggers no handler, and the guard is handed the shortened text.
        if (text.size() > digits) {
            const QSignalBlocker b(field);
            field->setText(text.right(digits));
            guard->keepTyped(field->text());
        }
        // With the EMF limit 128, typing "129" is refused at once and the box set to "000".
        if (field->text().toInt() > limit)
            guard->refuse(error, QStringLiteral("000"));
    });
    // Leaving checks and stores only what the user typed: a value the page showed is never refused.
    connect(field, &QLineEdit::editingFinished, this, [this, field, limit, store, error, guard] {
        if (!guard->typed())
            return;
        bool ok = true;
        // An empty box counts as 0 and is stored as such. Text that does not parse as a number is
        // refused like a value over the limit.
        const int n = field->text().isEmpty() ? 0 : field->text().toInt(&ok);
        if (!ok || n > limit) {
            guard->refuse(error, QStringLiteral("000"));
            return;
        }
        store(n);
        // The item is redrawn after the store, so the box then shows the value read back from the
        // CV.
        DisplayItemCfig();
    });
}

void frmConfigVars::configBoxClicked(int group, int box)
{
    // The click has already changed the box. The bit is flipped in the item and the repaint sets
    // every box from the CVs again.
    cfg::toggle(m_s, cfg::Group(group), box);
    DisplayItemCfig();
}

// MainCV here takes a zero-based index, so CV n is read as MainCV(n - 1): CV 10 is MainCV(9), CV 9
// is MainCV(8) and CV 12 is MainCV(11).
void frmConfigVars::paintConfigPage()
{
    const clsItem &e = m_s.EditItem;
    for (int g = 0; g < 3; ++g) {
        const auto group = cfg::Group(g);
        for (int i = 0; i < cfg::boxCount(group); ++i) {
            const cfg::BitBox &b = cfg::box(group, i);
            QCheckBox *box = m_cfgBoxes[size_t(g)][size_t(i)];
            const QSignalBlocker quiet(box);
            // For a box on CV 29 bit 5 this tests MainCV(28) & 32.
            box->setChecked(e.MainCV(b.cv - 1) & (1 << b.bit));
        }
    }
    m_txtEMF->setText(d3(e.MainCV(9)));
    m_txtPktTO->setText(d3(e.MainCV(10)));
    // The period is padded to at least three digits: 99 shows as "099", 131 stays "131".
    m_txtPWM->setText(QString::number(cfg::pwmPeriod(e.MainCV(8))).rightJustified(3, u'0'));
    const int power = cfg::powerSourceShown(e.MainCV(11));
    const QSignalBlocker quietPower(m_optCfgPwr);
    if (power >= 0) {
        m_optCfgPwr->button(power)->setChecked(true);
    } else {
        // No option stands for this value: none is shown selected.
        m_optCfgPwr->setExclusive(false);
        for (QAbstractButton *b : m_optCfgPwr->buttons())
            b->setChecked(false);
        m_optCfgPwr->setExclusive(true);
    }
    // Selector options 2 and 3 open the bidirectional and power-source frames; cfg decides whether
    // the edited item offers them.
    m_optCfgSel->button(2)->setEnabled(cfg::biDiOffered(m_s));
    m_optCfgSel->button(3)->setEnabled(cfg::powerSourceOffered(m_s));
}
