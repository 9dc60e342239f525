/*
 * Runs the Program dialog, which sets the options of a ProgramRun and drives it over the
 * programming track. openDialog loads the saved options, Confirm reads them into the run and
 * starts it, and the run's signals move the editor's grid and the CV label as it goes. When the
 * run ends, Confirm becomes Continue, Next CV or is disabled, and Cancel becomes Finish; closing
 * clears the done marks, may mark the item programmed, saves the options and frees the track. The
 * accessory path pauses the track's polls, presets fixed options in presetAccessory, and resumes
 * the polls in closeDialog. While the dialog exists, the editor asks it, through cellFailed, which
 * cells failed.
 */
#include "cveditor/frmProgramCVs.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "cveditor/AccessoryScope.h"
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/CvGrids.h"
#include "cveditor/frmConfigVars.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "platform/Announcer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Buttons get ids 0, 1, 2 and so on in caption order, and object names made of optName and that
// id. The group is owned by the box and handed back through group.
QGroupBox *optionFrame(const QString &caption, const char *name, QButtonGroup *&group,
                       std::initializer_list<const char *> captions, const char *optName, QWidget *parent)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    // Named by its own caption, not by the frame around it.
    box->setAccessibleName(caption);
    auto *lay = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    int i = 0;
    for (const char *c : captions) {
        auto *b = new QRadioButton(QLatin1String(c), box);
        b->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(optName)).arg(i));
        group->addButton(b, i++);
        lay->addWidget(b);
    }
    return box;
}

} // namespace

frmProgramCVs::frmProgramCVs(frmConfigVars &editor, CvEditorHost &host, ProgTrack &track)
    : QDialog(&editor), m_editor(editor), m_host(host), m_track(track),
      m_run(std::make_unique<ProgramRun>(editor.editSession(), track, track.scheduler()))
{
    setObjectName(QStringLiteral("fraTabCVs8"));
    setWindowTitle(QStringLiteral("Program Configuration Variables"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::CvProgram);
    // Window modal: the editor cannot be used while the dialog is open.
    setWindowModality(Qt::WindowModal);

    auto *top = new QVBoxLayout(this);
    m_chkProgMain = new QCheckBox(QStringLiteral("Program on  Main Track"), this);
    m_chkProgMain->setObjectName(QStringLiteral("chkProgMain"));
    top->addWidget(m_chkProgMain);

    auto *frames = new QHBoxLayout;
    m_fraProgMode = optionFrame(QStringLiteral("Mode"), "fraProgMode", m_optPrMode,
                                {"Paged", "Direct", "Register", "Address"}, "optPrMode", this);
    m_fraProgRange = optionFrame(QStringLiteral("CV Range"), "fraProgRange", m_optPrRange,
                                 {"Current View", "All CV Blocks"}, "optPrRange", this);
    m_fraPrCVScope = optionFrame(QStringLiteral("CV Scope"), "fraPrCVScope", m_optProgCV,
                                 {"All CVs", "Selected", "Changed"}, "optProgCV", this);
    m_fraPrAcScope = optionFrame(QStringLiteral("Access'y Scope"), "fraPrAcScope", m_optPrAccsy,
                                 {"Output Address", "NCE Addn'l CVs"}, "optPrAccsy", this);
    m_fraPrAcScope->hide();
    frames->addWidget(m_fraPrAcScope);
    frames->addWidget(m_fraProgMode);
    frames->addWidget(m_fraProgRange);
    frames->addWidget(m_fraPrCVScope);
    top->addLayout(frames);

    auto *status = new QHBoxLayout;
    m_imgProg = new QLabel(this);
    m_imgProg->setObjectName(QStringLiteral("imgProgram"));
    m_imgProgWait = new QProgressBar(this);
    m_imgProgWait->setObjectName(QStringLiteral("imgProgWait"));
    m_imgProgWait->setAccessibleName(QStringLiteral("Programming Progress"));
    // A 0 to 0 range makes the bar a busy indicator with no percentage.
    m_imgProgWait->setRange(0, 0);
    m_imgProgWait->setTextVisible(false);
    m_lblProgCV = new QLabel(this);
    m_lblProgCV->setObjectName(QStringLiteral("lblProgCV"));
    status->addWidget(m_imgProg);
    status->addWidget(m_imgProgWait, 1);
    status->addWidget(m_lblProgCV);
    top->addLayout(status);
    m_lblProgResult = new QLabel(this);
    m_lblProgResult->setObjectName(QStringLiteral("lblProgResult"));
    top->addWidget(m_lblProgResult);

    auto *buttons = new QHBoxLayout;
    m_cmdProgConf = new QPushButton(QStringLiteral("Confirm"), this);
    m_cmdProgConf->setObjectName(QStringLiteral("cmdProgConf"));
    m_cmdProgQuit = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdProgQuit->setObjectName(QStringLiteral("cmdProgQuit"));
    // Neither button is auto-default, so Enter in the dialog presses neither of them.
    m_cmdProgConf->setAutoDefault(false);
    m_cmdProgQuit->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_cmdProgConf);
    buttons->addWidget(m_cmdProgQuit);
    top->addLayout(buttons);

    connect(m_chkProgMain, &QCheckBox::toggled, this, &frmProgramCVs::mainClicked);
    // A mode counts however it was chosen: a click, the keyboard or an assistive technology.
    connect(m_optPrMode, &QButtonGroup::idToggled, this, [this](int mode, bool on) {
        if (on)
            modeClicked(mode);
    });
    connect(m_optPrAccsy, &QButtonGroup::idToggled, this, [this](int scope, bool on) {
        if (on)
            accessoryScopeClicked(scope);
    });
    connect(m_cmdProgConf, &QPushButton::clicked, this, &frmProgramCVs::cmdProgConf_Click);
    connect(m_cmdProgQuit, &QPushButton::clicked, this, &frmProgramCVs::cmdProgQuit_Click);

    m_run->setIndexPages(&m_selector, &CvCatalogue::shared());
    m_run->ask = [this](const QString &text, Msg::Style style, const QString &title) {
        return m_editor.ask(text, style, title);
    };
    connect(m_run.get(), &ProgramRun::viewMoved, this, [this](int grid) { m_editor.showRunGrid(grid); });
    connect(m_run.get(), &ProgramRun::cellsChanged, this, [this] { m_editor.showRunGrid(m_run->currentGrid()); });
    connect(m_run.get(), &ProgramRun::stepped, this,
            [this] { m_lblProgCV->setText(QStringLiteral("CV %1").arg(m_run->cursor(), 4, 10, QLatin1Char('0'))); });
    connect(m_run.get(), &ProgramRun::ended, this, &frmProgramCVs::runEnded);
    // The editor's failed-cell hook points into this dialog's run; the destructor clears it, so
    // the editor never calls into a destroyed dialog.
    m_editor.cellFailed = [this](int grid, int k) { return m_run->failedCells().count({grid, k}) != 0; };
}

