// The start-up tutorial's versions of File > Open, File > Close, the row's check box, File > Save Checked and
// Edit > Undo. They work on the demonstration list the tutorial opens; the user's own list is only ever closed
// after its changes were offered for saving, and never written.
#include "items/ItemListController.h"

#include "core/MorvaneState.h"
#include "items/ItemListFile.h"
#include "items/ItemListHost.h"
#include "items/ItemListTexts.h"

#include <QDir>
#include <QFileInfo>

namespace {

using namespace ItemListTexts;

const QString kTutorialListName = QStringLiteral("MV-Tutorial-Demo-44.itl");

const QString kTutorialWrongListText =
    joinLines({"This file is not the correct Item List  ", "( MV-Tutorial-Demo-44.itl ) required    ",
               "to proceed with the Tutorial    ", "", "Please click Back, then Next, to restart the     ",
               "Tutorial, and then Open the correct Item List    "});

} // namespace

void ItemListController::TutorialFileOpen(const QString &fileToOpen)
{
    if (!changedListPrompt(true))
        return;
    const QString path =
        m_host.openFileName(QStringLiteral("Morvane - Open Item List"), QFileInfo(fileToOpen).absolutePath(),
                            QStringLiteral("Item Lists (*.itl);;Item Archives (*.ita);;All Files (*)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).fileName().compare(kTutorialListName, Qt::CaseInsensitive) != 0) {
        m_host.MsgBoxCentre(kTutorialWrongListText, Msg::Exclamation, QStringLiteral("Incorrect Tutorial File"));
        return;
    }
    loadFile(path, OpenVariant::FileOpen);
}

void ItemListController::TutorialFileClose()
{
    if (!changedListPrompt(true))
        return;
    closeList();
}

void ItemListController::CheckListItem(const QString &itemKey, bool tick)
{
    const int index = ItemListState::indexOfKey(itemKey);
    if (index < 0 || index >= m_state.ItemCount())
        return;
    m_state.ItemList[size_t(index)].setFlagAt(4, tick ? u'S' : u'_');
    markChanged();
}

void ItemListController::SaveCheckedFile()
{
    std::vector<clsItem> copies;
    for (int r = 1; r <= shownRows(); ++r) {
        if (rowChecked(r))
            copies.push_back(ItemListFile::preparedForSave(m_state.ItemList[size_t(indexAtRow(r))], true));
    }
    if (copies.empty())
        return;
    // A name of its own, so that accepting the proposal never writes over the list that is open.
    const QString folder = m_settings.value(QStringLiteral("Main/LastListDir"), m_state.sItemListDir).toString();
    const QString proposed =
        QDir(folder).filePath(QFileInfo(m_state.sItemListFile).completeBaseName() + QStringLiteral("-Checked"));
    QString path = m_host.saveFileName(QStringLiteral("Morvane - Save Item List"), proposed,
                                       QStringLiteral("Item Lists (*.itl);;Item Archives (*.ita)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".itl");
    if (!writeListFile(path, copies))
        return;
    writeLastList(path, false);
    m_commands.setEnabled(QStringLiteral("mnuFileProperties"), true);
    m_host.setStatusPanel(3, QStringLiteral("File Saved"));
    m_recent.AddMRUFile(path);
}

bool ItemListController::newListOpen() const
{
    return m_state.bItemListLoaded &&
           m_state.sItemListFile ==
               QDir(m_state.sInitDir).filePath(QStringLiteral("New-ItemList-") + dateText() + QStringLiteral(".itl"));
}
