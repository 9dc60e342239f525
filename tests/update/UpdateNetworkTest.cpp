// The check for a newer release and the set-up download through libcurl, against an FTP server and a web host
// of our own on 127.0.0.1: up to date, newer, a record that names no release, a missing record, servers down or
// silent, the check-log request as the host receives it, and a download kept only when its size and hash match.
#include "TestMain.h"
#include "update/CurlTransfers.h"
#include "update/ReleaseVersion.h"
#include "update/SetupDownload.h"
#include "update/UpdateServer.h"
#include "update/VersionCheck.h"

#include "LocalServers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {
using Result = VersionCheck::Result;

// Byte i is i*13+1 cut to a char, a pattern that differs from the FTP test's bytes.
QByteArray setupBytes(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(i * 13 + 1));
    return b;
}

// Short enough that a silent host ends a test quickly, long enough for a busy machine to answer on loopback.
UpdateTimings quick()
{
    // Each field bounds one stage of a transfer; the test uses short values so that down or silent
    // servers fail within seconds.
    UpdateTimings t;
    t.connect = 20s;
    t.stall = 3s;
    t.checkLog = 3s;
    t.record = 30s;
    return t;
}
} // namespace

class UpdateNetworkTest : public QObject
{
    Q_OBJECT

    LocalServers servers;
    // Holds the settings file and the downloaded files for the whole run.
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    // One transfer object shared by every check and download in this class.
    CurlTransfers network;

    // Built again from the settings on each call, so a test can change the copy it gets without
    // affecting later tests.
    UpdateServer server() { return UpdateServer::fromSettings(*settings); }
    // Checks against running version 4.4.3 and waits up to two minutes for finished; on a timeout
    // it returns a default Outcome.
    VersionCheck::Outcome check(const UpdateServer &s, bool sendDetails = true)
    {
        VersionCheck c(network, quick());
        QSignalSpy done(&c, &VersionCheck::finished);
        // When sendDetails is false no query is passed, and checkLogRequestCarriesTheQuery expects
        // that to send nothing to the web host.
        c.start(s, sendDetails ? std::optional<QString>(QStringLiteral("accesstype=ManCheckBegin")) : std::nullopt,
                *ReleaseVersion::parse(QStringLiteral("4.4.3")));
        if (!done.wait(120000))
            return {};
        return done.at(0).at(0).value<VersionCheck::Outcome>();
    }
    SetupDownload::Outcome download(const QByteArray &record, const QString &path)
    {
        // A record that does not parse gives a default Outcome without starting a download.
        const auto parsed = VersionRecord::parse(QString::fromLatin1(record));
        if (!std::holds_alternative<VersionRecord>(parsed))
            return {};
        SetupDownload d(network, quick());
        QSignalSpy done(&d, &SetupDownload::finished);
        d.start(server(), std::nullopt, std::get<VersionRecord>(parsed), path);
        if (!done.wait(120000))
            return {};
        return done.at(0).at(0).value<SetupDownload::Outcome>();
    }

private slots:
    // The Outcome types are registered so QSignalSpy can store them; the servers start once and
    // serve every test in this class.
    void initTestCase()
    {
        qRegisterMetaType<VersionCheck::Outcome>();
        qRegisterMetaType<SetupDownload::Outcome>();
        QVERIFY(servers.start());
        settings = std::make_unique<Settings>(dir.filePath(QStringLiteral("t.conf")));
        servers.configure(*settings);
    }

    // libcurl and the libraries under it take memory only once the network is used.
    void networkLibraryLoadedByTheFirstTransfer()
    {
        // Reads this process's memory map, a Linux file, and looks for libcurl among the mapped
        // libraries.
        const auto curlMapped = [] {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcurl");
        };
        // This test comes first after initTestCase, so no transfer has run yet when it checks.
        QVERIFY(!curlMapped());
        servers.publish(kVersionRecord, "Morvane44-003-SetUp.exe\n");
        QCOMPARE(int(check(server()).result), int(Result::UpToDate));
        QVERIFY(curlMapped());
    }

