// The update window, the support window and the scheduled check as a user meets them, against an FTP server and
// a web host of our own on 127.0.0.1: a check by hand finding a newer release, downloading it with progress and
// keeping it only when its hash matches; a server that is down; the question before any detail is sent; the
// scheduled check in the background, not started twice; and the support request showing what it sends.
#include "TestMain.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "update/CurlTransfers.h"
#include "update/UpdateAttachment.h"
#include "update/UpdateSchedule.h"
#include "update/UpdateServer.h"
#include "update/frmCheckDetails.h"
#include "update/frmCheckUpdate.h"
#include "PressWhileMessageOpen.h"
#include "update/frmSupport.h"
#include "update/frmWaitChkUpdt.h"

#include "LocalServers.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QWindow>

using namespace std::chrono_literals;

namespace {
// The settings section that holds ChkFreq and ChkLast.
const QString kMain = QStringLiteral("Main");
// Its release, 44-351, is newer than the installed 4.4.3 that the window shows.
const QString kNewer = QStringLiteral("Morvane44-351-SetUp.exe");

// Builds n bytes in a fixed pattern, so a download can be compared byte for byte and its hash is
// known in advance.
QByteArray updateWindowSetupBytes(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char(i * 7 + 3));
    return b;
}
// Gives SHA-256 as lowercase hex, the form written after "SHA-256:" in a published record.
QByteArray sha(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }
} // namespace

// The servers start once for the whole run. Before each test, init builds new settings, a main
// window and an update attachment; cleanup frees them.
class UpdateWindowTest : public QObject
{
    Q_OBJECT

    LocalServers servers;
    // One temporary directory for the whole run; each test gets its own settings file inside it.
    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<MorvaneState> state;
    std::unique_ptr<frmMorvane> window;
    std::unique_ptr<UpdateAttachment> updates;
    ScriptedMessages messages;
    ScriptedFileChooser files;
    // Collects each URL handed to openUrl, so no browser or folder window is opened.
    QList<QUrl> opened;

    // The "<absent>" default lets a test tell a missing key from an empty one.
    QString setting(const QString &key) { return settings->GetSetting(kMain, key, QStringLiteral("<absent>")); }
    // Today's stored day from the real clock, as the window writes it.
    QString today() { return UpdateSchedule::storedDay(QDate::currentDate()); }
    // Opens the window through its menu handler, as a user would, and returns the window the
    // attachment holds.
    frmCheckUpdate *openWindow()
    {
        window->runHandler(QStringLiteral("mnuHelpUpdate"));
        return updates->updateWindow();
    }
    // Clicks the button and waits for the window's step to end.
    static bool clickAndWait(frmCheckUpdate *w, QPushButton *button)
    {
        // The spy exists before the click, so a step that ends inside the click is still counted;
        // otherwise the test waits up to 120 seconds.
        QSignalSpy ended(w, &frmCheckUpdate::stepEnded);
        QTest::mouseClick(button, Qt::LeftButton);
        return ended.size() > 0 || ended.wait(120000);
    }
    QStringList titles() { return messages.titles(); }

private slots:
    // If the local servers cannot start, every test fails at once.
    void initTestCase() { QVERIFY(servers.start()); }

