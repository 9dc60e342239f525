// As a new user would, against a simulated PowerCab behind the USB interface and a serial PowerPro: a backup of
// every kind that has lost its last line, is one byte short, or is cut inside a line, is refused by its restore
// entry of the NCE menu, with the station's memory unchanged and not one memory write on the line; the menus are
// free again afterwards. A file one byte long is refused too where it is not a colon file of the whole area (which
// is read as the area's lines: see the restore file's own test).
#include "TestMain.h"
#include "BackupProgram.h"
#include "ncedata/MacroMenus.h"
#include "transfer/BackupText.h"

#include <QTemporaryDir>

#include <functional>

namespace {

struct Kind {
    const char *entry;
    BackupLineForm form;
    QList<std::uint32_t> lines; // the addresses of a whole backup
    const char *refusal;
    bool confirm;   // the restore asks before it reads the file
    bool wholeArea; // colon lines of the system's whole area: anything after them is cut away, never written
};

// How a backup is damaged, and whether the refusal is the file-kind one (else that of a damaged file).
struct Damage {
    const char *name;
    std::function<QString(const QString &whole, const QString &lastLine)> apply; // the line with its CR LF
    bool wrongKind;
    bool after; // only adds after the closing CR LF
};

const Damage kDamages[] = {
    {"one byte long", [](const QString &w, const QString &) { return w + QLatin1Char('0'); }, false, true},
    {"its last line lost",
     [](const QString &w, const QString &last) { return w.chopped(last.size() + 2) + QStringLiteral("\r\n"); }, true,
     false},
    {"one byte short", [](const QString &w, const QString &) { return w.chopped(1); }, false, false},
    {"cut inside its last line", [](const QString &w, const QString &) { return w.chopped(21); }, false, false},
};

QList<std::uint32_t> run(std::uint32_t from, int count, int step = 16)
{
    QList<std::uint32_t> a;
    for (int i = 0; i < count; ++i)
        a << from + std::uint32_t(step * i);
    return a;
}

} // namespace

class TruncatedRestoreEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void aDamagedBackupIsRefusedWithNothingSent_data()
    {
        QTest::addColumn<QString>("system");
        QTest::newRow("PowerCab") << "powercab";
        QTest::newRow("PowerPro") << "powerpro";
    }

    void aDamagedBackupIsRefusedWithNothingSent()
    {
        QFETCH(QString, system);
        const bool usb = system == QLatin1String("powercab");
        const char *forThis = "   \r\nfor this NCE System ";
        QList<Kind> kinds;
        if (usb) {
            kinds = {
                {"mnuNCESystRest", BackupLineForm::System, run(0x0040, 2), "Not a System Backup File", true, true},
                {"mnuNCECnstRest", BackupLineForm::Line16, run(0x0D00, 8), "Not a Consist Backup File", true, true},
                {"mnuNCEMacrRest", BackupLineForm::Line16, run(0x0E00, 16), "Not a Macro Backup File", true, true},
                {"mnuNCEHandRest", BackupLineForm::Line16, run(0x0200, 64), "Not a Handheld Backup File", true, true},
                {"mnuNCEComboRest", BackupLineForm::Line16, backup::comboAddresses(nce::SystemKind::PowerCab),
                 "Not a Combo Backup File", false, false},
            };
        } else {
            kinds = {
                {"mnuNCESystRest", BackupLineForm::System, run(0xDC00, 5), "Not a System Backup File", true, true},
                {"mnuNCECnstRest", BackupLineForm::Line16, run(0xF500, 96), "Not a Consist Backup File", true, true},
                {"mnuNCEMacrRest", BackupLineForm::Line20, run(0xC800, 64, 20), "Not a Macro Backup File", true, true},
                // One cab of eight: not the whole area, so nothing is cut.
                {"mnuNCEHandRest", BackupLineForm::Line16, run(0x8A00, 16), "Not a Handheld Backup File", true, false},
            };
        }

        QTemporaryDir dir;
        BackupSim sim;
        const QString pty = dir.filePath(QStringLiteral("pty"));
        QVERIFY(sim.start(system, pty, dir.filePath(QStringLiteral("received.log"))));

        BackupProgram p(pty);
        auto macros = std::make_unique<MacroMenus>(*p.window, p.state, *p.link, p.settings);
        QVERIFY2(p.startIdle(), qPrintable(p.shownTitles()));

        for (const Kind &k : kinds) {
            for (const Damage &d : kDamages) {
                if (d.after && k.wholeArea)
                    continue;
                const QString entry = QLatin1String(k.entry);
                const QString what = entry + QStringLiteral(", ") + QLatin1String(d.name);
                // The whole backup, every byte 0xA5, unlike what the station holds; then its damage.
                const int bytes = backup::bytesPerLine(k.form);
                QString whole, last;
                for (std::uint32_t a : k.lines) {
                    last = backup::line(k.form, a, QStringLiteral("A5").repeated(bytes));
                    whole += last;
                }
                whole += QStringLiteral("\r\n");
                const QString path = dir.filePath(entry + QStringLiteral(".mbk"));
                QVERIFY(writeBackupFile(path, d.apply(whole, last)));
                const std::uint32_t from = k.lines.first();
                const int length = int(k.lines.last() - from) + bytes;
                const QByteArray before = sim.dump(from, length);
                const qsizetype logBefore = sim.received().size();
                const qsizetype shown = p.messages.asked().size();

                QAction *restore = p.entry(k.entry);
                QVERIFY2(QTest::qWaitFor([&] { return p.idle() && restore->isEnabled(); }, 60000), qPrintable(what));
                if (k.confirm)
                    p.messages.answer(Msg::Yes);
                p.files.answer(path);
                restore->trigger();
                const qsizetype refusalAt = shown + (k.confirm ? 1 : 0);
                QVERIFY2(QTest::qWaitFor([&] { return p.messages.asked().size() > refusalAt; }, 60000),
                         qPrintable(what));
                const bool combo = entry == QLatin1String("mnuNCEComboRest");
                const QString refusal = d.wrongKind || combo
                                            ? QLatin1String(k.refusal) + QLatin1String(forThis)
                                            : QStringLiteral("Address / Data Error in Backup File - Error 13");
                QCOMPARE(p.messages.asked().at(refusalAt).message, refusal);
                QCOMPARE(p.messages.asked().at(refusalAt).title, QStringLiteral("Incorrect File Format"));

                // Nothing reached the station: the menus come back with its memory as it was.
                QVERIFY2(QTest::qWaitFor([&] { return p.idle(); }, 60000), qPrintable(what));
                QCOMPARE(sim.dump(from, length), before);
                for (const QString &line : sim.received().mid(logBefore))
                    QVERIFY2(!line.startsWith(QLatin1String("8E ")) && !line.startsWith(QLatin1String("B4 ")),
                             qPrintable(what + QStringLiteral(": ") + line));
                QCOMPARE(p.messages.asked().size(), refusalAt + 1);
            }
        }
        macros.reset();
    }
};

MORVANE_QTEST_MAIN(TruncatedRestoreEndToEnd)
#include "TruncatedRestoreEndToEndTest.moc"
