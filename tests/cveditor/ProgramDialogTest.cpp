// The Program dialog's options as a user meets them: the settings loaded and saved, Address mode forcing All
// CVs, the main track clearing the mode and giving it back, the main-line-only systems, the refusal while
// operate panels are open, and a refused Confirm leaving only Finish.
#include "TestMain.h"
#include "EditorHostFake.h"
#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/CvGrids.h"
#include "cveditor/ProgTrack.h"
#include "cveditor/frmConfigVars.h"
#include "cveditor/frmProgramCVs.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"

#include "../link/LinkFakes.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProgramDialogIdleLink : ProgTrackLink {
    Connection conn{false, false, 0, 0, nce::SystemKind::None};
    Connection connection() const override { return conn; }
    void send(const QByteArray &, std::function<void(quint32)> taken) override { taken(0); }
    void setProgVrfyMode(bool) override {}
    void takeLink(std::function<void(bool)> done) override { done(false); }
    void giveBackLink() override {}
    void pausePolls(std::function<void()> ready) override
    {
        ++pauses;
        ready();
    }
    void resumePolls() override { ++resumes; }
    int pauses = 0, resumes = 0;
};

class DialogHost : public EditorHostFake
{
public:
    DialogHost(std::vector<clsItem> &items, ProgTrack &track, Settings &settings)
        : m_items(items), m_track(track), m_settings(settings)
    {
    }
    std::vector<clsItem> &itemList() override { return m_items; }
    ProgTrack *progTrack() override { return &m_track; }
    Settings *settings() override { return &m_settings; }
    bool operatePanelsOpen() const override { return panelsOpen; }

    bool panelsOpen = false;

private:
    std::vector<clsItem> &m_items;
    ProgTrack &m_track;
    Settings &m_settings;
};

template <class T>
T *programDialogChild(QWidget *w, const QString &name)
{
    return w->findChild<T *>(name);
}

struct ProgramDialog : ::testing::Test {
    QTemporaryDir dir;
    Settings settings{dir.filePath(QStringLiteral("t.conf"))};
    ProgramDialogIdleLink link;
    FakeScheduler sched;
    ProgTrack track{link, sched};
    std::vector<clsItem> items;
    std::unique_ptr<DialogHost> host;
    std::unique_ptr<frmConfigVars> editor;

    frmProgramCVs *open()
    {
        clsItem it = clsItem::blankTemplate();
        it.setItemType(clsItem::TypeLoco);
        it.setItemFlags(QStringLiteral("__P__0____"));
        items = {it};
        host = std::make_unique<DialogHost>(items, track, settings);
        editor = std::make_unique<frmConfigVars>(*host, CvCatalogue::shared(),
                                                 *CvEditSession::load(items, QStringLiteral("L1")));
        programDialogChild<QPushButton>(editor.get(), QStringLiteral("cmdProgram"))->click();
        return editor->programDialog();
    }
    // An accessory decoder programmed on main with two outputs; `profile` "_" NCE, "L" Light-It.
    frmConfigVars *openAccessory(QChar profile, bool programmedOnMain = true)
    {
        clsItem it = clsItem::blankTemplate();
        it.setItemType(clsItem::TypeAccessory);
        it.setItemFlags(QStringLiteral("__P__%1____").arg(profile));
        it.setMainCV(0, 5);
        it.setMainCV(8, 0);
        if (programmedOnMain) {
            it.setHiddenCV(112, 1);
            it.setHiddenCV(113, profile == u'L' ? 1 : 2);
            it.setHiddenCV(116, 1);
            it.setHiddenCV(119, profile == u'L' ? 1 : 0);
            it.setHiddenCV(0, 17);
            it.setHiddenCV(1, 18);
        }
        it.setMainCV(142, 3);
        items = {it};
        host = std::make_unique<DialogHost>(items, track, settings);
        editor = std::make_unique<frmConfigVars>(*host, CvCatalogue::shared(),
                                                 *CvEditSession::load(items, QStringLiteral("L1")));
        editor->show();
        return editor.get();
    }
    QRadioButton *opt(frmProgramCVs *d, const char *name, int i)
    {
        return programDialogChild<QRadioButton>(d, QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
    }
};

} // namespace