    void recordOutcomes_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("version");
        // The record's first line names the set-up file, and its version reads as 4.4.003, equal
        // to the running 4.4.3.
        QTest::addRow("up to date") << QByteArray("Morvane44-003-SetUp.exe\nNothing new") << int(Result::UpToDate)
                                    << "4.4.003";
        // Joining the digits would read the running 4.4.3 as 443 and this record as 4430.
        QTest::addRow("newer") << QByteArray("Morvane44-030-SetUp.exe\nFixes") << int(Result::Newer) << "4.4.030";
        // An older release is reported as up to date, not as newer.
        QTest::addRow("older") << QByteArray("Morvane43-999-SetUp.exe\n") << int(Result::UpToDate) << "4.3.999";
        QTest::addRow("names no release")
            << QByteArray("Latest version: see the web page\n") << int(Result::Malformed) << "";
        // An empty record counts as a failed fetch, not as a malformed record.
        QTest::addRow("empty record") << QByteArray() << int(Result::FetchFailed) << "";
    }
    void recordOutcomes()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, result);
        QFETCH(QString, version);
        servers.publish(kVersionRecord, record);
        const VersionCheck::Outcome o = check(server());
        QCOMPARE(int(o.result), result);
        if (!version.isEmpty())
            QCOMPARE(o.record.versionText, version);
        // Both failure outcomes must explain themselves in detail.
        if (o.result == Result::Malformed || o.result == Result::FetchFailed)
            QVERIFY(!o.detail.isEmpty());
    }

    void checkLogRequestCarriesTheQuery()
    {
        servers.publish(kVersionRecord, "Morvane44-003-SetUp.exe\n");
        const int before = int(servers.webRequests().size());
        QCOMPARE(int(check(server()).result), int(Result::UpToDate));
        // The check-log request can reach the host after the check has finished, so the count is
        // polled for up to a minute.
        QTRY_COMPARE_WITH_TIMEOUT(int(servers.webRequests().size()), before + 1, 60000);
        QCOMPARE(servers.webRequests().last(), QStringLiteral("GET /checklog/checklog.php?accesstype=ManCheckBegin"));
        // Without the user's agreement nothing goes to the web host; the record is still fetched.
        QCOMPARE(int(check(server(), false).result), int(Result::UpToDate));
        QCOMPARE(int(servers.webRequests().size()), before + 1);
    }

    void serversDownOrSilent_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("result");
        // A down web host makes the check Unreachable, while a silent one still lets the record
        // decide the result.
        QTest::addRow("web host down") << "web closed" << int(Result::Unreachable);
        QTest::addRow("web host silent") << "web silent" << int(Result::UpToDate);
        // Both a refused and a silent FTP port give ConnectionFailed.
        QTest::addRow("FTP server down") << "ftp closed" << int(Result::ConnectionFailed);
        QTest::addRow("FTP server silent") << "ftp silent" << int(Result::ConnectionFailed);
        // The account and its right password, but the server offers no TLS: the password is not sent.
        QTest::addRow("account without TLS") << "ftp account" << int(Result::ConnectionFailed);
        // Clearing the host leaves the check with nothing configured.
        QTest::addRow("no server set") << "none" << int(Result::NotConfigured);
    }
    void serversDownOrSilent()
    {
        QFETCH(QString, which);
        QFETCH(int, result);
        servers.publish(kVersionRecord, "Morvane44-003-SetUp.exe\n");
        UpdateServer s = server();
        if (which == QLatin1String("web closed"))
            s.webPort = LocalServers::closedPort();
        else if (which == QLatin1String("web silent"))
            s.webPort = servers.silentPort; // the request went out; the answer is not waited for beyond its time
        else if (which == QLatin1String("ftp closed"))
            s.ftpPort = LocalServers::closedPort();
        else if (which == QLatin1String("ftp silent"))
            s.ftpPort = servers.silentPort;
        else if (which == QLatin1String("ftp account")) {
            s.user = LocalServers::user;
            s.password = LocalServers::password;
        }
        else
            s.host.clear();
        QElapsedTimer clock;
        clock.start();
        const VersionCheck::Outcome o = check(s);
        QCOMPARE(int(o.result), result);
        // A silent host is given up after its time, not waited for.
        QVERIFY(clock.elapsed() < 60000);
        // Each failing row checks that its detail does not carry the account password.
        if (result != int(Result::UpToDate) && result != int(Result::NotConfigured))
            QVERIFY(!o.detail.contains(LocalServers::password));
    }

    void downloadKeptOnlyWhenItMatches_data()
    {
        QTest::addColumn<QString>("checks");
        QTest::addColumn<int>("result");
        const QByteArray bytes = setupBytes(300000);
        // The hash of the exact bytes published, as lowercase hex, for the matching row.
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        QTest::addRow("no checks given") << QString() << int(SetupDownload::Result::Done);
        // Each check is an extra line after the file name in the record.
        QTest::addRow("size and hash match") << "\nSize: 300000\nSHA-256: " + hash << int(SetupDownload::Result::Done);
        // One byte short of the real size.
        QTest::addRow("wrong size") << "\nSize: 299999" << int(SetupDownload::Result::CheckFailed);
        QTest::addRow("wrong hash") << "\nSHA-256: " + QString(64, QLatin1Char('0'))
                                    << int(SetupDownload::Result::CheckFailed);
        // missing is a marker that makes the test ask for an unpublished name.
        QTest::addRow("missing file") << "missing" << int(SetupDownload::Result::Failed);
    }
    void downloadKeptOnlyWhenItMatches()
    {
        QFETCH(QString, checks);
        QFETCH(int, result);
        const QByteArray bytes = setupBytes(300000);
        servers.publish(QStringLiteral("Morvane44-351-SetUp.exe"), bytes);
        // 352 is never published, so that row asks the server for a file it does not have.
        const QString name = checks == QLatin1String("missing") ? QStringLiteral("Morvane44-352-SetUp.exe")
                                                                : QStringLiteral("Morvane44-351-SetUp.exe");
        const QString path = dir.filePath(QStringLiteral("saved.exe"));
        // An earlier file of the chosen name stays whole unless the new one is kept.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier");
        old.close();
        const SetupDownload::Outcome o =
            download(name.toLatin1() + (checks == QLatin1String("missing") ? QString() : checks).toLatin1(), path);
        QCOMPARE(int(o.result), result);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The new bytes replace the file only on Done; every other result must leave earlier in
        // place.
        QCOMPARE(saved.readAll(), result == int(SetupDownload::Result::Done) ? bytes : QByteArray("earlier"));
        // Nothing partial is left beside it.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("saved.exe*")}, QDir::Files),
                 QStringList{QStringLiteral("saved.exe")});
    }

    void cancelledDownloadLeavesNothing()
    {
        // 3,000,000 bytes, large enough that cancel() runs while the transfer is still under way.
        servers.publish(QStringLiteral("Morvane44-351-SetUp.exe"), setupBytes(3000000));
        const QString path = dir.filePath(QStringLiteral("cancelled.exe"));
        SetupDownload d(network, quick());
        QSignalSpy done(&d, &SetupDownload::finished);
        d.start(server(), std::nullopt,
                std::get<VersionRecord>(VersionRecord::parse(QStringLiteral("Morvane44-351-SetUp.exe"))), path);
        // Cancelling right after start must still end with one finished signal, reporting
        // Cancelled.
        d.cancel();
        QVERIFY(done.wait(120000));
        QCOMPARE(int(done.at(0).at(0).value<SetupDownload::Outcome>().result), int(SetupDownload::Result::Cancelled));
        // No file whose name begins with cancelled may remain, partial or whole.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("cancelled*")}, QDir::Files), QStringList());
    }

    void downloadReportsProgress()
    {
        const QByteArray bytes = setupBytes(2000000);
        servers.publish(QStringLiteral("Morvane44-351-SetUp.exe"), bytes);
        SetupDownload d(network, quick());
        QSignalSpy done(&d, &SetupDownload::finished);
        QSignalSpy progress(&d, &SetupDownload::progress);
        d.start(server(), std::nullopt,
                std::get<VersionRecord>(VersionRecord::parse(QStringLiteral("Morvane44-351-SetUp.exe"))),
                dir.filePath(QStringLiteral("progress.exe")));
        QVERIFY(done.wait(120000));
        QCOMPARE(int(done.at(0).at(0).value<SetupDownload::Outcome>().result), int(SetupDownload::Result::Done));
        QVERIFY(!progress.isEmpty());
        // The last progress report gives the full size as both bytes received and total.
        QCOMPARE(progress.last().at(0).toLongLong(), qint64(bytes.size()));
        QCOMPARE(progress.last().at(1).toLongLong(), qint64(bytes.size()));
    }
};

// The project's own main macro runs this test class without a GUI.
MORVANE_QTEST_GUILESS_MAIN(UpdateNetworkTest)
#include "UpdateNetworkTest.moc"
