// The FTP client against a small server of our own on 127.0.0.1: chunked downloads and uploads with their
// progress events, the files written and read back byte for byte in passive and active mode, a missing or empty
// remote file, a refused login, a download cancelled from the progress handler, the directory and file commands,
// and names that must not reach the server.
#include "update/clsFTP.h"

#include "FakeFtpServer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Events = QList<QPair<qint32, qint32>>;
// Registers the list of (done, total) pairs so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Events)

class FtpClientTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<FakeFtpServer> server;
    std::unique_ptr<clsFTP> ftp;

    // Sets the mode and binary type before connecting, then returns OpenConnection's result so
    // that callers can QVERIFY the login.
    bool login(bool passive = true)
    {
        if (passive)
            ftp->SetModePassive();
        else
            ftp->SetModeActive();
        ftp->SetTransferBinary();
        ftp->setPort(server->port());
        return ftp->OpenConnection(QStringLiteral("127.0.0.1"), server->user, server->password);
    }
    // Byte i is i*7+3 cut to a char, so neighbouring bytes differ and a shifted or cut-short copy
    // fails the comparison.
    static QByteArray bytes(int n)
    {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char(i * 7 + 3));
        return b;
    }
    // A file that cannot be opened reads as <missing>, which differs even from empty content, so
    // the file's absence fails every comparison.
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Turns each recorded FileTransferProgress emission into a pair of its first two arguments.
    static Events events(const QSignalSpy &spy)
    {
        Events e;
        for (const auto &args : spy)
            e << qMakePair(args.at(0).value<qint32>(), args.at(1).value<qint32>());
        return e;
    }