TEST_F(ProgramDialog, SettingsAndTheRulesOfTheOptions)
{
    settings.SaveSetting(QStringLiteral("Program"), QStringLiteral("Mode"), 1);
    settings.SaveSetting(QStringLiteral("Program"), QStringLiteral("Range"), 1);
    settings.SaveSetting(QStringLiteral("Program"), QStringLiteral("Scope"), 1);
    frmProgramCVs *d = open();
    ASSERT_TRUE(d && d->isVisible());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Program Configuration Variables"));
    EXPECT_TRUE(opt(d, "optPrMode", 1)->isChecked());
    EXPECT_TRUE(opt(d, "optPrRange", 1)->isChecked());
    EXPECT_TRUE(opt(d, "optProgCV", 1)->isChecked());
    EXPECT_FALSE(opt(d, "optProgCV", 2)->isEnabled()) << "nothing changed in the editor";

    // Address mode: All CVs only.
    opt(d, "optPrMode", 3)->click();
    EXPECT_TRUE(opt(d, "optProgCV", 0)->isChecked());
    EXPECT_FALSE(opt(d, "optProgCV", 1)->isEnabled());
    opt(d, "optPrMode", 1)->click();
    EXPECT_TRUE(opt(d, "optProgCV", 1)->isEnabled());

    // The main track clears the mode buttons; unchecking gives Direct back.
    auto *main = programDialogChild<QCheckBox>(d, QStringLiteral("chkProgMain"));
    EXPECT_EQ(main->text(), QStringLiteral("Program on  Main Track"));
    main->setChecked(true);
    EXPECT_FALSE(programDialogChild<QGroupBox>(d, QStringLiteral("fraProgMode"))->isEnabled());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(opt(d, "optPrMode", i)->isChecked()) << i;
    main->setChecked(false);
    EXPECT_TRUE(opt(d, "optPrMode", 1)->isChecked());

    // Not connected: Confirm is refused and only Finish remains; Finish saves the options.
    main->setChecked(true);
    programDialogChild<QPushButton>(d, QStringLiteral("cmdProgConf"))->click();
    EXPECT_EQ(d->resultText(), QStringLiteral("No Connection to NCE System"));
    EXPECT_FALSE(programDialogChild<QPushButton>(d, QStringLiteral("cmdProgConf"))->isEnabled());
    auto *quit = programDialogChild<QPushButton>(d, QStringLiteral("cmdProgQuit"));
    EXPECT_EQ(quit->text(), QStringLiteral("Finish"));
    quit->click();
    EXPECT_TRUE(d->isHidden());
    EXPECT_EQ(settings.GetSetting(QStringLiteral("Program"), QStringLiteral("Main")), QStringLiteral("1"));
    EXPECT_EQ(settings.GetInt(QStringLiteral("Program"), QStringLiteral("Mode"), -1), 1);
    EXPECT_EQ(items[0].flagAt(3), u'P') << "nothing was programmed";
}

TEST_F(ProgramDialog, TheChangedScopeStaysChosenWhenTheDialogOpensAgainAfterARun)
{
    frmProgramCVs *d = open();
    ASSERT_TRUE(d);
    programDialogChild<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();
    ASSERT_TRUE(editor->editSession().setCV(0, 3, 25, false));
    for (int round = 0; round < 2; ++round) {
        programDialogChild<QPushButton>(editor.get(), QStringLiteral("cmdProgram"))->click();
        ASSERT_TRUE(opt(d, "optProgCV", 2)->isEnabled());
        if (round == 0)
            opt(d, "optProgCV", 2)->click();
        EXPECT_TRUE(opt(d, "optProgCV", 2)->isChecked()) << "round " << round << ": not All CVs behind the user's back";
        // A run that ends (here refused: not connected) leaves its frames disabled until the dialog closes.
        programDialogChild<QPushButton>(d, QStringLiteral("cmdProgConf"))->click();
        programDialogChild<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();
        ASSERT_TRUE(d->isHidden());
    }
    EXPECT_EQ(settings.GetInt(QStringLiteral("Program"), QStringLiteral("Scope"), -1), 2);
}

