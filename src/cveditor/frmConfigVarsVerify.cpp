// The CV editor's Read/Verify dialog: the panel, the run over the programming track, and what the editor
// shows while it goes.
#include "cveditor/frmConfigVars.h"

#include "cveditor/CvEditorHost.h"
#include "cveditor/ProgTrack.h"
#include "cveditor/VerifyRun.h"
#include "cveditor/frmVerifyPanel.h"

#include "platform/VerifyReadsSetting.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

QWidget *frmConfigVars::buildVerifyPanel()
{
    // The run shares the edit session, the index page selector and the catalogue with the editor,
    // and the panel reaches the editor only through the callbacks set below.
    m_verifyRun = std::make_unique<VerifyRun>(m_s, m_indexSel, m_cat);
    frmVerifyPanel::Editor ed;
    ed.currentGrid = [this] { return m_currGrid; };
    ed.repaint = [this] { showGrid(); };
    ed.setEditorEnabled = [this](bool on) { setVerifyEditorEnabled(on); };
    ed.forgetIndexPage = [this] { m_indexSel.forgetPage(); };
    ed.connected = [this] { return m_host.connected(); };
    ed.startRun = [this](bool fresh) { return startVerifyRun(fresh); };
    ed.setVrfyActive = [this](bool on) {
        // Without a programming track, the active flag is not set at all.
        if (ProgTrack *t = m_host.progTrack())
            t->setVrfyActive(on);
    };
    ed.operatePanelsOpen = [this] { return m_host.operatePanelsOpen(); };
    ed.exclaim = [this](const QString &text, const QString &title) { ask(text, Msg::Exclamation, title); };
    m_verifyPanel = new frmVerifyPanel(*m_verifyRun, m_pvOptions, m_host.settings(), std::move(ed), this);
    connect(m_verifyRun.get(), &VerifyRun::showGrid, this, [this](int grid) {
        if (grid < CvGrids::SusiGrid)
            selectView(grid < 2 ? 0 : grid < 4 ? 1 : (grid - 2) / 2 + 1, grid & 1);
    });
    connect(m_verifyRun.get(), &VerifyRun::cellsChanged, this, [this] { showGrid(); });
    connect(m_verifyPanel, &frmVerifyPanel::closed, this, [this] {
        // Read and in-progress marks go back to white; changed and selected marks stay.
        for (int g = 0; g <= 3 + 2 * m_s.EditItem.IndexPages() && g < CvGrids::GridCount; ++g)
            for (int k = 1; k <= 128; ++k) {
                const quint32 c = m_s.grids.colour(g, k);
                if (c == CvGrids::InProgress || c == CvGrids::Done)
                    m_s.grids.setColour(g, k, CvGrids::Normal);
            }
        DisplayItemCfig();
    });
    return m_verifyPanel;
}

void frmConfigVars::cmdVerify_Click()
{
    // Nothing opens before buildVerifyPanel has made the panel.
    if (m_verifyPanel)
        m_verifyPanel->open();
}

bool frmConfigVars::verifyAvailable() const
{
    const ProgTrack *t = m_host.progTrack();
    // Verify needs a track that can program off the main track.
    return t && !t->connection().mainTrackOnly();
}

void frmConfigVars::setVerifyEditorEnabled(bool on)
{
    // m_runOpen is true while a run has the editor disabled, and applyRules reads it.
    m_runOpen = !on;
    applyRules();
}

bool frmConfigVars::startVerifyRun(bool fresh)
{
    ProgTrack *t = m_host.progTrack();
    // A missing track and a lost connection are refused with the same text.
    if (!t || !m_host.connected()) {
        m_verifyPanel->showRefused(QString::fromLatin1(VerifyRun::NoConnectionText));
        return false;
    }
    Settings *settings = m_host.settings();
    const VerifyRun::Options o{m_pvOptions.vrfyMode, m_pvOptions.vrfyRange, m_pvOptions.vrfyScope,
                               !settings || verifyreads::enabled(*settings)};
    // The item is passed by its 1-based number. Any outcome other than Started shows the run's own
    // result text as the refusal.
    switch (m_verifyRun->start(VerifyRun::Track::over(*t), o, m_s.ItemIndex + 1, m_currGrid, fresh, true)) {
    case VerifyRun::Outcome::Started:
        m_verifyPanel->runStarted();
        return true;
    default:
        m_verifyPanel->showRefused(m_verifyRun->result());
        return false;
    }
}

frmVerifyPanel *frmConfigVars::verifyPanel() const { return m_verifyPanel; }
