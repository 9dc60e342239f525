// The route macro window's files: route lists and macro backups saved, loaded and checked whole first, and the
// tutorial's demonstration route list.
#include "ncedata/frmNCEMacroSetup.h"

#include "platform/FileDialogs.h"
#include "core/MorvaneState.h"
#include "items/Windows1252.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "ncedata/MacroFiles.h"
#include "ncedata/MacroRun.h"
#include "ncedata/frmNCEMacroRange.h"
#include "platform/CheckedFile.h"
#include "platform/MessageService.h"
#include "platform/OpenMessages.h"
#include "platform/Settings.h"
#include "platform/WholeFile.h"
#include "transfer/MemoryDecoders.h"
#include "core/CommonTexts.h"
#include "core/TextFormat.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The only route list file name TutorialLoadFile accepts, compared without regard to case; any
// other name is turned away before the file is read.
const QString kDemoName = QStringLiteral("RouteList-000-063-Demo-44.rbk");

} // namespace

// ---- files ----------------------------------------------------------------------------------------------------

void frmNCEMacroSetup::cmdSaveFile_Click()
{
    // Rounds the selected macro down to the start of its 64-macro set, e.g. 130 becomes 128, as
    // the first macro offered in the range window.
    const int proposed = (m.SelectedMacro / 64) * 64;
    // An empty answer means the range window was cancelled; nothing is written and bSystemClose is
    // not acted on.
    const auto choice = frmNCEMacroRange::ask(frmNCEMacroRange::Mode::Save, proposed, m_messages, this);
    if (!choice)
        return;
    m.iRouteSaveType = int(choice->kind);
    const int first = choice->first;
    // A small backup spans 16 macros and the other kinds 64, so first 64 gives last 79 or 127.
    // This range only decides which sets have their edited flags and status changed after a
    // successful write.
    const int last = first + (choice->kind == MacroFileKind::SmallBackup ? 15 : 63);
    // The colour codes a route list fills in are only kept once the file is written.
    MacroState copy;
    // Only the table, descriptions and colours go into a fresh MacroState, so whatever fileText
    // changes stays off m until the write succeeds.
    copy.MacroTable = m.MacroTable;
    copy.MacroDescription = m.MacroDescription;
    copy.MacroColour = m.MacroColour;
    const QString text = macrofile::fileText(copy, choice->kind, first);

    SaveRequest req;
    const bool route = choice->kind == MacroFileKind::RouteList;
    req.title = route ? QStringLiteral("Save Route List Data") : QStringLiteral("Save Macro Backup Data");
    // Opens in the folder of the last route file saved or loaded, falling back to sItemListDir
    // when none is recorded.
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastRouteDir"), ms.sItemListDir);
    req.filter =
        route ? QStringLiteral(
                    "Route List Files (Plain Text) (*.rbk)|*.rbk|Plain Text Files (*.txt)|*.txt|All Files (*.*)|*.*")
              : QStringLiteral("Macro Backup Files (Plain Text) (*.mbk)|*.mbk|Plain Text Files (*.txt)|*.txt");
    req.defaultExt = route ? QStringLiteral("rbk") : QStringLiteral("mbk");
    // The proposed name is built from the kind, the first macro, the link's system type and
    // today's date.
    req.fileName = macrofile::defaultName(choice->kind, first, ms.link().iSystemType, QDate::currentDate());
    // The file dialog runs its own loop inside this window: the window is not replaced meanwhile.
    const QString path = [&] {
        // The Hold only lives for this lambda, so it ends as soon as the dialog returns.
        const OpenMessages::Hold open(OpenMessages::of(this));
        return FileDialogs::savePath(*this, req);
    }();
    // An empty path is a cancelled dialog. When bSystemClose is set, the window still quits here,
    // as it does after a failed or successful save.
    if (path.isEmpty()) {
        if (bSystemClose)
            cmdMacroQuit_Click();
        return;
    }
    // The path is remembered before the write, so it is kept even if writing fails below.
    sCurrRouteList = path;
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastRouteDir"), QFileInfo(path).absolutePath());
    QString error;
    // The text is encoded as Windows-1252 and written in one piece. A file that cannot be created
    // gets a different message from a failure while writing.
    if (const WholeFileResult w = WholeFile::write(path, Windows1252::encode(text)); !w.ok())
        error = w.cannotCreate() ? QStringLiteral("Bad Filename or Cannot Access Selected File")
                                 : QStringLiteral("Device I/O Error or Disk Full");
    if (!error.isEmpty()) {
        msg(error, Msg::Exclamation, QStringLiteral("Save Error"));
        if (bSystemClose)
            cmdMacroQuit_Click();
        return;
    }
    // Only a route list passes the copy's colours back into m.
    if (route)
        m.MacroColour = copy.MacroColour;
    // Bit mask of the 64-macro sets that first..last overlaps. After clearEdited, a set whose
    // edited bit is still set shows Edited, the others Saved.
    const int touched = macro::setsTouched(first, last);
    m.clearEdited(first, last);
    for (int k = 0; k < 4; ++k)
        if (touched & macro::setBit(k))
            setStatus(k, (m.MacroSetEdited & macro::setBit(k)) ? QStringLiteral("Edited") : QStringLiteral("Saved"));
    // The logo's tooltip records the last file written.
    m_logo->setToolTip(QStringLiteral("Last Saved : ") + QFileInfo(path).fileName());
    msg(QStringLiteral("Macro Data Saved to File "), Msg::Information, QStringLiteral("Save Complete"));
    if (bSystemClose)
        cmdMacroQuit_Click();
}