TEST_F(ProgramDialog, OptionsChosenWithoutAMouseClickCount)
{
    // An assistive technology's toggle, as a screen reader user chooses an option: no click.
    auto toggle = [](QAbstractButton *b) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
        ASSERT_TRUE(a && a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        ASSERT_TRUE(b->isChecked());
    };
    frmProgramCVs *d = open();
    ASSERT_TRUE(d);
    toggle(opt(d, "optPrMode", 2));
    programDialogChild<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();
    EXPECT_EQ(settings.GetInt(QStringLiteral("Program"), QStringLiteral("Mode"), -1), 2);

    editor->cmdVerify_Click();
    auto vrfy = [this](const char *name, int i) {
        return programDialogChild<QRadioButton>(editor.get(), QStringLiteral("%1%2").arg(QLatin1String(name)).arg(i));
    };
    toggle(vrfy("optVrfyCV", 1));
    toggle(vrfy("optVfRange", 1));
    toggle(vrfy("optVfMode", 3));
    EXPECT_TRUE(vrfy("optVrfyCV", 0)->isChecked()) << "Address mode reads all CVs of its block";
    EXPECT_FALSE(vrfy("optVrfyCV", 1)->isEnabled());
    toggle(vrfy("optVfMode", 1));
    toggle(vrfy("optVrfyCV", 1));
    programDialogChild<QPushButton>(editor.get(), QStringLiteral("cmdVrfyQuit"))->click();
    EXPECT_EQ(settings.GetInt(QStringLiteral("Verify"), QStringLiteral("Scope"), -1), 1);
    EXPECT_EQ(settings.GetInt(QStringLiteral("Verify"), QStringLiteral("Range"), -1), 1);
    EXPECT_EQ(settings.GetInt(QStringLiteral("Verify"), QStringLiteral("Mode"), -1), 1);
}

TEST_F(ProgramDialog, MainLineOnlySystemsAndOpenPanels)
{
    link.conn = {true, true, 7, 1, nce::SystemKind::SB5}; // behind a version 7 interface
    frmProgramCVs *d = open();
    ASSERT_TRUE(d);
    auto *main = programDialogChild<QCheckBox>(d, QStringLiteral("chkProgMain"));
    EXPECT_TRUE(main->isChecked());
    EXPECT_FALSE(main->isEnabled());
    EXPECT_FALSE(programDialogChild<QGroupBox>(d, QStringLiteral("fraProgMode"))->isEnabled());
    programDialogChild<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();

    host->panelsOpen = true;
    host->messages.answer(Msg::OK);
    EXPECT_FALSE(d->openDialog());
    EXPECT_EQ(host->messages.titles().last(), QStringLiteral("Operate Controllers Active"));
    EXPECT_TRUE(d->isHidden());
}