frmProgramCVs::~frmProgramCVs() { m_editor.cellFailed = nullptr; }

bool frmProgramCVs::mainOnlySystem() const { return m_track.connection().mainTrackOnly(); }

void frmProgramCVs::applyOptions(const ProgramOptions &o)
{
    // The mode is stored, not checked here; mainClicked then checks its button, or clears all of
    // them for the main track.
    m_mode = o.mode;
    m_optPrRange->button(o.range)->setChecked(true);
    m_optProgCV->button(o.scope)->setChecked(true);
    const QSignalBlocker block(m_chkProgMain);
    // A main-track-only system always forces and locks the main track option. The box is blocked,
    // so mainClicked is called once, explicitly.
    m_chkProgMain->setChecked(o.main || mainOnlySystem());
    m_chkProgMain->setEnabled(!mainOnlySystem());
    mainClicked(m_chkProgMain->isChecked());
}

ProgramOptions frmProgramCVs::readOptions() const
{
    ProgramOptions o;
    o.main = m_chkProgMain->isChecked();
    o.mode = m_mode;
    // checkedId is -1 when no button is checked, which is stored as 0.
    o.range = std::max(0, m_optPrRange->checkedId());
    o.scope = std::max(0, m_optProgCV->checkedId());
    o.accScope = m_run->options.accScope;
    return o;
}

void frmProgramCVs::mainClicked(bool checked)
{
    // The mode keeps its value while the main track clears the buttons, so that unchecking restores it.
    m_fraProgMode->setEnabled(!checked && !mainOnlySystem());
    // An exclusive group cannot have all its buttons unchecked, so exclusivity is lifted while
    // they are cleared.
    m_optPrMode->setExclusive(false);
    for (QAbstractButton *b : m_optPrMode->buttons())
        b->setChecked(false);
    m_optPrMode->setExclusive(true);
    if (!checked)
        m_optPrMode->button(m_mode)->setChecked(true);
    // -1 keeps m_mode unchanged and counts as no Address mode.
    modeClicked(checked ? -1 : m_mode);
}

