// The update window, the support window and the scheduled check as a user meets them, against an FTP server and
// a web host of our own on 127.0.0.1: a check by hand finding a newer, the same or no release; the download
// written byte for byte, cancelled in the save dialog or during the transfer; the schedule the window stores; the
// scheduled check offering a newer release; and the support page's address with the user's typed name.
#include "backup/FileDialogs.h"
#include "backup/ScriptedFileChooser.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "update/UpdateAttachment.h"
#include "update/UpdateSchedule.h"
#include "update/frmCheckDetails.h"
#include "update/frmCheckUpdate.h"
#include "update/frmSupport.h"

#include "FakeFtpServer.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {
const QString kMain = QStringLiteral("Main");
const QString kDir = QStringLiteral("/public_html/download_files/");
} // namespace

class UpdateWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<MorvaneState> state;
    std::unique_ptr<frmMorvane> window;
    std::unique_ptr<UpdateAttachment> updates;
    std::unique_ptr<FakeFtpServer> ftp;
    std::unique_ptr<FakeWebHost> web;
    ScriptedMessages messages;
    ScriptedFileChooser files;
    QList<QUrl> opened;
    bool browserStarts = true;

    QString setting(const QString &key) { return settings->GetSetting(kMain, key, QStringLiteral("<absent>")); }
    void publish(const QByteArray &record) { ftp->files[kDir + QStringLiteral("CurrentVersion.txt")] = record; }
    frmCheckUpdate *openWindow()
    {
        window->runHandler(QStringLiteral("mnuHelpUpdate"));
        return updates->updateWindow();
    }
    static QByteArray setupBytes(int n)
    {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char(i * 13 + 1));
        return b;
    }