TEST_F(ProgramDialog, ProgramAccessoryOpensTheDialogPresetForTheDecoderOnTheMainTrack)
{
    settings.SaveSetting(QStringLiteral("Program"), QStringLiteral("Range"), 1);
    settings.SaveSetting(QStringLiteral("Program"), QStringLiteral("Scope"), 0);
    settings.SaveSetting(QStringLiteral("Program"), QStringLiteral("Mode"), 1);
    frmConfigVars *e = openAccessory(u'_');
    CvEditSession &s = e->editSession();
    ASSERT_TRUE(s.setCV(0, 1, 9, false)); // CV1 changed, CV9 as loaded
    auto *button = programDialogChild<QPushButton>(e, QStringLiteral("cmdProgAccsy"));
    ASSERT_TRUE(button->isEnabled());
    host->messages.answer(Msg::OK);
    button->click();
    frmProgramCVs *d = e->programDialog();
    ASSERT_TRUE(d && d->isVisible());
    EXPECT_EQ(link.pauses, 1);
    EXPECT_EQ(host->messages.titles(), QStringList{QStringLiteral("Check Accessory in Program Mode")});
    EXPECT_EQ(s.grids.colour(0, 1), quint32(CvGrids::ChangedSelected));
    EXPECT_EQ(s.grids.colour(0, 9), quint32(CvGrids::Selected));

    auto *main = programDialogChild<QCheckBox>(d, QStringLiteral("chkProgMain"));
    EXPECT_TRUE(main->isChecked());
    EXPECT_FALSE(main->isEnabled());
    EXPECT_TRUE(programDialogChild<QGroupBox>(d, QStringLiteral("fraPrAcScope"))->isVisible());
    EXPECT_TRUE(opt(d, "optPrAccsy", 0)->isChecked());
    EXPECT_TRUE(opt(d, "optPrAccsy", 1)->isEnabled());
    EXPECT_EQ(opt(d, "optPrAccsy", 1)->text(), QStringLiteral("NCE Addn'l CVs"));
    EXPECT_FALSE(programDialogChild<QGroupBox>(d, QStringLiteral("fraProgRange"))->isVisible());
    EXPECT_TRUE(opt(d, "optPrRange", 0)->isChecked());
    EXPECT_TRUE(opt(d, "optProgCV", 1)->isChecked());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(opt(d, "optProgCV", i)->isEnabled()) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(opt(d, "optPrMode", i)->isChecked() || opt(d, "optPrMode", i)->isEnabled()) << i;
    EXPECT_TRUE(programDialogChild<QPushButton>(d, QStringLiteral("cmdProgConf"))->isEnabled());

    // Cancel: the polls come back and the user is reminded to return the decoder to its operational mode.
    host->messages.answer(Msg::OK);
    programDialogChild<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();
    EXPECT_TRUE(d->isHidden());
    EXPECT_EQ(link.resumes, 1);
    EXPECT_EQ(host->messages.titles().last(), QStringLiteral("Check Accessory in Operational Mode"));
    EXPECT_EQ(settings.GetInt(QStringLiteral("Program"), QStringLiteral("Scope"), -1), 0)
        << "the accessory's fixed options are not the user's";

    // Program CVs afterwards opens on the user's own options again.
    programDialogChild<QPushButton>(e, QStringLiteral("cmdProgram"))->click();
    EXPECT_FALSE(programDialogChild<QGroupBox>(d, QStringLiteral("fraPrAcScope"))->isVisible());
    EXPECT_TRUE(programDialogChild<QGroupBox>(d, QStringLiteral("fraProgRange"))->isVisible());
    EXPECT_TRUE(opt(d, "optPrRange", 1)->isChecked());
    EXPECT_TRUE(opt(d, "optPrMode", 1)->isChecked());
    EXPECT_TRUE(opt(d, "optPrMode", 1)->isEnabled());
    programDialogChild<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();
    EXPECT_EQ(link.resumes, 1);
}

