// What the end-to-end tests of the CV editor's Program and Read/Verify dialogs share: a simulated station, the
// program's own link session and command server, the programming track over that link (the main menus'
// switch recorded), a host over the test's item list, and the steps a user takes: open an editor, mark
// cells, program them through the Program dialog, read them through the Read/Verify dialog.
#pragma once

#include "../common/StationTest.h"
#include "../../cveditor/EditorHostFake.h"

#include "cveditor/CvCatalogue.h"
#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "cveditor/CvGrids.h"
#include "cveditor/LinkProgTrackLink.h"
#include "cveditor/ProgTrack.h"
#include "cveditor/frmConfigVars.h"
#include "cveditor/frmProgramCVs.h"
#include "cveditor/frmVerifyPanel.h"
#include "link/LinkScheduler.h"
#include "platform/ScriptedMessages.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

// The editor's host over the test's own state, with the program's programming track over the test's link.
class StationEditorHost : public EditorHostFake
{
public:
    StationEditorHost(std::vector<clsItem> &items, Settings &settings, ProgTrack &track, const bool &connected)
        : m_items(items), m_settings(settings), m_track(track), m_connected(connected)
    {
    }

    std::vector<clsItem> &itemList() override { return m_items; }
    bool connected() const override { return m_connected; }
    ProgTrack *progTrack() override { return &m_track; }
    Settings *settings() override { return &m_settings; }
    void itemProgrammed(int index) override { programmed << index; }

    QList<int> programmed;

private:
    std::vector<clsItem> &m_items;
    Settings &m_settings;
    ProgTrack &m_track;
    const bool &m_connected;
};

class CvEditorStation : public StationTest
{
protected:
    std::vector<clsItem> items;
    std::unique_ptr<QtLinkScheduler> sched;
    std::unique_ptr<LinkProgTrackLink> progLink;
    std::unique_ptr<ProgTrack> track;
    std::unique_ptr<StationEditorHost> host;
    std::vector<std::unique_ptr<frmConfigVars>> editors;
    bool menusEnabled = true;
    bool connected = false;

    bool usb() const { return system() != QLatin1String("powerpro"); }

    // A locomotive on its short address whose grids start unchanged.
    static clsItem loco(const QString &description, int address)
    {
        clsItem it = clsItem::blankTemplate();
        it.setItemType(clsItem::TypeLoco);
        it.setDescription(description);
        it.setItemFlags(QStringLiteral("__P__0____"));
        it.setMainCV(0, quint8(address));
        it.setMainCV(28, 2);
        return it;
    }

    // Starts the station and the program's link, and binds the programming track to it. `items` holds the
    // list the editors open. Call under ASSERT_NO_FATAL_FAILURE.
    void startEditorStation()
    {
        ASSERT_NO_FATAL_FAILURE(startStation());
        startSession();
        ASSERT_TRUE(waitConnected()) << trail();
        connected = true;
        LinkController &controller = session->link();
        sched = std::make_unique<QtLinkScheduler>();
        progLink = std::make_unique<LinkProgTrackLink>(controller, ms, [this](bool on) { menusEnabled = on; });
        track = std::make_unique<ProgTrack>(*progLink, *sched);
        QObject::connect(&controller, &LinkController::programVerifyResult, track.get(), &ProgTrack::onProgramVerify);
        QObject::connect(&controller, &LinkController::connectionReset, track.get(), &ProgTrack::onConnectionReset);
        host = std::make_unique<StationEditorHost>(items, settings, *track, connected);
    }

    void TearDown() override
    {
        editors.clear();
        host.reset();
        track.reset();
        progLink.reset();
        StationTest::TearDown();
    }

    // Opens (and shows) the editor of the list entry with this key; null when the key names none.
    frmConfigVars *open(const QString &key)
    {
        auto s = CvEditSession::load(items, key);
        if (!s)
            return nullptr;
        editors.push_back(std::make_unique<frmConfigVars>(*host, CvCatalogue::shared(), std::move(*s)));
        editors.back()->show();
        return editors.back().get();
    }

