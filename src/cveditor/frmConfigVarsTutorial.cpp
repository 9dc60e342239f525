// The editor's demonstrations for the start-up tutorial: the description lists, the value editor and the
// Program dialog worked as their own controls would work them.
#include "cveditor/frmConfigVars.h"

#include "cveditor/frmProgramCVs.h"

#include <QListWidget>
#include <QTabBar>

void frmConfigVars::SelCVDescEdit(int tab, int list, int cv)
{
    // An item whose decoder has no such description list shows its basic list instead.
    if (tab < 0 || tab >= m_sstCVDescrs->count() || !m_sstCVDescrs->isTabVisible(tab))
        tab = 0;
    m_sstCVDescrs->setCurrentIndex(tab);
    if (list > 16) {
        selectView(0, 0);
        return;
    }
    // Entry `cv` of the list shown; 0 is the list's heading and opens nothing.
    if (cv < 1 || cv > m_nameList->count())
        return;
    m_nameList->setCurrentRow(cv - 1);
    chooseName(m_shownNameList, cv - 1);
}

void frmConfigVars::CancelCVVEdit() { closeValueEditor(); }

void frmConfigVars::ProgramShow() { cmdProgram_Click(); }

void frmConfigVars::ProgramQuit()
{
    if (m_progDialog && m_progDialog->isVisible())
        m_progDialog->cmdProgQuit_Click();
}