private slots:
    // A new server and client for every test, so seeded files, the command log and the connection
    // state never carry over.
    void init()
    {
        server = std::make_unique<FakeFtpServer>();
        ftp = std::make_unique<clsFTP>();
    }
    // Closes the client before the server is destroyed.
    void cleanup()
    {
        ftp->CloseConnection();
        ftp.reset();
        server.reset();
    }

    void download_data()
    {
        QTest::addColumn<bool>("passive");
        QTest::addColumn<int>("size");
        QTest::addColumn<Events>("expected");
        for (bool passive : {true, false}) {
            const char *mode = passive ? "passive" : "active";
            // Both rows expect one event for each 255-byte step: 300 bytes give 255 and then 300.
            QTest::addRow("%s, 300 bytes", mode) << passive << 300 << Events{{255, 300}, {300, 300}};
            // 510 bytes fill exactly two steps, and the rows expect one more event repeating 510
            // after them.
            QTest::addRow("%s, 510 bytes", mode) << passive << 510 << Events{{255, 510}, {510, 510}, {510, 510}};
            QTest::addRow("%s, 1 byte", mode) << passive << 1 << Events{{1, 1}};
        }
        // An empty expected list leaves only the final-event check at the end of the test.
        QTest::addRow("passive, 100 kB") << true << 100000 << Events{};
    }
    void download()
    {
        QFETCH(bool, passive);
        QFETCH(int, size);
        QFETCH(Events, expected);
        // The space in the name checks that the full name reaches RETR as a single argument.
        server->files[QStringLiteral("/public_html/download_files/Set Up.exe")] = bytes(size);
        server->directories.insert(QStringLiteral("/public_html/download_files"));
        QVERIFY(login(passive));
        // The trailing slash is kept so the server has to drop it before it can match the
        // directory.
        QVERIFY(ftp->SetFTPDirectory(QStringLiteral("/public_html/download_files/")));
        // A longer file of the same name is replaced, not overwritten in part.
        const QString local = dir.filePath(QStringLiteral("got.exe"));
        {
            QFile old(local);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // The old file is size + 500 bytes of x, so a download written over it without
            // truncation would leave x bytes at the end and fail the byte comparison.
            old.write(QByteArray(size + 500, 'x'));
        }
        QSignalSpy progress(ftp.get(), &clsFTP::FileTransferProgress);
        QVERIFY2(ftp->FTPDownloadFile(local, QStringLiteral("Set Up.exe")), qPrintable(ftp->GetLastErrorMessage()));
        QCOMPARE(read(local), bytes(size));
        const Events got = events(progress);
        if (!expected.isEmpty())
            QCOMPARE(got, expected);
        // Whatever the steps, the last event must report the whole size as both done and total.
        QCOMPARE(got.last(), qMakePair(qint32(size), qint32(size)));
        // The bare name is logged, so after SetFTPDirectory the client sends names relative to
        // that directory.
        QVERIFY(server->commands.contains(QStringLiteral("RETR Set Up.exe")));
        // The space in PORT keeps other commands that begin with those letters from matching.
        QVERIFY(!server->commands.filter(passive ? QStringLiteral("PASV") : QStringLiteral("PORT ")).isEmpty());
    }

    void downloadOfNothing_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addRow("missing") << false;
        QTest::addRow("empty") << true;
    }
    void downloadOfNothing()
    {
        QFETCH(bool, present);
        if (present)
            server->files[QStringLiteral("/CurrentVersion.txt")] = QByteArray();
        QVERIFY(login());
        const QString local = dir.filePath(QStringLiteral("none.txt"));
        // The server has no file, or a file of zero bytes; the test expects both to fail the
        // download with no local file, no error text and no RETR sent.
        QVERIFY(!ftp->FTPDownloadFile(local, QStringLiteral("CurrentVersion.txt")));
        QVERIFY(!QFile::exists(local));
        QCOMPARE(ftp->GetLastErrorMessage(), QString());
        QVERIFY(server->commands.filter(QStringLiteral("RETR")).isEmpty());
    }

    void refusedLogin()
    {
        ftp->setPort(server->port());
        // The fake server answers a wrong password with 530.
        QVERIFY(!ftp->OpenConnection(QStringLiteral("127.0.0.1"), server->user, QStringLiteral("wrongPass1")));
        const QString error = ftp->GetLastErrorMessage();
        QVERIFY2(error.startsWith(QStringLiteral("InternetConnect error code: 530")), qPrintable(error));
        // Handed out once.
        QCOMPARE(ftp->GetLastErrorMessage(), QString());
        QVERIFY(!ftp->isConnected());
        // The password never appears in the failure text.
        QVERIFY(!error.contains(QStringLiteral("wrongPass1")));
    }

    // The probe takes a free port and releases it at the end of the block, so the connection
    // should find nothing listening there.
    void noServerListening()
    {
        quint16 closedPort;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost);
            closedPort = probe.serverPort();
        }
        ftp->setPort(closedPort);
        QVERIFY(!ftp->OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("p")));
        QVERIFY(ftp->GetLastErrorMessage().startsWith(QStringLiteral("InternetConnect error code: ")));
        // Closing what is not open does no harm, twice.
        ftp->CloseConnection();
        ftp->CloseConnection();
    }

    void cancelFromProgressHandler()
    {
        // 40 steps of 255 bytes, enough that the transfer is still running at the second progress
        // event.
        server->files[QStringLiteral("/big.exe")] = bytes(255 * 40);
        QVERIFY(login());
        int events = 0;
        // Closing the connection from inside the progress handler must stop the download after
        // that event, so exactly two events arrive and the failure names the read step.
        connect(ftp.get(), &clsFTP::FileTransferProgress, this, [&] {
            if (++events == 2)
                ftp->CloseConnection();
        });
        const QString local = dir.filePath(QStringLiteral("big.exe"));
        QVERIFY(!ftp->FTPDownloadFile(local, QStringLiteral("big.exe")));
        QCOMPARE(events, 2);
        QVERIFY(ftp->GetLastErrorMessage().startsWith(QStringLiteral("InternetReadFile")));
    }

    void upload_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<Events>("expected");
        // Even an empty upload is expected to report one event, 0 of 0.
        QTest::addRow("empty") << 0 << Events{{0, 0}};
        QTest::addRow("300 bytes") << 300 << Events{{255, 300}, {300, 300}};
    }
    void upload()
    {
        QFETCH(int, size);
        QFETCH(Events, expected);
        const QString local = dir.filePath(QStringLiteral("up.bin"));
        {
            QFile f(local);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes(size));
        }
        QVERIFY(login());
        QSignalSpy progress(ftp.get(), &clsFTP::FileTransferProgress);
        QVERIFY2(ftp->FTPUploadFile(local, QStringLiteral("up.bin")), qPrintable(ftp->GetLastErrorMessage()));
        QCOMPARE(events(progress), expected);
        // The file is stored at /up.bin because the client never changed directory from the root.
        QVERIFY(server->files.contains(QStringLiteral("/up.bin")));
        QCOMPARE(server->files.value(QStringLiteral("/up.bin")), bytes(size));
    }

    void wholeFileTransfers()
    {
        const QString local = dir.filePath(QStringLiteral("whole.bin"));
        {
            QFile f(local);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes(700));
        }
        QVERIFY(login());
        QVERIFY(ftp->SimpleFTPPutFile(local, QStringLiteral("whole.bin")));
        // One file, put and then fetched back, checks both directions byte for byte.
        QCOMPARE(server->files.value(QStringLiteral("/whole.bin")), bytes(700));
        const QString back = dir.filePath(QStringLiteral("back.bin"));
        QVERIFY(ftp->SimpleFTPGetFile(back, QStringLiteral("whole.bin")));
        QCOMPARE(read(back), bytes(700));
    }

    void directoryAndFileCommands()
    {
        server->files[QStringLiteral("/a.txt")] = "a";
        QVERIFY(login());
        // MKD with a relative name resolves against the root, so the server records /logs.
        QVERIFY(ftp->CreateFTPDirectory(QStringLiteral("logs")));
        QVERIFY(ftp->SetFTPDirectory(QStringLiteral("/logs")));
        QCOMPARE(ftp->GetFTPDirectory(), QStringLiteral("/logs"));
        QVERIFY(ftp->SetFTPDirectory(QStringLiteral("/")));
        QVERIFY(ftp->RenameFTPFile(QStringLiteral("a.txt"), QStringLiteral("b.txt")));
        // Only /b.txt remains, so the rename removed the old name instead of copying the file.
        QCOMPARE(server->files.keys(), QStringList{QStringLiteral("/b.txt")});
        QCOMPARE(ftp->GetFTPFileSize(QStringLiteral("b.txt")), 1);
        // A missing file reports -1 as its size.
        QCOMPARE(ftp->GetFTPFileSize(QStringLiteral("a.txt")), -1);
        QVERIFY(ftp->DeleteFTPFile(QStringLiteral("b.txt")));
        QVERIFY(ftp->RemoveFTPDirectory(QStringLiteral("/logs")));
        QVERIFY(!server->directories.contains(QStringLiteral("/logs")));
        // A failed command leaves the server's own reply behind.
        QVERIFY(!ftp->SetFTPDirectory(QStringLiteral("/nowhere")));
        QCOMPARE(ftp->GetLastErrorMessage(),
                 QStringLiteral("FtpSetCurrentDirectory error code: 550 Message: 550 No such directory"));
    }

    void namesThatMustNotReachTheServer_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("remote");
        // Blank names are whitespace only; the line break in the last row would split the name
        // into a second command line, DELE y, on a server that reads up to CRLF.
        QTest::addRow("blank local") << QStringLiteral("   ") << QStringLiteral("x.exe");
        QTest::addRow("blank remote") << QStringLiteral("x.exe") << QStringLiteral("  ");
        QTest::addRow("remote with a line break") << QStringLiteral("x.exe") << QStringLiteral("x.exe\r\nDELE y");
    }
    void namesThatMustNotReachTheServer()
    {
        QFETCH(QString, local);
        QFETCH(QString, remote);
        QVERIFY(login());
        const int before = int(server->commands.size());
        // A blank local name is passed as it is, because joining it to the temporary directory
        // would make it a real path.
        const QString path = local.trimmed().isEmpty() ? local : dir.filePath(local);
        QVERIFY(!ftp->FTPDownloadFile(path, remote));
        QVERIFY(!ftp->FTPUploadFile(path, remote));
        // The log length is unchanged, so neither call sent any command once logged in.
        QCOMPARE(server->commands.size(), before);
    }
};

QTEST_GUILESS_MAIN(FtpClientTest)
#include "FtpClientTest.moc"