    template <typename T>
    static T *child(QWidget *w, const QString &name)
    {
        return w->findChild<T *>(name);
    }

    // A click on the cell of position k of the grid shown, as the user marks a cell.
    static void selectCell(frmConfigVars *e, int k, Qt::KeyboardModifiers mods = {})
    {
        QTableWidget *g = e->grid();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, mods,
                          g->visualItemRect(g->item(CvGrids::row(k), CvGrids::column(k))).center());
    }

    static QString cellText(frmConfigVars *e, int k)
    {
        return e->grid()->item(CvGrids::row(k), CvGrids::column(k))->text();
    }

    // Opens the Program dialog over the editor, chooses the track, mode (programming track only) and scope,
    // and confirms.
    static frmProgramCVs *program(frmConfigVars *e, bool main, int scope, int mode = 0)
    {
        child<QPushButton>(e, QStringLiteral("cmdProgram"))->click();
        frmProgramCVs *d = e->programDialog();
        if (!d)
            return nullptr;
        child<QCheckBox>(d, QStringLiteral("chkProgMain"))->setChecked(main);
        if (!main)
            child<QRadioButton>(d, QStringLiteral("optPrMode%1").arg(mode))->click();
        child<QRadioButton>(d, QStringLiteral("optProgCV%1").arg(scope))->click();
        child<QPushButton>(d, QStringLiteral("cmdProgConf"))->click();
        return d;
    }

    // The Program dialog's run has ended and shows its result.
    static bool ends(frmProgramCVs *d)
    {
        return waitUntil([&] { return !d->run().active() && d->resultShown(); }, 90000);
    }

    // Opens the Read/Verify dialog, chooses the mode and scope, confirms, runs `meanwhile` and waits for the
    // result, which it returns.
    static QString read(frmConfigVars *e, int mode, int scope, const std::function<void()> &meanwhile = {})
    {
        child<QPushButton>(e, QStringLiteral("cmdVerify"))->click();
        child<QRadioButton>(e, QStringLiteral("optVfMode%1").arg(mode))->click();
        child<QRadioButton>(e, QStringLiteral("optVrfyCV%1").arg(scope))->click();
        child<QPushButton>(e, QStringLiteral("cmdVrfyConf"))->click();
        if (meanwhile)
            meanwhile();
        QLabel *result = child<QLabel>(e, QStringLiteral("lblVrfyResult"));
        QPushButton *quit = child<QPushButton>(e, QStringLiteral("cmdVrfyQuit"));
        EXPECT_TRUE(waitUntil([&] { return result->isVisible() && quit->isEnabled(); }, 120000));
        return result->text();
    }

    // Finish closes the Read/Verify dialog once its run has ended.
    static void finishRead(frmConfigVars *e)
    {
        QPushButton *quit = child<QPushButton>(e, QStringLiteral("cmdVrfyQuit"));
        EXPECT_EQ(quit->text(), QStringLiteral("Finish"));
        quit->click();
        EXPECT_FALSE(e->verifyPanel()->isOpen());
    }

    // The decoder's CV as the station holds it (index page p's CV c as c + 1024 x p); -2 when not answered.
    int simCv(int cv)
    {
        const SimAnswer a = sim->request(QStringLiteral("cvget %1").arg(cv));
        return a.ok && !a.lines.isEmpty() ? a.lines.first().toInt() : -2;
    }

    // Everything a run took is given back: the track, the link's traffic and polls, the main menus.
    void expectGivenBack()
    {
        EXPECT_EQ(track->holder(), 0);
        EXPECT_FALSE(track->granted());
        EXPECT_FALSE(session->link().trafficHeld());
        EXPECT_TRUE(ms.pollGate.pollsMayRun());
        EXPECT_TRUE(menusEnabled);
    }
};