TEST_F(ProgramDialog, ProgramAsMarksTheLightItModuleAddress)
{
    frmConfigVars *e = openAccessory(u'L');
    auto *button = programDialogChild<QPushButton>(e, QStringLiteral("cmdProgAccsy"));
    EXPECT_EQ(button->text(), QStringLiteral("Program As"));
    host->messages.answer(Msg::OK);
    button->click();
    frmProgramCVs *d = e->programDialog();
    ASSERT_TRUE(d && d->isVisible());
    const CvEditSession &s = e->session();
    EXPECT_EQ(s.grids.colour(1, 15), quint32(CvGrids::Selected)) << "CV143";
    EXPECT_EQ(s.grids.colour(1, 16), quint32(CvGrids::Selected)) << "CV144";
    EXPECT_EQ(s.grids.colour(0, 1), quint32(CvGrids::Normal));
    EXPECT_EQ(host->messages.titles(), QStringList{QStringLiteral("Check Light-It in Program Mode")});
    EXPECT_EQ(opt(d, "optPrAccsy", 1)->text(), QStringLiteral("Lighting CVs"));
    // "Lighting CVs" chosen by an assistive tool's Toggle, as a click would: the module address is left out.
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(opt(d, "optPrAccsy", 1));
    ASSERT_TRUE(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_TRUE(opt(d, "optPrAccsy", 1)->isChecked());
    EXPECT_NE(s.grids.colour(1, 15), quint32(CvGrids::Selected)) << "CV143";
    EXPECT_EQ(s.grids.colour(1, 14), quint32(CvGrids::Selected)) << "CV142";
    programDialogChild<QPushButton>(d, QStringLiteral("cmdProgQuit"))->click();
    EXPECT_EQ(host->messages.titles().size(), 1) << "no operational-mode reminder for a Light-It";
    EXPECT_EQ(link.resumes, 1);
}

TEST_F(ProgramDialog, TheAccessoryPagesEditTheWorkingCopy)
{
    frmConfigVars *e = openAccessory(u'_', false);
    const CvEditSession &s = e->session();
    auto *tabs = programDialogChild<QTabWidget>(e, QStringLiteral("sstCfigVars"));
    EXPECT_TRUE(tabs->isTabEnabled(1));
    EXPECT_FALSE(tabs->isTabVisible(2));
    EXPECT_FALSE(programDialogChild<QCheckBox>(e, QStringLiteral("chkAccNCE"))->isEnabled());

    programDialogChild<QCheckBox>(e, QStringLiteral("chkAccProg"))->click();
    EXPECT_TRUE(tabs->isTabVisible(2));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Addrs"));
    EXPECT_TRUE(s.EditItem.MainCV(28) & 0x40);
    auto *nceBox = programDialogChild<QCheckBox>(e, QStringLiteral("chkAccNCE"));
    ASSERT_TRUE(nceBox->isEnabled());
    nceBox->click();
    EXPECT_EQ(s.EditItem.HiddenCV(116), 1);
    EXPECT_TRUE(nceBox->isChecked());

    auto *outputs = programDialogChild<QComboBox>(e, QStringLiteral("cboNumOutputs"));
    outputs->setCurrentIndex(1);
    emit outputs->activated(1);
    EXPECT_EQ(s.EditItem.HiddenCV(113), 2);
    EXPECT_EQ(programDialogChild<QLineEdit>(e, QStringLiteral("txtAccOPAdd0"))->text(), QStringLiteral("0017"));
    EXPECT_EQ(programDialogChild<QLineEdit>(e, QStringLiteral("txtAccOPAdd1"))->text(), QStringLiteral("0018"));
    EXPECT_EQ(programDialogChild<QLineEdit>(e, QStringLiteral("txtAccOPAdd2"))->text(), QStringLiteral("===="));
    EXPECT_TRUE(programDialogChild<QPushButton>(e, QStringLiteral("cmdProgAccsy"))->isEnabled());

    auto *second = programDialogChild<QLineEdit>(e, QStringLiteral("txtAccOPAdd1"));
    second->selectAll();
    QTest::keyClicks(second, QStringLiteral("0300"));
    QTest::keyClick(second, Qt::Key_Return);
    EXPECT_EQ(s.EditItem.HiddenCV(1), 300 & 255);
    EXPECT_EQ(s.EditItem.HiddenCV(9), 1);
    EXPECT_EQ(second->text(), QStringLiteral("0300"));

    // A fifth digit keeps the last four; 2045 is refused while typing and the box starts again at 0001.
    host->messages.answer(Msg::OK);
    const qsizetype asked = host->messages.asked().size();
    second->selectAll();
    QTest::keyClicks(second, QStringLiteral("2045"));
    // One message, once the key's handler has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->messages.asked().size() > asked; }, 60000));
    QCoreApplication::processEvents();
    EXPECT_EQ(host->messages.asked().size(), asked + 1);
    EXPECT_EQ(host->messages.titles().last(), QStringLiteral("Entry Value Error"));
    EXPECT_EQ(second->text(), QStringLiteral("0001"));
    EXPECT_EQ(s.EditItem.HiddenCV(1), 300 & 255) << "stored only when the box is validated";

    auto *exercise = programDialogChild<QCheckBox>(e, QStringLiteral("chkNCEOpts3"));
    ASSERT_TRUE(exercise->isEnabled());
    exercise->click();
    EXPECT_EQ(s.EditItem.HiddenCV(32), 1);
    EXPECT_EQ(s.EditItem.MainCV(34), 1);
    EXPECT_TRUE(exercise->isChecked());
    EXPECT_TRUE(s.EditItem.isEdited());
    EXPECT_TRUE(programDialogChild<QPushButton>(e, QStringLiteral("cmdUpdate"))->isEnabled());
}

MORVANE_TEST_MAIN(ProgramDialogTest)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