private slots:
    void init()
    {
        settings = std::make_unique<Settings>(
            dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-') +
                         QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".conf")));
        state = std::make_unique<MorvaneState>();
        state->sInitDir = dir.path();
        state->sMyDocsDir = dir.path();
        ftp = std::make_unique<FakeFtpServer>();
        ftp->directories.insert(QStringLiteral("/public_html/download_files"));
        web = std::make_unique<FakeWebHost>();
        const QString u = QStringLiteral("Update");
        settings->SaveSetting(u, QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        settings->SaveSetting(u, QStringLiteral("FtpPort"), ftp->port());
        settings->SaveSetting(u, QStringLiteral("WebPort"), web->port());
        settings->SaveSetting(u, QStringLiteral("FtpUser"), ftp->user);
        settings->SaveSetting(u, QStringLiteral("FtpPassword"), ftp->password);
        window = std::make_unique<frmMorvane>(*state, *settings);
        window->setMessageService(&messages);
        FileDialogs::install(*window, &files);
        updates = std::make_unique<UpdateAttachment>(*window, *state, *settings);
        UpdateContext &ctx = updates->context();
        ctx.version = QStringLiteral("4.4.348");
        ctx.messages = &messages;
        ctx.timings = UpdateTimings{std::chrono::milliseconds{0}, std::chrono::milliseconds{10000},
                                    std::chrono::milliseconds{0}, std::chrono::milliseconds{100}};
        ctx.openUrl = [this](const QUrl &url) {
            opened << url;
            return browserStarts;
        };
        opened.clear();
        browserStarts = true;
        messages = ScriptedMessages();
        files = ScriptedFileChooser();
    }
    void cleanup()
    {
        updates.reset();
        window.reset();
        ftp.reset();
        web.reset();
    }

    void checkByHand_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("offered");
        QTest::addRow("newer") << QByteArray("Morvane44-351-SetUp.exe\nFixes") << "A new version of Morvane is available !"
                               << true;
        QTest::addRow("same") << QByteArray("Morvane44-348-SetUp.exe\n") << "You have the latest version of Morvane"
                              << false;
        QTest::addRow("no record") << QByteArray() << "Unable to connect to Dunmere Systems " << false;
    }
    void checkByHand()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, status);
        QFETCH(bool, offered);
        if (!record.isEmpty())
            publish(record);
        frmCheckUpdate *w = openWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->lblUpdateStatus->text(), QStringLiteral("Morvane Installed Version  :  4.4.348"));
        QTest::mouseClick(w->cmdCheckUpdate, Qt::LeftButton);
        QCOMPARE(w->lblUpdateStatus->text(), status);
        QCOMPARE(w->cmdDownload->isVisibleTo(w), offered);
        QCOMPARE(w->cmdShowDetails->isVisibleTo(w), offered);
        QCOMPARE(w->cmdCheckUpdate->isVisibleTo(w), !offered);
        QVERIFY(w->isVisible());
        QCOMPARE(web->requests.size(), 1);
        QVERIFY(web->lastQuery().startsWith(QStringLiteral("accesstype=ManCheckBegin&version=4%2E4%2E348&")));
        QCOMPARE(setting(QStringLiteral("ChkFreq")), QStringLiteral("Begin"));
        QCOMPARE(setting(QStringLiteral("ChkLast")), UpdateSchedule::mediumDate(QDate::currentDate()));
        // The fetched record is not left behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("CurVer-Morvane.txt"))));
        if (offered) {
            QCOMPARE(w->sUpdtTitle, QStringLiteral("Morvane Release 44-351"));
            QTest::mouseClick(w->cmdShowDetails, Qt::LeftButton);
            QVERIFY(w->details());
            QCOMPARE(w->details()->lblUpdtTitle->text(), QStringLiteral("Morvane Release 44-351"));
        }
    }

    void checkWithoutConnectionClosesTheWindow_data()
    {
        QTest::addColumn<bool>("webUp");
        QTest::addRow("web host unreachable") << false;
        QTest::addRow("FTP login refused") << true;
    }
    void checkWithoutConnectionClosesTheWindow()
    {
        QFETCH(bool, webUp);
        if (!webUp)
            web.reset();
        ftp->password = QStringLiteral("changed");
        publish("Morvane44-351-SetUp.exe\n");
        QPointer<frmCheckUpdate> w = openWindow();
        QTest::mouseClick(w->cmdCheckUpdate, Qt::LeftButton);
        QVERIFY(w->lblUpdateStatus->text().startsWith(QStringLiteral("Unable to connect to Dunmere Systems")));
        QTRY_VERIFY(!w);
    }

    void downloadWritesTheSetUpFile()
    {
        publish("Morvane44-351-SetUp.exe\nFixes");
        ftp->files[kDir + QStringLiteral("Morvane44-351-SetUp.exe")] = setupBytes(5000);
        frmCheckUpdate *w = openWindow();
        QTest::mouseClick(w->cmdCheckUpdate, Qt::LeftButton);
        const QString target = dir.filePath(QStringLiteral("Morvane Downloads/Morvane44-351-SetUp.exe"));
        files.answer(target);
        QTest::mouseClick(w->cmdDownload, Qt::LeftButton);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), setupBytes(5000));
        QCOMPARE(files.asked().size(), 1);
        QCOMPARE(files.asked().first().fileName, QStringLiteral("Morvane44-351-SetUp.exe"));
        QCOMPARE(files.asked().first().initialDir, dir.filePath(QStringLiteral("Morvane Downloads")));
        QCOMPARE(w->lblUpdateStatus->text(), QStringLiteral("Download of new version complete"));
        QCOMPARE(w->cmdQuitUpdate->text(), QStringLiteral("Close"));
        QVERIFY(!w->cmdDownload->isVisibleTo(w));
        QCOMPARE(w->prgUpdateDown->value(), 5000);
        QCOMPARE(messages.asked().size(), 1);
        QCOMPARE(messages.asked().first().title, QStringLiteral("Morvane SetUp File Downloaded"));
        QVERIFY(web->lastQuery().startsWith(QStringLiteral("accesstype=ManFetchBegin&")));
        // The password goes to the server only.
        QVERIFY(!ftp->commands.contains(QStringLiteral("PASS ") + ftp->password));
    }

    void downloadCancelled_data()
    {
        QTest::addColumn<bool>("inSaveDialog");
        QTest::addRow("save dialog cancelled") << true;
        QTest::addRow("Cancel during the transfer") << false;
    }
    void downloadCancelled()
    {
        QFETCH(bool, inSaveDialog);
        publish("Morvane44-351-SetUp.exe\n");
        ftp->files[kDir + QStringLiteral("Morvane44-351-SetUp.exe")] = setupBytes(255 * 200);
        frmCheckUpdate *w = openWindow();
        QTest::mouseClick(w->cmdCheckUpdate, Qt::LeftButton);
        settings->SaveSetting(kMain, QStringLiteral("ChkLast"), QStringLiteral("01-Jan-20"));
        if (!inSaveDialog) {
            files.answer(dir.filePath(QStringLiteral("partial.exe")));
            connect(w->prgUpdateDown, &QProgressBar::valueChanged, w, [w](int v) {
                if (v > 0 && w->cmdQuitUpdate->text() == QLatin1String("Cancel"))
                    w->cmdQuitUpdate->click();
            });
        }
        QTest::mouseClick(w->cmdDownload, Qt::LeftButton);
        QCOMPARE(w->lblUpdateStatus->text(), QStringLiteral("Download Cancelled "));
        QCOMPARE(w->cmdDownload->isVisibleTo(w), inSaveDialog);
        QCOMPARE(w->cmdShowDetails->isVisibleTo(w), inSaveDialog);
        QCOMPARE(w->cmdQuitUpdate->text(), QStringLiteral("Close"));
        QVERIFY(messages.asked().isEmpty());
        QCOMPARE(setting(QStringLiteral("ChkLast")), UpdateSchedule::mediumDate(QDate::currentDate()));
        QVERIFY(w->isVisible());
    }

    void scheduleStored()
    {
        settings->SaveSetting(kMain, QStringLiteral("ChkFreq"), QStringLiteral("250"));
        frmCheckUpdate *w = openWindow();
        QVERIFY(w->optAutoCheck[1]->isChecked());
        QCOMPARE(w->txtDays->text(), QStringLiteral("99"));
        QCOMPARE(setting(QStringLiteral("ChkFreq")), QStringLiteral("99"));
        QCOMPARE(w->cmdQuitUpdate->text(), QStringLiteral("Close"));
        const std::pair<QString, QString> typed[] = {{"0", "1"}, {"150", "99"}, {"14", "14"}};
        for (const auto &[text, stored] : typed) {
            w->txtDays->selectAll();
            QTest::keyClicks(w->txtDays, text);
            QCOMPARE(setting(QStringLiteral("ChkFreq")), stored);
            QCOMPARE(w->sAccessType, QStringLiteral("ManEvery") + stored);
        }
        QCOMPARE(w->cmdQuitUpdate->text(), QStringLiteral("OK"));
        w->optAutoCheck[0]->click();
        QCOMPARE(setting(QStringLiteral("ChkFreq")), QStringLiteral("Start"));
        QVERIFY(w->txtDays->isReadOnly());
        w->optAutoCheck[2]->click();
        QCOMPARE(setting(QStringLiteral("ChkFreq")), QStringLiteral("Never"));
        QCOMPARE(w->sAccessType, QStringLiteral("ManNever"));
        QPointer<frmCheckUpdate> gone = w;
        QTest::mouseClick(w->cmdQuitUpdate, Qt::LeftButton);
        QTRY_VERIFY(!gone);
        QCOMPARE(setting(QStringLiteral("ChkFreq")), QStringLiteral("Never"));
    }

    void detailsShowAnEmptyLineBetweenLines()
    {
        QCOMPARE(frmCheckDetails::detailsText(QStringLiteral("line1\nline2")), QStringLiteral("line1\n\nline2\n"));
    }

    void scheduledCheckOffersANewerRelease()
    {
        publish("Morvane44-351-SetUp.exe\nFixes");
        messages.answer(Msg::Yes);
        updates->CheckForUpdate();
        // The check made "Begin" of the absent schedule; the update window it opened read that as every 30 days.
        QCOMPARE(setting(QStringLiteral("ChkFreq")), QStringLiteral("30"));
        QCOMPARE(setting(QStringLiteral("ChkLast")), UpdateSchedule::mediumDate(QDate::currentDate()));
        QCOMPARE(web->requests.size(), 1);
        QVERIFY(web->lastQuery().startsWith(QStringLiteral("accesstype=AutoCheckBegin&")));
        QCOMPARE(messages.asked().size(), 1);
        QCOMPARE(messages.asked().first().title, QStringLiteral("Update Available"));
        QVERIFY(messages.asked().first().message.startsWith(QStringLiteral(" A new Release of Morvane (4.4.351) is available")));
        frmCheckUpdate *w = updates->updateWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->lblUpdateStatus->text(), QStringLiteral("Click <Download> to proceed . . ."));
        QVERIFY(w->cmdDownload->isVisibleTo(w));
        QVERIFY(!w->cmdCheckUpdate->isVisibleTo(w));
        QCOMPARE(w->sUpdateFile, QStringLiteral("Morvane44-351-SetUp.exe"));
    }

    void scheduledCheckNotRun_data()
    {
        QTest::addColumn<QString>("freq");
        QTest::addColumn<bool>("serverSet");
        QTest::addRow("never") << "Never" << true;
        QTest::addRow("no server set") << "" << false;
    }
    void scheduledCheckNotRun()
    {
        QFETCH(QString, freq);
        QFETCH(bool, serverSet);
        if (!freq.isEmpty())
            settings->SaveSetting(kMain, QStringLiteral("ChkFreq"), freq);
        settings->SaveSetting(kMain, QStringLiteral("ChkLast"), QStringLiteral("01-Jan-20"));
        if (!serverSet)
            settings->DeleteSetting(QStringLiteral("Update"), QStringLiteral("Server"));
        publish("Morvane44-351-SetUp.exe\n");
        updates->CheckForUpdate();
        QVERIFY(web->requests.isEmpty());
        QVERIFY(ftp->commands.isEmpty());
        QVERIFY(messages.asked().isEmpty());
        QCOMPARE(setting(QStringLiteral("ChkLast")), QStringLiteral("01-Jan-20"));
        QCOMPARE(setting(QStringLiteral("ChkFreq")), freq.isEmpty() ? QStringLiteral("<absent>") : freq);
    }

    void supportRequest()
    {
        const int editors = state->iOpenEditors;
        window->runHandler(QStringLiteral("mnuHelpSupport"));
        frmSupport *s = updates->supportWindow();
        QVERIFY(s && s->isVisible());
        QCOMPARE(state->iOpenEditors, editors - 1000);
        QCOMPARE(s->lblNCESystem->text(), QStringLiteral("No System Found"));
        QCOMPARE(s->lblNCEVerValue->text(), QStringLiteral("====="));
        QCOMPARE(s->lblUSBVerValue->text(), QStringLiteral("====="));
        s->txtName->clear();
        QTest::keyClicks(s->txtName, QStringLiteral(" A & B "));
        QCOMPARE(s->txtName->text(), QStringLiteral(" A + B "));

        browserStarts = false;
        QTest::mouseClick(s->cmdSupport, Qt::LeftButton);
        QCOMPARE(messages.asked().size(), 1);
        QCOMPARE(messages.asked().first().message, QStringLiteral("Failed to open 'Dunmere Systems - Support'"));
        QVERIFY(s->cmdSupport->isEnabled());

        browserStarts = true;
        QTest::mouseClick(s->cmdSupport, Qt::LeftButton);
        QCOMPARE(opened.size(), 2);
        const QUrl url = opened.last();
        QCOMPARE(url.toString(QUrl::RemoveQuery), QStringLiteral("http://127.0.0.1/support.php"));
        QVERIFY(s->requestQuery().startsWith(QStringLiteral("yourname=A+%2B+B&version=4%2E4%2E348&")));
        QVERIFY(s->requestQuery().endsWith(
            QStringLiteral("&ncesystype=No+System+Found&ncesoftver=%3D%3D%3D%3D%3D+%2F+%3D%3D%3D%3D%3D")));
        // The address carries that query (the browser may show '.', '-' and '_' unencoded: the same to the page).
        QCOMPARE(QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).toLatin1()),
                 QUrl::fromPercentEncoding(s->requestQuery().toLatin1()));
        QVERIFY(!s->cmdSupport->isEnabled());

        QPointer<frmSupport> gone = s;
        QTest::keyClick(s, Qt::Key_Escape);
        QTRY_VERIFY(!gone);
        QCOMPARE(state->iOpenEditors, editors);
    }
};

QTEST_MAIN(UpdateWindowTest)
#include "UpdateWindowTest.moc"
