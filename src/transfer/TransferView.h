// The windows a transfer drives: progress, the memory and watch windows, messages, the save dialog, the scan
// lamps and the windows that asked for data. Every call has a harmless default so that a caller fills only
// what it shows.
#pragma once

#include "platform/MessageService.h"
#include "transfer/NceSetupData.h"

#include "platform/SaveRequest.h"

#include <QString>

enum class ScanLamp { Red, Yellow, Green, Blue, PowerPro, UsbConfig };

using MessageIcon = Msg::Icon;

enum class CabWriteEnd { HandSetupDealloc, AllocDealloc, Alloc, HandRestore };

class TransferView
{
public:
    virtual ~TransferView() = default;

    virtual void setBusy(bool busy) { (void)busy; }
    // Menus and toolbar buttons that a transfer switched off come back (NCE, route, mimic, allocate, operate).
    virtual void releaseInterface() {}
    virtual void setOperateEnabled(bool on) { (void)on; }
    virtual void message(const QString &text, const QString &title, MessageIcon icon)
    {
        (void)text;
        (void)title;
        (void)icon;
    }
    // Modal save dialog; an empty result means cancelled.
    virtual QString askSavePath(const SaveRequest &request)
    {
        (void)request;
        return {};
    }

    // Progress window of areas 1-5.
    virtual void setProgress(double percent) { (void)percent; }
    virtual void setProgressCaption(const QString &caption) { (void)caption; }
    virtual void closeProgress() {}

    // Memory window of area 0.
    virtual void memAddress(const QString &text) { (void)text; }
    virtual void memProgress(double percent) { (void)percent; }
    virtual void memRetries(int count) { (void)count; }
    virtual void memFailed() {}
    virtual void memClose() {}

    virtual void rawCommandReply(const QString &reply) { (void)reply; }

    // Scan progress in the status bar.
    virtual void scanLamp(ScanLamp lamp) { (void)lamp; }
    virtual void scanTip(const QString &tip) { (void)tip; }
    virtual void scanCaption(const QString &caption) { (void)caption; }
    virtual void scanComplete(bool comboMenu) { (void)comboMenu; }
    virtual void connectionTip(const QString &tip) { (void)tip; }
    virtual void connectionLost() {}
    virtual void comboMenuCaptions(const QString &backup, const QString &restore)
    {
        (void)backup;
        (void)restore;
    }
    virtual void restoreStatusPanel() {}

    // Memory watch.
    virtual void watchText(const QString &text) { (void)text; }
    virtual void watchLamp(ScanLamp lamp) { (void)lamp; }
    virtual void watchPaused() {}
    virtual void watchClose() {}

    // Windows that asked for data.
    virtual void showSetupWindow(const NceSetupData &data) { (void)data; }
    virtual void cabStatusRefreshed(int cab) { (void)cab; }
    // The page of `cab` that the allocation window asked for has been read into its record.
    virtual void allocationRefreshed(int cab) { (void)cab; }
    virtual void allocationEnable() {}
    virtual void cabWriteFinished(CabWriteEnd end) { (void)end; }
    virtual void cabWriteFailed(bool allocationWindow) { (void)allocationWindow; }
    virtual void macroRestoreComplete(bool ok) { (void)ok; }
    // A macro retrieve read `count` macros of `bytesPerMacro` bytes (two hex digits each), the first one for
    // table macro `first`; or it failed and nothing was read.
    virtual void macrosRetrieved(int first, int count, int bytesPerMacro, const QString &rawHex)
    {
        (void)first;
        (void)count;
        (void)bytesPerMacro;
        (void)rawHex;
    }
    virtual void macroRetrieveFailed() {}
};