    void init()
    {
        // The file name includes the test function and data tag, so data rows never share stored
        // settings.
        settings = std::make_unique<Settings>(dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                                                           QString::fromLatin1(QTest::currentDataTag()) +
                                                           QStringLiteral(".conf")));
        // Points the update server settings at the local servers.
        servers.configure(*settings);
        state = std::make_unique<MorvaneState>();
        state->sInitDir = dir.path();
        state->sMyDocsDir = dir.path();
        window = std::make_unique<frmMorvane>(*state, *settings);
        // Resetting the scripted services drops answers and questions left over from an earlier
        // test.
        messages = ScriptedMessages();
        files = ScriptedFileChooser();
        window->setMessageService(&messages);
        FileDialogs::install(*window, &files);
        // The attachment is built only after the message service and file chooser are in place.
        updates = std::make_unique<UpdateAttachment>(*window, *state, *settings);
        UpdateContext &ctx = updates->context();
        ctx.messages = &messages;
        // Short limits make a failing network step end well within the test's wait.
        ctx.timings.stall = 5s;
        ctx.timings.checkLog = 5s;
        ctx.timings.hold = 200ms;
        opened.clear();
        // Records the URL and reports success, so the code under test goes on as if something had
        // opened.
        ctx.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
    }
    void cleanup()
    {
        // The attachment is freed before the window it was built on.
        updates.reset();
        window.reset();
    }

    void checkByHandFindsANewerReleaseAndDownloadsIt()
    {
        const QByteArray bytes = updateWindowSetupBytes(400000);
        // The record carries the true hash of the published bytes, so the download must be kept.
        servers.publish(kNewer, bytes);
        servers.publish(kVersionRecord, kNewer.toLatin1() + "\nFixes\nSHA-256: " + sha(bytes) + "\n");
        messages.answer(Msg::Yes); // the details may be sent
        frmCheckUpdate *w = openWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->lblUpdateStatus->text(), QStringLiteral("Morvane Installed Version  :  4.4.3"));
        // Counting web requests first lets the test find the one log request this check sends.
        const int requests = int(servers.webRequests().size());
        QVERIFY(clickAndWait(w, w->cmdCheckUpdate));
        // Only one question is asked, whether details may be sent, and the answer is stored as
        // "Yes".
        QCOMPARE(titles(), QStringList{QStringLiteral("Check for Updates")});
        QCOMPARE(settings->GetSetting(QStringLiteral("Update"), QStringLiteral("SendDetails")), QStringLiteral("Yes"));
        QCOMPARE(w->lblUpdateStatus->text(), QStringLiteral("A new version of Morvane is available !"));
        QVERIFY(w->cmdDownload->isVisibleTo(w) && w->cmdShowDetails->isVisibleTo(w));
        QVERIFY(!w->cmdCheckUpdate->isVisibleTo(w));
        QCOMPARE(setting(QStringLiteral("ChkLast")), today());
        // The log request reaches the web host after the step ends, so the count is polled.
        QTRY_COMPARE_WITH_TIMEOUT(int(servers.webRequests().size()), requests + 1, 60000);
        QVERIFY(servers.webRequests().last().startsWith(
            QStringLiteral("GET /checklog/checklog.php?accesstype=ManCheckBegin&version=4%2E4%2E3&")));

        QTest::mouseClick(w->cmdShowDetails, Qt::LeftButton);
        QVERIFY(w->details());
        QCOMPARE(w->details()->lblUpdtTitle->text(), QStringLiteral("Morvane Release 44-351"));
        QCOMPARE(w->details()->txtUpdtDetails->toPlainText(), QStringLiteral("Fixes\n"));
        w->details()->close();

        const QString target = dir.filePath(QStringLiteral("Morvane Downloads/") + kNewer);
        files.answer(target);
        // The spy shows that the bar moved during the download, not only at its end.
        QSignalSpy bar(w->prgUpdateDown, &QProgressBar::valueChanged);
        QVERIFY(clickAndWait(w, w->cmdDownload));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), bytes);
        // The chooser is offered the setup name and the downloads folder under the documents
        // directory.
        QCOMPARE(files.asked().first().fileName, kNewer);
        QCOMPARE(files.asked().first().initialDir, dir.filePath(QStringLiteral("Morvane Downloads")));
        QCOMPARE(w->lblUpdateStatus->text(), QStringLiteral("Download of new version complete"));
        QVERIFY(!bar.isEmpty());
        QCOMPARE(w->prgUpdateDown->value(), w->prgUpdateDown->maximum());
        QVERIFY(w->lblSavedTo->isVisibleTo(w) && w->lblSavedTo->text().endsWith(kNewer));
        QCOMPARE(titles().last(), QStringLiteral("Morvane SetUp File Downloaded"));
        // The file is not started: its folder is opened.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(dir.filePath(QStringLiteral("Morvane Downloads")))});
        // The download is logged with the fetch form of the window's access type, ManCheckBegin
        // becoming ManFetchBegin.
        QVERIFY(servers.webRequests().last().startsWith(
            QStringLiteral("GET /checklog/checklog.php?accesstype=ManFetchBegin&")));
        QCOMPARE(w->cmdQuitUpdate->text(), QStringLiteral("Close"));
    }

    void downloadWithTheWrongHashIsNotKept()
    {
        servers.publish(kNewer, updateWindowSetupBytes(5000));
        // The record's hash is of other bytes, so the file fetched cannot match it.
        servers.publish(kVersionRecord, kNewer.toLatin1() + "\nSHA-256: " + sha("other") + "\n");
        // With SendDetails stored as "No", no question is asked, so the only title is the failure.
        settings->SaveSetting(QStringLiteral("Update"), QStringLiteral("SendDetails"), QStringLiteral("No"));
        frmCheckUpdate *w = openWindow();
        QVERIFY(clickAndWait(w, w->cmdCheckUpdate));
        const QString target = dir.filePath(QStringLiteral("bad.exe"));
        files.answer(target);
        QVERIFY(clickAndWait(w, w->cmdDownload));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(w->lblUpdateStatus->text(), QStringLiteral("Download of new version failed . . . "));
        QCOMPARE(titles(), QStringList{QStringLiteral("Download Check Failed")});
        // After the failed download the check button is back, so the user can try again.
        QVERIFY(w->cmdCheckUpdate->isVisibleTo(w));
        QVERIFY(opened.isEmpty());
    }

    void serverDownLeavesTheProgramUsable()
    {
        // The FTP port points at a closed port, so the check cannot connect.
        settings->SaveSetting(QStringLiteral("Update"), QStringLiteral("FtpPort"), LocalServers::closedPort());
        settings->SaveSetting(QStringLiteral("Update"), QStringLiteral("SendDetails"), QStringLiteral("No"));
        // A QPointer, because the window closes and frees itself after the failure.
        QPointer<frmCheckUpdate> w = openWindow();
        QSignalSpy ended(w.data(), &frmCheckUpdate::stepEnded);
        QTest::mouseClick(w->cmdCheckUpdate, Qt::LeftButton);
        // The click returns at once; the check goes on in the background.
        QCOMPARE(w->stage(), UpdateWindowRules::Stage::Checking);
        QVERIFY(ended.wait(120000));
        QCOMPARE(w->lblUpdateStatus->text(), QStringLiteral("Unable to connect to Dunmere Systems "));
        // The window goes away without asking anything, and the next open gets a window that
        // works.
        QTRY_VERIFY_WITH_TIMEOUT(!w, 60000);
        QVERIFY(messages.asked().isEmpty());
        // The window can be opened and used again.
        QVERIFY(openWindow()->cmdCheckUpdate->isEnabled());
    }

    void noServerSaysWhereToSetOneAndAsksNothing()
    {
        // An empty server setting means no update server.
        settings->SaveSetting(QStringLiteral("Update"), QStringLiteral("Server"), QString());
        const int requests = int(servers.webRequests().size());
        frmCheckUpdate *w = openWindow();
        QVERIFY(w && w->isVisible());
        const QString said = w->lblUpdateStatus->text();
        // The status names the setting to add and ends with the settings file's path.
        QVERIFY2(said.startsWith(QStringLiteral("No update server is set")) &&
                     said.contains(QStringLiteral("Server=<host name> under [Update]")) &&
                     said.endsWith(settings->FileName()),
                 qPrintable(said));
        QVERIFY(!w->lblLastCheck->isVisibleTo(w));
        // The check changes nothing: no question, no last-check day and no web request.
        QVERIFY(clickAndWait(w, w->cmdCheckUpdate));
        QCOMPARE(w->lblUpdateStatus->text(), said);
        QVERIFY2(messages.asked().isEmpty(), "no question about sending details");
        QVERIFY(!w->lblLastCheck->isVisibleTo(w));
        QCOMPARE(setting(QStringLiteral("ChkLast")), QStringLiteral("<absent>"));
        QCOMPARE(int(servers.webRequests().size()), requests);
    }

    void detailsAreSentOnlyWhenTheUserAgreed()
    {
        // The record's release, 44-003, is the installed 4.4.3, so nothing newer is offered.
        servers.publish(kVersionRecord, "Morvane44-003-SetUp.exe\n");
        const int requests = int(servers.webRequests().size());
        messages.answer(Msg::No);
        frmCheckUpdate *w = openWindow();
        QVERIFY(clickAndWait(w, w->cmdCheckUpdate));
        QCOMPARE(w->lblUpdateStatus->text(), QStringLiteral("You have the latest version of Morvane"));
        QCOMPARE(settings->GetSetting(QStringLiteral("Update"), QStringLiteral("SendDetails")), QStringLiteral("No"));
        // Asked once; the answer is kept.
        QVERIFY(clickAndWait(w, w->cmdCheckUpdate));
        QCOMPARE(titles(), QStringList{QStringLiteral("Check for Updates")});
        QCOMPARE(int(servers.webRequests().size()), requests);
    }

    void scheduleStored()
    {
        // "250" is clamped to 99 when the window opens, and both 99 and today are written at once.
        settings->SaveSetting(kMain, QStringLiteral("ChkFreq"), QStringLiteral("250"));
        frmCheckUpdate *w = openWindow();
        QVERIFY(w->optAutoCheck[1]->isChecked());
        QCOMPARE(w->txtDays->text(), QStringLiteral("99"));
        QCOMPARE(setting(QStringLiteral("ChkFreq")), QStringLiteral("99"));
        QCOMPARE(setting(QStringLiteral("ChkLast")), today());
        QCOMPARE(w->cmdQuitUpdate->text(), QStringLiteral("Close"));
        // Each typed count is stored clamped at once, and the access type becomes "ManEvery" with
        // the stored count.
        const std::pair<QString, QString> typed[] = {{"0", "1"}, {"150", "99"}, {"14", "14"}};
        for (const auto &[text, stored] : typed) {
            // Selecting all makes the typed text replace the old count.
            w->txtDays->selectAll();
            QTest::keyClicks(w->txtDays, text);
            QCOMPARE(setting(QStringLiteral("ChkFreq")), stored);
            QCOMPARE(w->sAccessType, QStringLiteral("ManEvery") + stored);
        }
        // A changed schedule turns Close into OK.
        QCOMPARE(w->cmdQuitUpdate->text(), QStringLiteral("OK"));
        // Option 0 is at start, which locks the day count, 1 is every so many days, and 2 is
        // never.
        w->optAutoCheck[0]->click();
        QCOMPARE(setting(QStringLiteral("ChkFreq")), QStringLiteral("Start"));
        QVERIFY(w->txtDays->isReadOnly());
        w->optAutoCheck[2]->click();
        QCOMPARE(setting(QStringLiteral("ChkFreq")), QStringLiteral("Never"));
        QPointer<frmCheckUpdate> gone = w;
        QTest::mouseClick(w->cmdQuitUpdate, Qt::LeftButton);
        // Closing with OK keeps the last chosen setting.
        QTRY_VERIFY_WITH_TIMEOUT(!gone, 60000);
        QCOMPARE(setting(QStringLiteral("ChkFreq")), QStringLiteral("Never"));
    }

    // Escape is Details while Details is offered; otherwise it closes the window, as Close does.
    void escapeClosesTheWindowWithoutDetails()
    {
        QPointer<frmCheckUpdate> w = openWindow();
        QVERIFY(w && w->isVisible());
        QVERIFY(!w->cmdShowDetails->isVisible());
        w->activateWindow();
        // The key goes to the active window, so the test waits until this one is active.
        QVERIFY(QTest::qWaitForWindowActive(w, 60000));
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!w, 60000);
    }

    void scheduledCheckRunsInTheBackgroundOnce()
    {
        servers.publish(kVersionRecord, kNewer.toLatin1() + "\nFixes");
        // With SendDetails already "Yes", no question comes before the check; no ChkFreq is
        // stored, so this is a first run and due.
        settings->SaveSetting(QStringLiteral("Update"), QStringLiteral("SendDetails"), QStringLiteral("Yes"));
        const int requests = int(servers.webRequests().size());
        QSignalSpy ended(updates.get(), &UpdateAttachment::checkEnded);
        messages.answer(Msg::Yes); // view the update
        // The first call starts the check and shows the wait window; the second finds a check
        // running and starts nothing.
        updates->CheckForUpdate();
        // The call returns with the check running and its wait window up; a second call starts nothing.
        QVERIFY(updates->checking());
        QVERIFY(updates->waitWindow() && updates->waitWindow()->isVisible());
        updates->CheckForUpdate();
        QVERIFY(ended.wait(120000));
        // Exactly one checkEnded, so the second call neither ran nor ended a check.
        QCOMPARE(ended.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(int(servers.webRequests().size()), requests + 1, 60000);
        QVERIFY(servers.webRequests().last().contains(QStringLiteral("accesstype=AutoCheckBegin&")));
        QCOMPARE(setting(QStringLiteral("ChkLast")), today());
        QCOMPARE(titles(), QStringList{QStringLiteral("Update Available")});
        // The newer release is named in version form, 4.4.351, and the Yes answer opens the update
        // window.
        QVERIFY(messages.asked().first().message.startsWith(
            QStringLiteral(" A new Release of Morvane (4.4.351) is available")));
        QTRY_VERIFY_WITH_TIMEOUT(!updates->waitWindow(), 60000);
        frmCheckUpdate *w = updates->updateWindow();
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->lblUpdateStatus->text(), QStringLiteral("Click <Download> to proceed . . ."));
        QCOMPARE(w->sUpdateFile, kNewer);
        QVERIFY(w->cmdDownload->isVisibleTo(w));
        // The window opens at the download step with the found file and sends no second request.
        QCOMPARE(int(servers.webRequests().size()), requests + 1);
    }

    void scheduledCheckNotRun_data()
    {
        QTest::addColumn<QString>("freq");
        QTest::addColumn<bool>("serverSet");
        // Two rows: a stored "Never", and a first run with no server set.
        QTest::addRow("never") << "Never" << true;
        QTest::addRow("no server set") << "" << false;
    }
    void scheduledCheckNotRun()
    {
        QFETCH(QString, freq);
        QFETCH(bool, serverSet);
        if (!freq.isEmpty())
            settings->SaveSetting(kMain, QStringLiteral("ChkFreq"), freq);
        // An old last day would make any interval check due, so an unchanged day proves that no
        // check ran.
        settings->SaveSetting(kMain, QStringLiteral("ChkLast"), QStringLiteral("2020-01-01"));
        if (!serverSet)
            settings->DeleteSetting(QStringLiteral("Update"), QStringLiteral("Server"));
        QSignalSpy ended(updates.get(), &UpdateAttachment::checkEnded);
        updates->CheckForUpdate();
        // With nothing to run, checkEnded comes before the call returns.
        QCOMPARE(ended.size(), 1);
        QVERIFY(!updates->checking() && !updates->waitWindow());
        QVERIFY(messages.asked().isEmpty());
        QCOMPARE(setting(QStringLiteral("ChkLast")), QStringLiteral("2020-01-01"));
        QCOMPARE(setting(QStringLiteral("ChkFreq")), freq.isEmpty() ? QStringLiteral("<absent>") : freq);
    }

    void supportRequestShowsWhatItSends()
    {
        settings->SaveSetting(QStringLiteral("Update"), QStringLiteral("SupportMail"),
                              QStringLiteral("help@maker.example"));
        // Open editors drop by 1000 while the support window is open and come back when it closes.
        const int editors = state->iOpenEditors;
        window->runHandler(QStringLiteral("mnuHelpSupport"));
        frmSupport *s = updates->supportWindow();
        QVERIFY(s && s->isVisible());
        QCOMPARE(state->iOpenEditors, editors - 1000);
        QCOMPARE(s->lblNCESystem->text(), QStringLiteral("No System Found"));
        QCOMPARE(s->lblUSBVerValue->text(), QStringLiteral("====="));
        s->txtName->clear();
        QTest::keyClicks(s->txtName, QStringLiteral(" A & B "));
        // A typed '&' is shown and sent as '+'.
        QCOMPARE(s->txtName->text(), QStringLiteral(" A + B "));

        // Answering No to the question opens nothing and leaves the button enabled.
        messages.answer(Msg::No);
        QTest::mouseClick(s->cmdSupport, Qt::LeftButton);
        QCOMPARE(titles(), QStringList{QStringLiteral("Support Request")});
        QVERIFY(messages.asked().first().message.contains(QStringLiteral("Your Name: A + B\nVersion: 4.4.3\n")));
        QVERIFY(opened.isEmpty());
        QVERIFY(s->cmdSupport->isEnabled());

        messages.answer(Msg::Yes);
        QTest::mouseClick(s->cmdSupport, Qt::LeftButton);
        // Answering Yes opens the support page with the query once and then disables the button.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().toString(QUrl::RemoveQuery),
                 QStringLiteral("http://127.0.0.1:%1/support.php").arg(servers.webPort));
        // The browser may show '.', '-' and '_' unencoded: the same to the page.
        QCOMPARE(QUrl::fromPercentEncoding(opened.first().query(QUrl::FullyEncoded).toLatin1()),
                 QUrl::fromPercentEncoding(s->requestQuery().toLatin1()));
        QVERIFY(s->requestQuery().startsWith(QStringLiteral("yourname=A+%2B+B&version=4%2E4%2E3&")));
        QVERIFY(!s->cmdSupport->isEnabled());
        // The mail alternative carries the same details.
        QCOMPARE(s->mailAddress().path(), QStringLiteral("help@maker.example"));
        // The mail body holds the same details, with CR LF line ends.
        QVERIFY(QUrlQuery(s->mailAddress())
                    .queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded)
                    .startsWith(QStringLiteral("Your Name: A + B\r\nVersion: 4.4.3\r\n")));

        QPointer<frmSupport> gone = s;
        QTest::keyClick(s, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!gone, 60000);
        QCOMPARE(state->iOpenEditors, editors);
    }

    // Close pressed through the accessibility interface while the support question is open: the window closes,
    // is freed only once the question has returned, and nothing is opened.
    void supportClosedWhileItsQuestionIsOpen()
    {
        // The count is taken first, so the test can show it comes back after the window is freed.
        const int editors = state->iOpenEditors;
        PressWhileMessageOpen press;
        updates->context().messages = &press; // the window takes the service it is opened with
        window->runHandler(QStringLiteral("mnuHelpSupport"));
        QPointer<frmSupport> s = updates->supportWindow();
        QVERIFY(s && s->isVisible());
        press.button = s->cmdClose;
        press.watched = s.data();
        QTest::mouseClick(s->cmdSupport, Qt::LeftButton);
        // The helper pressed Close while the question was open, and the window still existed until
        // the question returned.
        QVERIFY(press.pressed);
        QVERIFY(!press.freedWhileOpen);
        QCOMPARE(press.titles, QStringList{QStringLiteral("Support Request")});
        // The window is freed once the question has returned, nothing is opened, and the
        // open-editors count is restored.
        QTRY_VERIFY_WITH_TIMEOUT(s.isNull(), 60000);
        QVERIFY(opened.isEmpty());
        QCOMPARE(state->iOpenEditors, editors);
        // The fixture's scripted service is put back for later tests.
        updates->context().messages = &messages;
    }
};

// The test runs through the program's own main macro.
MORVANE_QTEST_MAIN(UpdateWindowTest)
#include "UpdateWindowTest.moc"
