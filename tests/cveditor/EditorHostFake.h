// An editor's host with no station behind it: boxes are answered from a script, the clipboard is its own, nothing
// is connected and no command is taken. A test gives the item list and overrides what its case needs.
#pragma once

#include "cveditor/CvClipboard.h"
#include "cveditor/CvEditorHost.h"
#include "platform/ScriptedMessages.h"

#include <QByteArray>
#include <QString>

#include <vector>

class EditorHostFake : public CvEditorHost
{
public:
    void listCommitted(int) override {}
    void accessoryEditorAdded() override {}
    void setListUpdating(bool) override {}
    Msg::Answer message(const QString &text, Msg::Style style, const QString &title) override
    {
        return messages.MsgBoxCentre(text, style, title);
    }
    bool allIndexCVs() const override { return false; }
    void setAllIndexCVs(bool) override {}
    bool showAcsyCVs() const override { return false; }
    CvClipboard &clipboard() override { return clip; }
    QString consistStatus() const override { return QString(128, u'N'); }
    void storeConsistTables(int, const ConsistCommands::Transfer &) override {}
    bool connected() const override { return false; }
    ConsistCommands::Connection connection() const override { return ConsistCommands::Connection::Serial; }
    bool takeLinkForTransfer() override { return false; }
    bool queueCommands(const std::vector<QByteArray> &) override { return false; }
    bool waitQueueEmpty() override { return false; }
    void giveBackLink() override {}

    ScriptedMessages messages;
    CvClipboard clip;
};