void frmNCEMacroSetup::cmdLoadFile_Click()
{
    // The set frame and the load button stay disabled while the dialog is open. A cancel restores
    // them here, and a chosen file hands that job to loadPath.
    m_setFrame->setEnabled(false);
    button(QStringLiteral("cmdLoadFile"))->setEnabled(false);
    SaveRequest req;
    req.title = QStringLiteral("Load Route List / Macro Backup Data");
    req.initialDir = m_settings.GetSetting(QStringLiteral("Main"), QStringLiteral("LastRouteDir"), ms.sItemListDir);
    req.filter =
        QStringLiteral("Route List Files (Plain Text) (*.rbk)|*.rbk|Macro Backup Files (Plain Text) (*.mbk)|*.mbk|"
                       "Plain Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    // The file dialog runs its own loop inside this window: the window is not replaced meanwhile.
    const QString path = [&] {
        const OpenMessages::Hold open(OpenMessages::of(this));
        return FileDialogs::openPath(*this, req);
    }();
    if (path.isEmpty()) {
        m_setFrame->setEnabled(true);
        button(QStringLiteral("cmdLoadFile"))->setEnabled(true);
        // Update is only offered again when memoryGate allows it.
        if (memoryGate())
            button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
        m_grid->setFocus();
        return;
    }
    sCurrRouteList = path;
    loadPath(path);
}

void frmNCEMacroSetup::TutorialLoadFile(const QString &path)
{
    m_setFrame->setEnabled(false);
    button(QStringLiteral("cmdLoadFile"))->setEnabled(false);
    // The folder is stored before the name check, so even a wrong file moves the next dialog's
    // starting folder.
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastRouteDir"), QFileInfo(path).absolutePath());
    if (QFileInfo(path).fileName().compare(kDemoName, Qt::CaseInsensitive) != 0) {
        msg(QStringList{QStringLiteral("This file is not the correct Route List  "),
                        QStringLiteral("( RouteList-000-063-Demo-44.rbk ) required    "),
                        QStringLiteral("to proceed with the Tutorial    "), QString(),
                        QStringLiteral("Please click Back, then Next, to restart the     "),
                        QStringLiteral("Tutorial, and then Open the correct Item List    ")}
                .join(TextFormat::CrLf),
            Msg::Exclamation, QStringLiteral("Incorrect Tutorial File"));
        m_setFrame->setEnabled(true);
        button(QStringLiteral("cmdLoadFile"))->setEnabled(true);
        return;
    }
    // After a successful load, the sets covering iStartMacro..iEndMacro are marked in demoSets,
    // and the window is brought to the front.
    if (loadPath(path, true)) {
        m.demoSets |= std::uint8_t(macro::setsTouched(m.iStartMacro, m.iEndMacro));
        raise();
    }
}

// Returns true only when the file was applied to the table. Every failure path calls giveBack,
// which leaves the controls as cmdLoadFile_Click's cancel path does.
bool frmNCEMacroSetup::loadPath(const QString &path, bool tutorial)
{
    auto giveBack = [this] {
        m_setFrame->setEnabled(true);
        button(QStringLiteral("cmdLoadFile"))->setEnabled(true);
        if (memoryGate())
            button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
        m_grid->setFocus();
    };
    m_settings.SaveSetting(QStringLiteral("Main"), QStringLiteral("LastRouteDir"), QFileInfo(path).absolutePath());
    // The read is refused past kMacroFileMax bytes, and loadErrorText turns any failure into the
    // message shown.
    const CheckedRead file = checkedfile::read(path, checkedfile::kMacroFileMax);
    if (!file.ok()) {
        msg(checkedfile::loadErrorText(file), Msg::Exclamation, QStringLiteral("Load Error"));
        giveBack();
        return false;
    }
    // The whole file is read and checked before the table is touched.
    const macrofile::ReadResult r = macrofile::read(Windows1252::decode(file.bytes));
    // A parse failure carries its own message text and title.
    if (!r.content) {
        msg(r.error, Msg::Exclamation, r.title);
        giveBack();
        return false;
    }
    const macrofile::Content &c = *r.content;
    const int touched = macro::setsTouched(c.first, c.last);
    // Outside the tutorial, a file whose range overlaps an edited set needs a Yes before anything
    // is applied. Any other answer gives the controls back with the table unchanged.
    if (!tutorial && (m.MacroSetEdited & touched) &&
        msg(QStringList{QStringLiteral("Range of Macros in selected Macro Backup File   "),
                        QStringLiteral("overlaps Macro Sets which have been edited   "), QString(),
                        QStringLiteral("Do you wish to continue, and possibly overwrite    "),
                        QStringLiteral("any edits that have been made to these Sets ?    ")}
                .join(TextFormat::CrLf),
            Msg::YesNo | Msg::Exclamation, QStringLiteral("Overwrite Macro Changes ?")) != Msg::Yes) {
        giveBack();
        return false;
    }
    // apply itself can refuse the content, and then nothing further changes.
    if (!macrofile::apply(m, c)) {
        giveBack();
        return false;
    }
    // The loaded range only widens across loads, e.g. loading 0..63 and then 128..191 gives
    // 0..191.
    iLoadBegin = std::min(iLoadBegin, c.first);
    iLoadEnd = std::max(iLoadEnd, c.last);
    m_logo->setToolTip(QStringLiteral("Last Loaded : ") + QFileInfo(path).fileName());
    // The shown set becomes the one holding the file's first macro, e.g. first 130 gives set 2.
    m.SelectedMacroSet = c.first / 64;
    for (int k = 0; k < 4; ++k)
        if (touched & macro::setBit(k))
            setStatus(k, (m.MacroSetEdited & macro::setBit(k)) ? QStringLiteral("Edited") : QStringLiteral("Loaded"),
                      !tutorial);
    // The set's radio button is checked with m_init raised, and the set is then shown by one
    // direct call to optMacSet_Click.
    m_init = true;
    m_sets[m.SelectedMacroSet]->setChecked(true);
    m_init = false;
    optMacSet_Click(m.SelectedMacroSet);
    m_setFrame->setEnabled(true);
    button(QStringLiteral("cmdLoadFile"))->setEnabled(true);
    // The tutorial only gets Update back, when memoryGate allows it. A normal load also enables
    // save, copy and clear. Paste follows m_copyReady, and run needs a connection or the USB link.
    if (!tutorial) {
        button(QStringLiteral("cmdSaveFile"))->setEnabled(true);
        button(QStringLiteral("cmdCopySelMac"))->setEnabled(true);
        button(QStringLiteral("cmdClearMacro"))->setEnabled(true);
        button(QStringLiteral("cmdPasteSelMac"))->setEnabled(m_copyReady);
        applyTransferRule();
        if (ms.link().bConnected || ms.link().bNCEUSB)
            button(QStringLiteral("cmdRunSelMac"))->setEnabled(true);
    } else if (memoryGate()) {
        button(QStringLiteral("cmdUpdateSet"))->setEnabled(true);
    }
    m_grid->setFocus();
    return true;
}
