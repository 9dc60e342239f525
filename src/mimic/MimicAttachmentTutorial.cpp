// The mimic panel's demonstrations for the start-up tutorial: the demonstration set loaded, its blocks shown
// occupied, and the route panel worked step by step on diagrams 1 and 2.
#include "mimic/MimicAttachment.h"

#include "core/MainWindowHost.h"
#include "core/MorvaneState.h"
#include "core/state/BlockWrites.h"
#include "mimic/RouteFinder.h"
#include "mimic/frmMimic.h"
#include "platform/Settings.h"

#include <QFileInfo>

namespace {
const QString kTutorialMimicSetName = QStringLiteral("VudoVizid-MimicList-Demo-44.lmd");
}

bool MimicAttachment::TutorialMimicLoad(const QString &path)
{
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastMimicDir"), QFileInfo(path).absolutePath());
    if (QFileInfo(path).fileName().compare(kTutorialMimicSetName, Qt::CaseInsensitive) != 0) {
        ask(QStringList{QStringLiteral("This file is not the correct Mimic Set      "),
                        QStringLiteral("( VudoVizid-MimicList-Demo-44.lmd ) required     "),
                        QStringLiteral("to proceed with the Tutorial    "), QString(),
                        QStringLiteral("Please click Back, then Next, to restart the     "),
                        QStringLiteral("Tutorial, and then Open the correct Mimic Set    ")}
                .join(QStringLiteral("\r\n")),
            Msg::Exclamation, QStringLiteral("Incorrect Tutorial File"));
        return false;
    }
    // The user's own diagrams are never replaced with unsaved changes unasked.
    if (m_mimic.lngMimicCount() != 0 && m_state.mimic().bMimicSetChanged) {
        const Msg::Answer a = ask(QStringLiteral("Mimic Diagrams Currently Loaded have been Changed  \r\n\r\n"
                                                 "Loading a new Mimic Set will Replace these Diagrams   \r\n\r\n"
                                                 " -  Do you wish to Save the Current Mimic Set ?   "),
                                  Msg::YesNoCancel | Msg::Exclamation, QStringLiteral("Mimic Set Changed"));
        if (a == Msg::Cancel || (a == Msg::Yes && !cmdSaveMimics_Click()))
            return false;
    }
    if (!LoadMimicSet(path))
        return false;
    for (int n = 1; n <= 2 && n <= m_mimic.lngMimicCount(); ++n)
        m_window.setItemChecked(QStringLiteral("mnuMimicDiag%1").arg(n), true);
    m_window.setItemCaption(QStringLiteral("mnuMimicDiag0"), QStringLiteral("Hide All"));
    m_mimic.bMimicsHidden = false;
    m_panel.MimicRefresh();
    return true;
}

void MimicAttachment::TutorialDemoBlocks(bool occupied)
{
    BlockWrites blocks(m_state);
    for (int b : kDemoBlocks)
        blocks.setOccupied(b, occupied);
    for (int b : kDemoBlocks)
        m_panel.UpdateBlockDetect(b);
}

void MimicAttachment::TutorialDemoRoute(int mimic, int col, int row, QChar operation)
{
    frmMimic *w = window(mimic);
    if (!w || col < 0 || col >= 16 || row < 0 || row >= 16)
        return;
    switch (operation.unicode()) {
    case u'S':
        m_route->openPanel(*w, col, row);
        m_route->cmdRouteStart_Click();
        m_route->cmdRteDirn_Click(1);
        break;
    case u'E':
        m_route->openPanel(*w, col, row);
        m_route->cmdRouteEnd_Click();
        break;
    case u'M':
        m_route->movePanel(*w, col, row);
        break;
    case u'H':
        m_route->cmdCloseRoute_Click();
        HideMimics();
        return;
    case u'C':
        m_route->cmdCloseRoute_Click();
        return;
    default:
        return;
    }
    w->setWindowState(Qt::WindowNoState);
    w->show();
    w->raise();
    w->activateWindow();
}

void MimicAttachment::UnloadMimics() { m_panel.UnloadMimics(); }

void MimicAttachment::setTileFirst(int first) { m_state.mimicOwned().iTileFirst = first; }