void frmProgramCVs::modeClicked(int mode)
{
    if (mode >= 0)
        m_mode = mode;
    // Address mode disables Selected and Changed; Changed also needs changed CVs in the session.
    // With Address and Changed chosen, the scope falls back to All CVs.
    const bool address = mode == int(ProgMode::Address);
    // Judged by the rule, not by isEnabled(): the scope frame may still be disabled by the run before.
    const bool changedAllowed = !address && m_editor.session().bCVsChanged;
    m_optProgCV->button(1)->setEnabled(!address);
    m_optProgCV->button(2)->setEnabled(changedAllowed);
    if (address || (!changedAllowed && m_optProgCV->checkedId() == 2))
        m_optProgCV->button(0)->setChecked(true);
}

bool frmProgramCVs::openDialog()
{
    // Programming is refused while any Operate panel is open.
    if (m_host.operatePanelsOpen()) {
        m_editor.ask(
            QStringLiteral("Cannot Program Item CVs while any    \r\nOperate Controllers are active      \r\n\r\n"
                           "Close all Operate windows before    \r\nstarting Program operations    "),
            Msg::Exclamation, QStringLiteral("Operate Controllers Active"));
        return false;
    }
    ProgramOptions o;
    // Without settings, the default options are used.
    if (Settings *s = m_host.settings())
        o = ProgramOptions::load(*s);
    m_run->options = o;
    // What an accessory's opening locked is free again.
    m_fraPrAcScope->hide();
    m_fraProgRange->show();
    // The button groups are enabled again here, since the accessory path disabled them all.
    for (QButtonGroup *g : {m_optPrMode, m_optPrRange, m_optProgCV})
        for (QAbstractButton *b : g->buttons())
            b->setEnabled(true);
    applyOptions(o);
    m_run->resetDialog();
    m_selector.forgetPage();
    m_editor.showRunGrid(m_editor.CurrGrid());
    showReady();
    show();
    raise();
    // Focus on Cancel means that a stray Enter or Space does not start a run.
    m_cmdProgQuit->setFocus();
    return true;
}

void frmProgramCVs::showReady()
{
    m_imgProg->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(24, 24));
    m_lblProgCV->clear();
    // The result text is set in advance but stays hidden until a run ends.
    m_lblProgResult->hide();
    m_lblProgResult->setText(QStringLiteral("Cancelled Program of Selected CVs"));
    m_cmdProgConf->setText(QStringLiteral("Confirm"));
    m_cmdProgQuit->setText(QStringLiteral("Cancel"));
    m_cmdProgConf->setEnabled(true);
    m_cmdProgQuit->setEnabled(true);
    setRunning(false);
}

void frmProgramCVs::setRunning(bool running)
{
    m_chkProgMain->setEnabled(!running && !mainOnlySystem());
    // The mode frame is usable only when not running, not on the main track, and not on a
    // main-track-only system.
    m_fraProgMode->setEnabled(!running && !m_chkProgMain->isChecked() && !mainOnlySystem());
    m_fraProgRange->setEnabled(!running);
    m_fraPrCVScope->setEnabled(!running);
    m_imgProgWait->setVisible(running);
    m_imgProg->setVisible(!running);
}

void frmProgramCVs::cmdProgConf_Click()
{
    const QString caption = m_cmdProgConf->text();
    // The action is chosen from the button's caption, which runEnded and showReady set.
    const ProgramRun::Start how = caption == QLatin1String("Continue")  ? ProgramRun::Start::Continue
                                  : caption == QLatin1String("Next CV") ? ProgramRun::Start::NextCV
                                                                        : ProgramRun::Start::Confirm;
    m_lblProgResult->hide();
    // Continue resumes with the interrupted run's own options and grid; the other actions take the
    // dialog's options and the editor's current grid afresh.
    if (how != ProgramRun::Start::Continue) {
        m_run->options = readOptions();
        m_run->setCurrentGrid(m_editor.CurrGrid());
    }
    m_cmdProgConf->setEnabled(false);
    m_cmdProgQuit->setText(QStringLiteral("Cancel"));
    setRunning(true);
    m_run->confirm(how);
}

