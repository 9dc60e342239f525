/*
 * Builds every subsystem that attaches to the main window, then links them to each other, then
 * takes them down in the reverse order. Members are built in the order the header declares them,
 * so m_link comes before all the others, and m_itemList comes before the operate panels, editors,
 * consists and cab allocation that are given it. The bind calls run in the body, after every
 * attachment exists. This lets the mimic set bind to the operate panels and macros whatever their
 * place in the list.
 */
#include "app/ProgramParts.h"

#include "aiu/AiuAttachment.h"
#include "backup/BackupMenus.h"
#include "backup/DiagnosticsMenu.h"
#include "backup/MemoryTools.h"
#include "core/frmMorvane.h"
#include "cveditor/CvEditorAttachment.h"
#include "items/ItemListAttachment.h"
#include "link/LinkAttach.h"
#include "link/LinkSession.h"
#include "mimic/MimicAttachment.h"
#include "ncedata/ConsistMenus.h"
#include "ncedata/CabAllocationMenus.h"
#include "ncedata/MacroMenus.h"
#include "ncedata/StationSetupMenus.h"
#include "ncedata/CabStatusAttachment.h"
#include "ncedata/frmNCESelCab.h"
#include "operate/OperateAttachment.h"
#include "print/PrintAttachment.h"
#include "platform/SpecialFolders.h"
#include "tutorial/TutorialAttachment.h"
#include "update/UpdateAttachment.h"

// The initialisers run in the header's declaration order, not the order they are written here.
// Each one that dereferences m_link, m_itemList, m_macros, m_aiuAllocation or m_mimic relies on
// that member being declared earlier.
ProgramParts::ProgramParts(frmMorvane &window, MorvaneState &state, Settings &settings)
    : m_link(std::make_unique<LinkAttach>(window, state, settings)),
      m_itemList(std::make_unique<ItemListAttachment>(window, state, settings)),
      m_operate(std::make_unique<OperateAttachment>(window, state, *m_itemList)),
      m_editors(std::make_unique<CvEditorAttachment>(window, state, *m_itemList, &settings)),
      m_backups(std::make_unique<BackupMenus>(window, state, m_link->session().link(), settings)),
      m_aiuAllocation(std::make_unique<AiuAttachment>(window, state, settings)),
      m_diagnostics(std::make_unique<DiagnosticsMenu>(window, state, m_link->session().link(), settings)),
      m_memoryTools(std::make_unique<MemoryTools>(window, state, m_link->session().link(), settings,
                                                  m_link->transferDriver(), m_link->transferView())),
      m_macros(std::make_unique<MacroMenus>(window, state, *m_link, settings)),
      m_mimic(std::make_unique<MimicAttachment>(window, state, settings)),
      m_stationSetup(std::make_unique<StationSetupMenus>(window, state, *m_link)),
      m_consists(std::make_unique<ConsistMenus>(window, state, *m_link, *m_itemList, settings)),
      m_cabStatus(std::make_unique<CabStatusAttachment>(window, state, *m_link, settings)),
      m_cabAllocation(std::make_unique<CabAllocationMenus>(window, state, *m_link, *m_itemList, settings)),
      m_print(std::make_unique<PrintAttachment>(window, state, settings, *m_itemList, *m_macros, *m_aiuAllocation,
                                                *m_mimic)),
      m_updates(std::make_unique<UpdateAttachment>(window, state, settings)),
      m_tutorial(std::make_unique<TutorialAttachment>(
          window, state, settings,
          TutorialAttachment::Parts{*m_link, *m_itemList, *m_editors, *m_operate, *m_macros, *m_mimic, *m_stationSetup},
          [&window] { window.CloseAllHelp(); }, SpecialFolders::DataDir(QStringLiteral("tutorial")))),
      m_window(window)
{
    // The link reaches the item list, the panels, the allocation, the mimic set and the combined restore; each
    // undoes its binding when it goes, so the link never calls into an attachment that is gone.
    m_backups->bind(m_link->session());
    // These bindings wait for the body because some pair members that are not yet built in
    // initialiser order, such as the mimic set with the macros.
    m_itemList->bindLink(*m_link);
    m_operate->bindLink(*m_link);
    m_editors->bindLink(*m_link);
    m_aiuAllocation->bindLink(*m_link);
    m_mimic->bindLink(*m_link);
    m_mimic->bindOperate(*m_operate);
    m_mimic->bindMacros(*m_macros);
    // The PowerPro hand-held backup asks for its cab range in the cab setup's window.
    m_backups->setCabRangeAsk([&window]() -> std::pair<QString, QString> {
        frmNCESelCab dlg(window.messages(), &window);
        dlg.exec();
        return {dlg.firstCab(), dlg.lastCab()};
    });
    m_updates->bindLink(*m_link);
}

// The resets run in the reverse of the declaration order. The tutorial and print attachments
// therefore go before the link, item list, macros, AIU and mimic parts they were handed.
ProgramParts::~ProgramParts()
{
    // The attachments fill the window's hooks and the operate panels hold the item list: last made, first gone.
    m_tutorial.reset();
    m_updates.reset();
    m_print.reset();
    m_cabAllocation.reset();
    m_cabStatus.reset();
    m_consists.reset();
    m_stationSetup.reset();
    m_mimic.reset();
    m_macros.reset();
    m_memoryTools.reset();
    m_diagnostics.reset();
    m_aiuAllocation.reset();
    m_backups.reset();
    m_editors.reset();
    m_operate.reset();
    m_itemList.reset();
    m_link.reset();
}

void ProgramParts::start()
{
    // The tutorial learns whether the window asked for it at start-up before the link begins its
    // timer and command server.
    m_tutorial->programStarted(m_window.tutorialAtStart());
    startLink();
}

void ProgramParts::startLink() { m_link->start(); }
