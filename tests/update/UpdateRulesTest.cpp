// The rules of the update check as tables: the version parser and the version record, when a scheduled check is
// due and what it stores (on a fixed day), what the update window shows in each stage, and the addresses, queries
// and mail texts exactly as the maker's hosts and the mail client receive them.
#include "core/state/ConnectionState.h"
#include "platform/Settings.h"
#include "update/CheckLogQuery.h"
#include "update/ReleaseVersion.h"
#include "update/UpdateSchedule.h"
#include "update/UpdateServer.h"
#include "update/UpdateWindowRules.h"
#include "update/VersionRecord.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace UpdateSchedule;

namespace {
// A fixed day stands in for the clock, so every due or not-due answer and every stored day in
// these tables comes out the same whenever the tests run.
const QDate kToday(2026, 12, 14);
// Returns the stored text of the day that lies daysBefore days before kToday: day(0) is kToday
// itself and day(30) is thirty days back, so the tables never hold literal dates.
QString day(int daysBefore) { return storedDay(kToday.addDays(-daysBefore)); }
// An empty optional means the parser rejected the text, and the tests below use it as their sign
// of a bad version.
std::optional<ReleaseVersion> v(const char *text) { return ReleaseVersion::parse(QString::fromLatin1(text)); }
} // namespace