void frmProgramCVs::runEnded(ProgramRun::Outcome o)
{
    setRunning(false);
    // After any run, every option stays locked until the dialog is opened again.
    m_chkProgMain->setEnabled(false);
    m_fraProgMode->setEnabled(false);
    m_fraProgRange->setEnabled(false);
    m_fraPrCVScope->setEnabled(false);
    const bool good = o == ProgramRun::Outcome::Completed;
    m_imgProg->setPixmap(
        style()->standardIcon(good ? QStyle::SP_DialogApplyButton : QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    m_lblProgResult->setText(m_run->resultText());
    m_lblProgResult->show();
    Announcer::say(m_lblProgResult, m_lblProgResult->text());
    // A failed or cancelled run can be resumed from where it stopped.
    const bool resumable = o == ProgramRun::Outcome::Failed || o == ProgramRun::Outcome::Cancelled;
    if (resumable) {
        m_cmdProgConf->setText(QStringLiteral("Continue"));
        m_cmdProgConf->setEnabled(true);
    } else if (good && m_run->lightItProg && m_run->options.accScope == 1) {
        m_cmdProgConf->setText(QStringLiteral("Next CV"));
        m_cmdProgConf->setEnabled(true);
    } else {
        m_cmdProgConf->setEnabled(false);
    }
    m_cmdProgQuit->setText(QStringLiteral("Finish"));
    m_cmdProgQuit->setEnabled(true);
    m_editor.showRunGrid(m_run->currentGrid());
}

void frmProgramCVs::cmdProgQuit_Click()
{
    // Cancel during a run only stops the run; the dialog stays open to show its result.
    if (m_run->active()) {
        m_run->cancel();
        return;
    }
    closeDialog();
}

void frmProgramCVs::reject()
{
    // Escape or the close box: a running run is cancelled first; the dialog closes once it has ended.
    cmdProgQuit_Click();
}

void frmProgramCVs::openForAccessory()
{
    HelpKeyFilter::setHelpContext(this, HelpTopic::CvProgramAccessory);
    m_run->progAccsy = true;
    // The callback may run after the dialog is gone; the guarded pointer makes it do nothing then.
    QPointer<frmProgramCVs> self(this);
    // The accessory's options are preset only once the link's polls are paused; closeDialog
    // resumes them.
    m_track.link().pausePolls([self] {
        if (self)
            self->presetAccessory();
    });
}

void frmProgramCVs::presetAccessory()
{
    CvEditSession &s = m_editor.editSession();
    const bool light = s.EditItem.isLightIt();
    m_run->lightItProg = light;
    // The decoder-address cells are selected for the run (a changed cell stays marked changed).
    const std::pair<int, int> cells[2] = {light ? std::pair{1, 15} : std::pair{0, 1},
                                          light ? std::pair{1, 16} : std::pair{0, 9}};
    for (const auto &[grid, k] : cells)
        s.grids.select(grid, k);
    {
        // The signal is blocked so that the scope is applied once, by the explicit call below.
        const QSignalBlocker block(m_optPrAccsy);
        m_optPrAccsy->button(0)->setChecked(true);
    }
    accessoryScopeClicked(0);
    m_editor.ask(light ? QStringLiteral(" If the Address of the Light-It is to be changed   \r\n"
                                        " then press the Program button on the Light-It        \r\n"
                                        " before pressing Confirm to start the operation       \r\n\r\n"
                                        " Otherwise, select 'Lighting CVs' as the CV Range,    \r\n"
                                        " select those CVs to program (or leave all as         \r\n"
                                        " pre-selected), then press the Program button on      \r\n"
                                        " the Light-It before clicking Confirm                 \r\n\r\n"
                                        " The Light-It Program button must be pressed before   \r\n"
                                        " clicking Next CV to program each additional CV       ")
                       : QStringLiteral(" Ensure that this Accessory has been configured  \r\n"
                                        " for programming in accordance with the relevant   \r\n"
                                        " Manufacturer's instructions before proceeding  "),
                 Msg::Exclamation,
                 light ? QStringLiteral("Check Light-It in Program Mode")
                       : QStringLiteral("Check Accessory in Program Mode"));

    // The run is given fixed options: main track, range 0 (Current View), scope 1 (Selected).
    m_run->options.main = true;
    m_run->options.range = 0;
    m_run->options.scope = 1;
    // The second scope button is captioned for the kind of accessory.
    m_optPrAccsy->button(1)->setText(light ? QStringLiteral("Lighting CVs") : QStringLiteral("NCE Addn'l CVs"));
    m_optPrAccsy->button(1)->setEnabled(true);
    m_fraPrAcScope->show();
    m_fraPrAcScope->setEnabled(true);
    m_optPrRange->button(0)->setChecked(true);
    m_optProgCV->button(1)->setChecked(true);
    {
        const QSignalBlocker block(m_chkProgMain);
        m_chkProgMain->setChecked(true);
    }
    // No mode button stays checked, since an accessory is programmed with no mode.
    m_optPrMode->setExclusive(false);
    for (QAbstractButton *b : m_optPrMode->buttons())
        b->setChecked(false);
    m_optPrMode->setExclusive(true);
    m_run->resetDialog();
    m_selector.forgetPage();
    showReady();
    // The options are fixed for the accessory: main track, selected CVs of the view, no mode.
    m_chkProgMain->setEnabled(false);
    m_fraProgMode->setEnabled(false);
    m_fraProgRange->setEnabled(false);
    m_fraProgRange->hide();
    m_fraPrCVScope->setEnabled(false);
    for (QButtonGroup *g : {m_optPrMode, m_optPrRange, m_optProgCV})
        for (QAbstractButton *b : g->buttons())
            b->setEnabled(false);
    m_editor.showRunGrid(m_editor.CurrGrid());
    show();
    raise();
    m_cmdProgQuit->setFocus();
}

void frmProgramCVs::accessoryScopeClicked(int scope)
{
    CvEditSession &s = m_editor.editSession();
    m_run->options.accScope = scope;
    // accessoryscope::apply may ask a yes or no question, through the editor's message box.
    accessoryscope::apply(s.grids, s.EditItem, scope, [this](const QString &text) {
        return m_editor.ask(text, Msg::YesNo | Msg::Question, QStringLiteral("Select Program Scope")) == Msg::Yes;
    });
    m_editor.showRunGrid(m_editor.CurrGrid());
}

void frmProgramCVs::closeDialog()
{
    CvEditSession &s = m_editor.editSession();
    // With 2 index pages, grids 0 to 7 are cleaned, capped at the last grid.
    const int lastGrid = std::min(CvGrids::GridCount - 1, 2 * s.EditItem.IndexPages() + 3);
    for (int g = 0; g <= lastGrid; ++g)
        for (int k = 1; k <= 128; ++k)
            if (s.grids.colour(g, k) == CvGrids::Done)
                s.grids.setColour(g, k, CvGrids::Normal);
    const CvGrids::Flags marks = s.grids.summary(lastGrid);
    // The item counts as programmed only when the station confirmed what was written and no CV is left marked.
    if (m_run->programmedCount() > 0 && !marks.changed && !marks.selected) {
        s.EditItem.setFlagAt(3, u'_');
        // The flag at position 3 is set on the item, and the host is told which item was
        // programmed.
        m_host.itemProgrammed(s.ItemIndex);
    }
    m_run->resetDialog();
    m_selector.forgetPage();
    // The accessory's fixed options are not the user's choice: they are not kept.
    if (Settings *st = m_host.settings(); st && !m_run->progAccsy)
        readOptions().save(*st);
    // The track is released before the dialog hides.
    m_track.setProgActive(false);
    hide();
    if (m_run->progAccsy) {
        // This pairs with the pause in openForAccessory.
        m_track.link().resumePolls();
        if (!m_run->lightItProg)
            m_editor.ask(QStringLiteral(" Ensure that this Accessory is returned to operational    \r\n"
                                        " mode, following programming, in accordance with the      \r\n"
                                        " relevant Manufacturer's instructions before proceeding   "),
                         Msg::Exclamation, QStringLiteral("Check Accessory in Operational Mode"));
        // The accessory flags are reset here, since openDialog does not reset them.
        m_run->progAccsy = false;
        m_run->lightItProg = false;
    }
    m_editor.repaintAfterRun();
}

QString frmProgramCVs::resultText() const { return m_lblProgResult->text(); }
bool frmProgramCVs::resultShown() const { return !m_lblProgResult->isHidden(); }
