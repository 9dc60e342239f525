// What the link needs of the rest of the operator's program: settings, the status and command logs, the
// prompts, and the services of the subsystems that its start-up chain calls. Every member has a harmless
// default, so that a host provides only what exists.
#pragma once

#include "platform/MessageService.h"

#include <QFileInfo>
#include <QString>
#include <QVariant>

class AiuLayout;
class CabItemRows;

class LinkHost
{
public:
    virtual ~LinkHost() = default;

    // Settings as "Section/Key".
    virtual QVariant setting(const QString &, const QVariant &def) const { return def; }
    virtual void setSetting(const QString &, const QVariant &) {}
    virtual bool fileExists(const QString &path) const { return QFileInfo::exists(path); }

    // The server log list of the diagnostics mode ("F " and "E " lines, program/verify results).
    virtual void serverLog(const QString &) {}

    // Prompts (title, text, style). The default answers Yes to a Yes/No question, else OK.
    virtual Msg::Answer ask(const QString &, const QString &, Msg::Style buttons)
    {
        return buttons == (Msg::YesNo | Msg::Question) ? Msg::Yes : Msg::OK;
    }
    // The hourglass over the main window while the user waits for the link.
    virtual void setBusyPointer(bool) {}

    // Subsystem services that the start-up chain and the scans call.
    // Starts the combined-data restore of the file; false when this program has no such restore to start.
    virtual bool restoreComboData(const QString &) { return false; }
    virtual bool comboRestoreAvailable() const { return false; }
    // The automatic loads once connected: the last AIU allocation, the last mimic set.
    virtual void autoLoadAIUAllocation() {}
    virtual void autoLoadMimicSet() {}
    virtual void checkForUpdate() {}
    virtual void autoOpenItemList(const QString &) {}
    virtual void refreshItemList() {}
    // The item list view, left disabled by the start-up list's opening (or a scan), is enabled and redrawn.
    virtual void enableListView() {}
    // The transfer wait window of a read the link starts itself (empty caption: take it down).
    virtual void showTransferWait(const QString &caption) { (void)caption; }
    virtual void resetCabRecords() {}
    // Items run by NCE cabs lose that mark at a scan start.
    virtual void clearCabAllocations() {}
    virtual QString cabLoco0(int) const { return {}; }

    // The tables that AIU and cab reports change; none means the reports change only the cab records.
    virtual AiuLayout *aiuLayout() { return nullptr; }
    virtual CabItemRows *cabItemRows() { return nullptr; }
};
