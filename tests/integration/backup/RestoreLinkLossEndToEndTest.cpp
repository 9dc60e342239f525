// As a user would, against a simulated PowerCab and SB5 behind the USB interface: the link drops while a restore's
// question is up (Yes pressed while the program shows no station) or while its file dialog is open, and comes back
// before the file is chosen. The good backup is not called a wrong file, and nothing of it is written: the user is
// told that the connection was lost, and the menus are free again.
#include "TestMain.h"
#include "BackupProgram.h"
#include "link/ConnectionWatch.h"
#include "ncedata/MacroMenus.h"
#include "transfer/BackupText.h"

#include <QTemporaryDir>

#include <functional>

namespace {

// Boxes answered from the script, with something done while the box is up (a real box runs the event loop).
class BoxesWithPause : public ScriptedMessages
{
public:
    std::function<void(const QString &title)> whileUp;
    Msg::Answer MsgBoxCentre(const QString &message, Msg::Style style, const QString &title) override
    {
        if (whileUp)
            whileUp(title);
        return ScriptedMessages::MsgBoxCentre(message, style, title);
    }
};

class DialogsWithPause : public ScriptedFileChooser
{
public:
    std::function<void()> whileUp;
    QString openPath(const SaveRequest &request) override
    {
        if (whileUp)
            whileUp();
        return ScriptedFileChooser::openPath(request);
    }
};

} // namespace

class RestoreLinkLossEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void aRestoreWhoseLinkDroppedWritesNothing_data()
    {
        QTest::addColumn<QString>("system");
        QTest::newRow("PowerCab") << "powercab";
        QTest::newRow("SB5") << "sb5";
    }

    void aRestoreWhoseLinkDroppedWritesNothing()
    {
        QFETCH(QString, system);
        struct Case {
            const char *entry;
            std::uint32_t from;
            int lines;
            bool atQuestion; // the link drops while the question is up, else while the file dialog is open
        };
        const Case cases[] = {
            {"mnuNCECnstRest", 0x0D00, 8, true},
            {"mnuNCECnstRest", 0x0D00, 8, false},
            {"mnuNCEMacrRest", 0x0E00, 16, true},
        };

        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(system, pty, dir.filePath(QStringLiteral("received.log"))));

        BackupProgram p(pty);
        BoxesWithPause boxes;
        DialogsWithPause dialogs;
        p.window->setMessageService(&boxes);
        FileDialogs::install(*p.window, &dialogs);
        auto macros = std::make_unique<MacroMenus>(*p.window, p.state, *p.link, p.settings);
        p.start();
        QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 180000), qPrintable(boxes.titles().join(QLatin1Char(','))));

        const auto connected = [&] { return p.state.link().bConnected && p.state.link().bSystemFound; };
        bool dropped = false, back = false;
        const auto drop = [&] {
            dropped = sim.control().request(QStringLiteral("hangup 3000")).ok &&
                      QTest::qWaitFor([&] { return !connected(); }, 60000);
        };
        const auto comeBack = [&] { back = QTest::qWaitFor(connected, 180000); };

        for (const Case &c : cases) {
            const QString what = QLatin1String(c.entry) + (c.atQuestion ? QStringLiteral(", at the question")
                                                                         : QStringLiteral(", in the file dialog"));
            // A good backup of the area, every byte 0xA5, unlike what the station holds.
            QString text;
            for (int i = 0; i < c.lines; ++i)
                text += backup::line(BackupLineForm::Line16, c.from + std::uint32_t(16 * i),
                                     QStringLiteral("A5").repeated(16));
            text += QStringLiteral("\r\n");
            const QString path = dir.filePath(QLatin1String(c.entry) + QStringLiteral(".mbk"));
            QVERIFY(writeBackupFile(path, text));
            const QByteArray before = sim.dump(c.from, 16 * c.lines);
            QVERIFY(!before.isEmpty());

            QAction *restore = p.entry(c.entry);
            QVERIFY2(QTest::qWaitFor([&] { return p.idle() && restore->isEnabled(); }, 180000), qPrintable(what));
            const qsizetype logBefore = sim.received().size();
            const qsizetype shown = boxes.asked().size();
            dropped = back = false;
            if (c.atQuestion) {
                // Yes is pressed with no station connected; the dialog, if one opens, is answered once it is back.
                boxes.whileUp = [&](const QString &title) {
                    if (title == QLatin1String("Confirm Action"))
                        drop();
                };
                dialogs.whileUp = comeBack;
            } else {
                boxes.whileUp = nullptr;
                dialogs.whileUp = [&] {
                    drop();
                    comeBack();
                };
            }
            boxes.answer(Msg::Yes);
            dialogs.answer(path);
            restore->trigger();
            QVERIFY2(QTest::qWaitFor([&] { return boxes.asked().size() > shown + 1; }, 180000), qPrintable(what));
            boxes.whileUp = nullptr;
            dialogs.whileUp = nullptr;
            QVERIFY2(dropped, qPrintable(what));
            QVERIFY2(c.atQuestion || back, qPrintable(what));
            QCOMPARE(boxes.asked().at(shown).title, QStringLiteral("Confirm Action"));
            QCOMPARE(boxes.asked().at(shown + 1).message, ConnectionWatch::ConnectionLost);
            QCOMPARE(boxes.asked().at(shown + 1).title, QStringLiteral("Connection Error"));

            // Nothing was written; the menus come back once the station is found again.
            QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 180000), qPrintable(what));
            QCOMPARE(sim.dump(c.from, 16 * c.lines), before);
            for (const QString &line : sim.received().mid(logBefore))
                QVERIFY2(!line.startsWith(QLatin1String("8E ")) && !line.startsWith(QLatin1String("B4 ")),
                         qPrintable(what + QStringLiteral(": ") + line));
            QCOMPARE(boxes.asked().size(), shown + 2);
        }
        macros.reset();
    }
};

MORVANE_QTEST_MAIN(RestoreLinkLossEndToEnd)
#include "RestoreLinkLossEndToEndTest.moc"