// Each accepted text must read back in its shown form: leading zeros are dropped, so "007.1" shows
// as "7.1", and two-part versions such as "10.0" keep two parts.
TEST(ReleaseVersion, ParsesNumbersDotByDot)
{
    const std::pair<const char *, const char *> good[] = {
        {"4.4.348", "4.4.348"}, {"4.4.3", "4.4.3"}, {"10.0", "10.0"}, {"007.1", "7.1"}};
    for (const auto &[text, shown] : good) {
        SCOPED_TRACE(text);
        // ASSERT ends this pass of the loop before the optional is dereferenced on the next line.
        ASSERT_TRUE(v(text));
        EXPECT_EQ(v(text)->toString(), QString::fromLatin1(shown));
    }
    // Rejected: empty text, an empty part between, before or after a dot, letters in or before a
    // part, a space, a minus sign, and a part as long as 1234567.
    for (const char *bad : {"", "4..3", "4.4.", ".4", "4.4.3a", "4 .4", "-1.2", "4.4.1234567", "v4.4"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(v(bad));
    }
}

// The spaceship operator compares part by part from the left, and a missing trailing part counts
// as zero, so "4.4" equals "4.4.0" and "4.4.1" is newer than "4.4".
TEST(ReleaseVersion, ComparesNumberByNumber)
{
    struct Case {
        const char *a, *b;
        int order; // -1 a older, 0 equal, 1 a newer
    };
    const Case cases[] = {
        {"4.4.348", "4.4.3", 1}, // joining the digits would make 44348 against 443 and 4.4.30 against 4430
        {"4.4.30", "4.4.300", -1}, {"4.4.348", "4.4.348", 0}, {"4.10.0", "4.9.999", 1},
        {"5.0", "4.99.99", 1},     {"4.4", "4.4.0", 0},       {"4.4.1", "4.4", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        // Both sides are dereferenced without a check, so every text in this table must be one the
        // parser accepts.
        const auto order = *v(c.a) <=> *v(c.b);
        // Folds the ordering into -1, 0 or 1 so it can be compared with the table's int.
        EXPECT_EQ(order < 0 ? -1 : order > 0 ? 1 : 0, c.order);
    }
}

// The first line is the setup file name, and the release is read from its digits. "44-351" gives
// 4.4.351: the two digits before the dash are the first two numbers, and the digits after it are
// the third.
TEST(VersionRecord, ReadsTheReleaseFromTheSetUpFileName)
{
    // The first line ends in LF and the second in CR LF; both must be cut so that neither the name
    // nor the details keeps a CR.
    const auto parsed = VersionRecord::parse(QStringLiteral("Morvane44-351-SetUp.exe\nFixes\r\nMore"));
    // The parse result holds either a record or a QString, and the QString alternative marks a
    // rejected record.
    ASSERT_TRUE(std::holds_alternative<VersionRecord>(parsed));
    const VersionRecord &r = std::get<VersionRecord>(parsed);
    EXPECT_EQ(r.version, *v("4.4.351"));
    EXPECT_EQ(r.setupFile, QStringLiteral("Morvane44-351-SetUp.exe"));
    EXPECT_EQ(r.title, QStringLiteral("Morvane Release 44-351"));
    EXPECT_EQ(r.versionText, QStringLiteral("4.4.351"));
    EXPECT_EQ(r.details, QStringLiteral("Fixes\nMore"));
    // With no SHA-256 or Size line, the hash stays empty and the size holds no value, so a later
    // check has nothing to compare against.
    EXPECT_TRUE(r.sha256.isEmpty());
    EXPECT_FALSE(r.size);
}

TEST(VersionRecord, TakesTheChecksAndAPlainFileName)
{
    // Sixty-four hex digits 'a' decode into 32 bytes of 0xAA, the value checked on the record
    // below.
    const QString hash(64, QLatin1Char('a'));
    // The relative directory part in front of the name is dropped, so only the plain file name can
    // be used as a download name.
    const auto parsed = VersionRecord::parse(QStringLiteral("../../bin/Morvane44-351-SetUp.exe\r\nFixes\nSHA-256: ") +
                                             hash + QStringLiteral("\nSize: 300\n"));
    ASSERT_TRUE(std::holds_alternative<VersionRecord>(parsed));
    const VersionRecord &r = std::get<VersionRecord>(parsed);
    EXPECT_EQ(r.setupFile, QStringLiteral("Morvane44-351-SetUp.exe"));
    EXPECT_EQ(r.sha256, QByteArray(32, char(0xAA)));
    EXPECT_EQ(r.size, 300);
    // The SHA-256 and Size lines are taken out of the details, and the final LF leaves no empty
    // line behind.
    EXPECT_EQ(r.details, QStringLiteral("Fixes"));
    // Rejected, in order: empty text, a letter in either half of the release, no dash, a dot
    // before the release, no ".exe", a path ending in "..", a hash too short to be SHA-256, a size
    // that is no number, and a tab in the name.
    const char *bad[] = {
        "",
        "Morvane4x-348-SetUp.exe",
        "Morvane44-3a8-SetUp.exe",
        "Morvane44348-SetUp.exe",
        "Morv.ne44-348-SetUp.exe", // the extension's dot stands before the release
        "Morvane44-348-SetUp",
        "C:\\x\\..",
        "Morvane44-348-SetUp.exe\nSHA-256: 1234",
        "Morvane44-348-SetUp.exe\nSize: lots",
        "Morvane44-348-Set\tUp.exe",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(std::holds_alternative<QString>(VersionRecord::parse(QString::fromLatin1(text))));
    }
}

// The default locale is switched to German to show that the stored day keeps ISO form whatever the
// user's locale. The saved default is restored before the remaining checks so later tests run
// under the usual locale.
TEST(UpdateSchedule, StoredDaysAreIsoWhateverTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(storedDay(kToday), QStringLiteral("2026-12-14"));
    EXPECT_EQ(readStoredDay(QStringLiteral("2026-12-14")), kToday);
    QLocale::setDefault(before);
    // Only the ISO form is read back; a medium date such as "14-Dec-26" gives no value.
    EXPECT_FALSE(readStoredDay(QStringLiteral("14-Dec-26")));
    EXPECT_FALSE(readStoredDay(QStringLiteral("yesterday")));
}

// Each case gives the stored frequency and last day, then whether a check is due and what must be
// written back; an empty optional means nothing is written or no access type is logged.
TEST(UpdateSchedule, ScheduledCheck)
{
    struct Case {
        const char *name;
        QString freq, last;
        bool due;
        std::optional<QString> writeFreq, accessType, writeLast;
    };
    const std::optional<QString> none;
    // Traced: an empty frequency is a first run, so it is due and stores "Begin" and today.
    // "Begin" then means every 30 days: 29 days back is not yet due, 30 is due, and "30" is
    // written. "150" is clamped to 99 and rewritten. With no last day, or one that reads as no
    // date, today is stored and the count starts from today. A last day in the future is never
    // due. Unknown text is due but writes and logs nothing.
    const Case cases[] = {
        {"first run", "", "", true, "Begin", "AutoCheckBegin", day(0)},
        {"stored 0", "0", day(3), true, "Begin", "AutoCheckBegin", none},
        {"second run, 29 days", "Begin", day(29), false, "30", "AutoCheckEvery30", none},
        {"second run, 30 days", "Begin", day(30), true, "30", "AutoCheckEvery30", none},
        {"every start", "Start", day(0), true, none, "AutoCheckStart", none},
        {"never", "Never", day(400), false, none, none, none},
        {"150 becomes 99, not yet", "150", day(98), false, "99", "AutoCheckEvery99", none},
        {"150 becomes 99, due", "150", day(99), true, "99", "AutoCheckEvery99", none},
        {"7 days, no last check", "7", "", false, "7", "AutoCheckEvery7", day(0)},
        {"7 days, last in the future", "7", storedDay(kToday.addDays(5)), false, "7", "AutoCheckEvery7", none},
        {"other text", "Sometimes", day(400), true, none, none, none},
        {"a last day that is no date counts from today", "7", "garbage", false, "7", "AutoCheckEvery7", day(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The day is passed in, so scheduledDue reads no clock.
        const Due d = scheduledDue(c.freq, c.last, kToday);
        EXPECT_EQ(d.due, c.due);
        EXPECT_EQ(d.writeFreq, c.writeFreq);
        EXPECT_EQ(d.accessType, c.accessType);
        EXPECT_EQ(d.writeLast, c.writeLast);
    }
}

// windowSchedule maps the stored frequency to the option shown, the day count, the frequency to
// write back and a "ManCheck" access type. Empty text shows the at-start option but writes
// "Begin". Text that is no valid count, such as "-4", falls back to every 30 days. "250" is
// clamped to 99.
TEST(UpdateSchedule, WindowOpens)
{
    struct Case {
        QString freq;
        WindowSchedule::Option option;
        int days;
        std::optional<QString> writeFreq;
        QString accessType;
    };
    const Case cases[] = {
        {"", WindowSchedule::AtStart, 30, "Begin", "ManCheckBegin"},
        {"Start", WindowSchedule::AtStart, 30, std::nullopt, "ManCheckStart"},
        {"Never", WindowSchedule::Never, 30, std::nullopt, "ManCheckNever"},
        {"Begin", WindowSchedule::EveryDays, 30, "30", "ManCheckEvery30"},
        {"12", WindowSchedule::EveryDays, 12, "12", "ManCheckEvery12"},
        {"250", WindowSchedule::EveryDays, 99, "99", "ManCheckEvery99"},
        {"-4", WindowSchedule::EveryDays, 30, "30", "ManCheckEvery30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.freq.toStdString());
        const WindowSchedule w = windowSchedule(c.freq);
        EXPECT_EQ(w.option, c.option);
        EXPECT_EQ(w.days, c.days);
        EXPECT_EQ(w.writeFreq, c.writeFreq);
        EXPECT_EQ(w.accessType, c.accessType);
    }
    // Typed day counts are clamped to the range 1 to 99; empty text or text that is not digits
    // gives no value, so nothing is stored.
    EXPECT_EQ(clampDays("0"), QStringLiteral("1"));
    EXPECT_EQ(clampDays("150"), QStringLiteral("99"));
    EXPECT_EQ(clampDays("45"), QStringLiteral("45"));
    EXPECT_FALSE(clampDays(""));
    EXPECT_FALSE(clampDays("ab"));
    // A check's access type becomes a fetch type: "ManCheck" turns into "ManFetch" with the rest
    // kept, "ManEvery7" becomes "ManFetch7", and "ManStart" becomes plain "ManFetch".
    EXPECT_EQ(fetchAccessType("ManCheckEvery30"), QStringLiteral("ManFetchEvery30"));
    EXPECT_EQ(fetchAccessType("ManEvery7"), QStringLiteral("ManFetch7"));
    EXPECT_EQ(fetchAccessType("ManStart"), QStringLiteral("ManFetch"));
}

// Both flags stay false in the table; the checks after it vary them.
TEST(UpdateWindowRules, EachStage)
{
    using UpdateWindowRules::Stage;
    struct Case {
        Stage stage;
        bool check, download, details, progress, lastCheck, saved, schedule;
        const char *quit;
    };
    // Downloading is the only stage whose quit button reads "Cancel". Progress shows while
    // downloading, after a download and after a cancel, and the schedule is locked only while
    // checking or downloading.
    const Case cases[] = {
        {Stage::Idle, true, false, false, false, true, false, true, "Close"},
        {Stage::Checking, true, false, false, false, true, false, false, "Close"},
        {Stage::Offered, false, true, true, false, true, false, true, "Close"},
        {Stage::Downloading, false, true, true, true, false, false, false, "Cancel"},
        {Stage::Downloaded, false, false, false, true, false, true, true, "Close"},
        {Stage::Cancelled, false, false, false, true, false, false, true, "Close"},
        {Stage::DownloadFailed, true, false, false, false, true, false, true, "Close"},
    };
    for (const Case &c : cases) {
        // The stage is traced as an int because the enum has no printer.
        SCOPED_TRACE(int(c.stage));
        const auto r = UpdateWindowRules::controls(c.stage, false, false);
        EXPECT_EQ(r.checkShown, c.check);
        EXPECT_EQ(r.downloadShown, c.download);
        EXPECT_EQ(r.detailsShown, c.details);
        EXPECT_EQ(r.progressShown, c.progress);
        EXPECT_EQ(r.lastCheckShown, c.lastCheck);
        EXPECT_EQ(r.savedShown, c.saved);
        EXPECT_EQ(r.scheduleEnabled, c.schedule);
        EXPECT_EQ(r.quitCaption, QString::fromLatin1(c.quit));
    }
    // A download is not started twice, and a check not while one runs.
    EXPECT_FALSE(UpdateWindowRules::controls(Stage::Downloading, false, false).downloadEnabled);
    EXPECT_FALSE(UpdateWindowRules::controls(Stage::Checking, false, false).checkEnabled);
    // The day count follows its option; a changed schedule shows OK, but not over Cancel.
    EXPECT_TRUE(UpdateWindowRules::controls(Stage::Idle, true, false).daysEnabled);
    EXPECT_EQ(UpdateWindowRules::controls(Stage::Idle, true, true).quitCaption, QStringLiteral("OK"));
    EXPECT_EQ(UpdateWindowRules::controls(Stage::Downloading, true, true).quitCaption, QStringLiteral("Cancel"));
}

// Only letters and digits stay as they are, and a space becomes '+'. Every other character becomes
// upper-hex percent form, even '.', '-' and '_'. "ü" is sent as the single byte FC, "M%FCller",
// not as two UTF-8 bytes.
TEST(CheckLogQuery, EncodeQueryText)
{
    const std::pair<QString, QString> cases[] = {
        {"4.4.348", "4%2E4%2E348"},
        {"Windows 10 Pro", "Windows+10+Pro"},
        {"1.28/=====", "1%2E28%2F%3D%3D%3D%3D%3D"},
        {"=====/=====", "%3D%3D%3D%3D%3D%2F%3D%3D%3D%3D%3D"},
        {"No System Found", "No+System+Found"},
        {"a-b_c&d", "a%2Db%5Fc%26d"},
        {QString::fromUtf8("Müller"), "M%FCller"},
        {"", ""},
    };
    for (const auto &[text, encoded] : cases)
        EXPECT_EQ(EncodeQueryText(text), encoded) << text.toStdString();
}

TEST(CheckLogQuery, AddressesAsTheHostsReceiveThem)
{
    // A fresh settings file in a temporary directory means no stored setting from elsewhere can
    // change the details.
    QTemporaryDir dir;
    Settings settings(dir.filePath("s.conf"));
    ConnectionState link;
    // With nothing stored, the system type is "No System Found" and the software version is
    // "=====/=====".
    SystemDetails d = SystemDetails::forCheckLog(QStringLiteral("4.4.348"), link, settings);
    // The two host-dependent fields are overwritten so that the expected query is fixed text.
    d.windowsType = QStringLiteral("Debian GNU/Linux 12");
    d.buildLabel = QStringLiteral("linux 6.1");
    // No system, no version setting, not on the USB interface.
    const QString query = BuildCheckLogQuery(QStringLiteral(" AutoCheckBegin "), d);
    EXPECT_EQ(query, QStringLiteral("accesstype=AutoCheckBegin&version=4%2E4%2E348&windowstype=Debian+GNU%2FLinux+12"
                                    "&buildlabel=linux+6%2E1&ncesystype=No+System+Found"
                                    "&ncesoftver=%3D%3D%3D%3D%3D%2F%3D%3D%3D%3D%3D"));
    // A stored NCEVern fills only the half before the slash, so the query ends in "1.28/=====".
    settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("NCEVern"), QStringLiteral("1.28"));
    EXPECT_TRUE(BuildCheckLogQuery("x", SystemDetails::forCheckLog("4.4.348", link, settings))
                    .endsWith(QStringLiteral("&ncesoftver=1%2E28%2F%3D%3D%3D%3D%3D")));
    // Once the USB flag is set, the USB version is taken from NCESoft.
    settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("NCE-USB"), 1);
    settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("NCESoft"), QStringLiteral("7.3.7"));
    EXPECT_EQ(SystemDetails::forCheckLog("4.4.348", link, settings).usbVersion, QStringLiteral("7.3.7"));

    // The FTP port is used only by download addresses; the check log and the support page stay on
    // HTTP port 80.
    settings.SaveSetting(QStringLiteral("Update"), QStringLiteral("Server"), QStringLiteral("updates.example"));
    settings.SaveSetting(QStringLiteral("Update"), QStringLiteral("FtpPort"), 2121);
    const UpdateServer server = UpdateServer::fromSettings(settings);
    EXPECT_EQ(server.checkLog(query),
              QByteArray("http://updates.example:80/checklog/checklog.php?") + query.toLatin1());
    // The record is looked for from the server's root, and a name is sent encoded.
    EXPECT_EQ(server.download(QStringLiteral("Morvane 44-351.exe")),
              QByteArray("ftp://updates.example:2121/%2Fpublic_html/download_files/Morvane%2044-351.exe"));
    EXPECT_EQ(server.supportPage.toString(), QStringLiteral("http://updates.example:80/support.php"));
    // A host that is more than a host name is none.
    settings.SaveSetting(QStringLiteral("Update"), QStringLiteral("Server"), QStringLiteral("evil.example/x?y"));
    // A server setting with a path and a query is refused as a whole, so the result counts as not
    // configured.
    EXPECT_FALSE(UpdateServer::fromSettings(settings).configured());
}

TEST(CheckLogQuery, SupportRequestTexts)
{
    SystemDetails d;
    d.version = QStringLiteral("4.4.3");
    d.windowsType = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    d.buildLabel = QStringLiteral("linux 6.1.0 x86_64");
    d.nceSysType = QStringLiteral("No System Found");
    d.nceVersion = QStringLiteral("=====");
    d.usbVersion = QStringLiteral("=====");
    struct Case {
        QString typed, nameField;
    };
    // Each typed name is trimmed and encoded like any other field, so '+' becomes %2B and '&'
    // becomes %26 and cannot start a new field. An empty name still sends an empty yourname field,
    // and the prompt text is sent as typed.
    const Case cases[] = {
        {"A + B", "yourname=A+%2B+B&"},
        {"A & B", "yourname=A+%26+B&"}, // a pasted "&"
        {"  Jo Smith  ", "yourname=Jo+Smith&"},
        {"", "yourname=&"},
        {"Please enter your name", "yourname=Please+enter+your+name&"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_TRUE(BuildSupportQuery(c.typed, d).startsWith(c.nameField));
    }
    // Unlike the check log, the support query joins the two versions with " / ", which shows as
    // "+%2F+".
    EXPECT_EQ(BuildSupportQuery(QStringLiteral("Jo"), d),
              QStringLiteral("yourname=Jo&version=4%2E4%2E3&windowstype=Debian+GNU%2FLinux+12+%28bookworm%29"
                             "&buildlabel=linux+6%2E1%2E0+x86%5F64&ncesystype=No+System+Found"
                             "&ncesoftver=%3D%3D%3D%3D%3D+%2F+%3D%3D%3D%3D%3D"));
    // The summary trims the name and writes one "Label: value" line per detail, joined with LF and
    // with no final line end.
    EXPECT_EQ(SupportSummary(QStringLiteral(" Jo "), d),
              QStringLiteral("Your Name: Jo\nVersion: 4.4.3\nSystem: Debian GNU/Linux 12 (bookworm)\n"
                             "Build: linux 6.1.0 x86_64\nNCE: No System Found\nSoftware Version: =====\n"
                             "USB Interface: ====="));
    // The mail address carries subject and body percent-encoded with %20 for spaces. The body uses
    // CR LF line ends and closes with a blank line and a prompt line. '.' and '_' stay unencoded
    // here, unlike in EncodeQueryText.
    EXPECT_EQ(SupportMailUrl(QStringLiteral("help@maker.example"), QStringLiteral("Jo & Al"), d).toEncoded(),
              QByteArray("mailto:help@maker.example?subject=Morvane%20-%20Request%20Support%20or%20Report%20a%20"
                         "Problem&body=Your%20Name%3A%20Jo%20%26%20Al%0D%0AVersion%3A%204.4.3%0D%0ASystem%3A%20Debian"
                         "%20GNU%2FLinux%2012%20%28bookworm%29%0D%0ABuild%3A%20linux%206.1.0%20x86_64%0D%0ANCE%3A%20"
                         "No%20System%20Found%0D%0ASoftware%20Version%3A%20%3D%3D%3D%3D%3D%0D%0AUSB%20Interface%3A%20"
                         "%3D%3D%3D%3D%3D%0D%0A%0D%0AThe%20support%20I%20need%3A%0D%0A"));
    // With no mail address there is no mail link at all.
    EXPECT_TRUE(SupportMailUrl(QString(), QStringLiteral("Jo"), d).isEmpty());
}
