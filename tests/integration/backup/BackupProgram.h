// The simulated station with its control channel, and the program as main() puts it together with scripted
// boxes and file dialogs, for the end-to-end backup and restore tests.
#pragma once

#include "backup/BackupMenus.h"
#include "backup/MemoryTools.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "link/frmWaitNCEData.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "link/LinkAttach.h"
#include "link/LinkController.h"
#include "link/LinkSession.h"
#include "operate/OperateAttachment.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "../common/SimControl.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <memory>

// A backup file the user chooses, written whole.
inline bool writeBackupFile(const QString &path, const QString &text)
{
    QFile f(path);
    const QByteArray bytes = text.toLatin1();
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

inline QByteArray backupPattern(int size, int seed)
{
    QByteArray b(size, '\0');
    for (int k = 0; k < b.size(); ++k)
        b[k] = static_cast<char>((k * 7 + seed) & 0xFF);
    return b;
}

class BackupSim
{
public:
    // `log`, when given, receives every command the station takes, one a line.
    bool start(const QString &system, const QString &pty, const QString &log = QString())
    {
        QStringList args{QStringLiteral("--system"), system, QStringLiteral("--link"), pty};
        if (!log.isEmpty())
            args << QStringLiteral("--log") << log;
        m_log = log;
        m_proc.start(qEnvironmentVariable("MORVANE_BIN_DIR") + QStringLiteral("/ncesim"), args);
        return m_proc.waitForStarted(60000) && QTest::qWaitFor([&] { return QFileInfo::exists(pty); }, 60000);
    }
    ~BackupSim()
    {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        m_proc.write("quit\n");
        if (!m_proc.waitForFinished(3000)) {
            m_proc.kill();
            m_proc.waitForFinished(3000);
        }
    }
    QByteArray dump(std::uint32_t at, int length) { return m_control.dump(at, length); }
    void poke(std::uint32_t at, const QByteArray &bytes) { m_control.poke(at, bytes); }
    SimControl &control() { return m_control; }
    // The commands the station has taken so far, one a line, when started with a log.
    QStringList received() const
    {
        QFile f(m_log);
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }

private:
    QString m_log;
    QProcess m_proc;
    SimControl m_control{m_proc};
};

// The program connected to the simulator on `pty`, its settings in the test's own folder.
struct BackupProgram {
    explicit BackupProgram(const QString &pty)
    {
        settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("ExtraPorts"), pty);
        settings.Sync();
        window = std::make_unique<frmMorvane>(state, settings);
        window->setMessageService(&messages);
        FileDialogs::install(*window, &files);
        link = std::make_unique<LinkAttach>(*window, state, settings);
        items = std::make_unique<ItemListAttachment>(*window, state, settings);
        operate = std::make_unique<OperateAttachment>(*window, state, *items);
        backups = std::make_unique<BackupMenus>(*window, state, link->session().link(), settings);
        backups->bind(link->session());
        tools = std::make_unique<MemoryTools>(*window, state, link->session().link(), settings, link->transferDriver(),
                                              link->transferView());
    }
    void start()
    {
        frmMorvane::StartOptions options;
        options.showSplash = false;
        window->Form_Load(options);
        window->show();
        link->start();
    }
    ~BackupProgram()
    {
        tools.reset();
        backups.reset();
        operate.reset();
        items.reset();
        link.reset();
        window.reset();
    }
    LinkController &ctl() { return link->session().link(); }
    QAction *entry(const char *name) { return window->action(QLatin1String(name)); }
    // Connected, the start-up done, no scan or transfer running and the NCE menu open.
    bool idle()
    {
        return state.link().bConnected && state.link().bSystemFound && state.startup().bStartupDone &&
               !state.link().bNCECabRescan && !state.transfers().bNCECabs && state.transfers().bCabDataRead &&
               !ctl().transferBusy() && !backups->running() && window->itemEnabled(QStringLiteral("mnuNCE")) &&
               !frmWaitNCEData::find(*window);
    }

    // Starts the program and waits until it is idle; false when it does not come to rest.
    bool startIdle()
    {
        start();
        return QTest::qWaitFor([&] { return idle(); }, 180000);
    }
    // The titles of the boxes shown so far, for a failure's message.
    QString shownTitles() const { return messages.titles().join(QLatin1Char(',')); }
    // Runs a Diagnostics entry and waits for the window it opens (`tool` of the memory tools) to show; null when
    // it does not.
    template <typename Window>
    Window *openTool(const char *name, Window *(MemoryTools::*tool)() const)
    {
        window->runHandler(QLatin1String(name));
        const auto shown = [&] { return (tools.get()->*tool)() && (tools.get()->*tool)()->isVisible(); };
        return QTest::qWaitFor(shown, 60000) ? (tools.get()->*tool)() : nullptr;
    }

    Settings settings; // the server reads its ports from the same file
    MorvaneState state;
    ScriptedMessages messages;
    ScriptedFileChooser files;
    std::unique_ptr<frmMorvane> window;
    std::unique_ptr<LinkAttach> link;
    std::unique_ptr<ItemListAttachment> items;
    std::unique_ptr<OperateAttachment> operate;
    std::unique_ptr<BackupMenus> backups;
    std::unique_ptr<MemoryTools> tools;
};
