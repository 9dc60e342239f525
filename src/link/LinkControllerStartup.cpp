// The link controller's start-up loads: the lists, mimic set and allocations loaded once the station answers.
#include "link/LinkController.h"

#include "link/AiuLayout.h"
#include "link/CabItemRows.h"

#include "link/CabReport.h"
#include "link/CommandServer.h"
#include "link/LinkControllerText.h"
#include "core/MainMenus.h"
#include "core/MorvaneState.h"
#include "link/LinkHost.h"
#include "link/LinkScheduler.h"
#include "link/MemoryCommands.h"
#include "nce/CommandString.h"
#include "nce/MemoryMap.h"

#include <QFileInfo>
#include <QTime>

using namespace linktext;

// ---- start-up loads ---------------------------------------------------------------------------------------

void LinkController::autoLoads()
{
    // The allocation and the mimic panel load their own files: each tells the user of a file that has gone and
    // switches its automatic load off itself.
    if (m_ms.aiu().bAutoLoadAIU && !m_ms.aiu().bAIUAllocLoaded)
        m_host.autoLoadAIUAllocation();
    if (m_ms.link().bConnected && m_ms.link().bNCEUSB && m_ms.link().iUSBSoftVer < 7)
        setEnabled({"mnuViewAIUAlloc"}, false);
    setEnabled({"mnuFileMimicLoad"}, true);
    if (m_ms.startup().bStartLoadsDue && m_ms.mimic().bAutoLoadMimics && !m_ms.mimic().bMimicSetLoaded)
        m_host.autoLoadMimicSet();
    if (m_ms.startup().iStartupGrace > 0)
        --m_ms.startupOwned().iStartupGrace;
}

void LinkController::startupCompletion()
{
    if (!m_ms.startup().bStartReadsDone || m_ms.startup().bStartupDone || m_ms.items().bStartListLoading)
        return;
    m_ms.startupOwned().bStartReadsDone = false;
    m_ms.startupOwned().bStartupDone = true;
    m_ms.startupOwned().iStartupGrace = 0;
    emit startupCompleted();
}

void LinkController::itemListRequest()
{
    if (!m_ms.startup().bStartupDone)
        return;
    QString v = m_host.setting(QStringLiteral("Main/Command"), QStringLiteral("None")).toString();
    if (v == QLatin1String("None"))
        return;
    m_host.setSetting(QStringLiteral("Main/Command"), QStringLiteral("None"));
    if (v.startsWith(QLatin1Char('"')))
        v.remove(0, 1);
    if (v.endsWith(QLatin1Char('"')))
        v.chop(1);
    if (v.endsWith(QLatin1String(".itl")) || v.endsWith(QLatin1String(".ita")))
        m_host.autoOpenItemList(v);
}
