#include "core/ProgramParts.h"

#include "backup/BackupMenus.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "link/LinkAttach.h"
#include "link/LinkSession.h"
#include "operate/OperateAttachment.h"

ProgramParts::ProgramParts(frmMorvane &window, MorvaneState &state, Settings &settings)
    : m_link(std::make_unique<LinkAttach>(window, state, settings)),
      m_itemList(std::make_unique<ItemListAttachment>(window, state, settings)),
      m_operate(std::make_unique<OperateAttachment>(window, state, *m_itemList)),
      m_backups(std::make_unique<BackupMenus>(window, state, m_link->session().link(), settings))
{
    // The link reaches the item list and the panels; each undoes its binding when it goes, so the link never
    // calls into an attachment that is gone.
    m_itemList->bindLink(*m_link);
    m_operate->bindLink(*m_link);
}

ProgramParts::~ProgramParts()
{
    // The attachments fill the window's hooks and the operate panels hold the item list: last made, first gone.
    m_backups.reset();
    m_operate.reset();
    m_itemList.reset();
    m_link.reset();
}

void ProgramParts::start()
{
    m_link->start();
}
