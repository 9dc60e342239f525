// The rules of the update check as tables: when a scheduled check is due and what it stores, what the update
// window shows and stores when it opens, the typed day count, the access type of a download, the version record
// and the release comparison, and the query texts exactly as the maker's web host receives them.
#include "link/ConnectionState.h"
#include "platform/Settings.h"
#include "update/CheckLogQuery.h"
#include "update/UpdateSchedule.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace UpdateSchedule;

namespace {
// A fixed day stands in for the clock, so the due answers never depend on when the tests run.
const QDate kToday(2026, 12, 14);
// Returns the medium-date text of the day that lies daysBefore days before kToday, so the tables
// never hold literal dates.
QString day(int daysBefore) { return mediumDate(kToday.addDays(-daysBefore)); }
} // namespace

TEST(UpdateSchedule, MediumDateReadsBackAsTheSameDay)
{
    // The medium form is the day, a three-letter month and a two-digit year, and it reads back to
    // the same day; text that is no date gives no value.
    EXPECT_EQ(mediumDate(kToday), QStringLiteral("14-Dec-26"));
    EXPECT_EQ(readMediumDate(QStringLiteral("14-Dec-26")), kToday);
    EXPECT_FALSE(readMediumDate(QStringLiteral("yesterday")));
}

TEST(UpdateSchedule, ScheduledCheck)
{
    // Each case gives the stored frequency and last day, whether a check is due, and what must be
    // written back; an empty optional means nothing is written or logged.
    struct Case {
        const char *name;
        QString freq, last;
        bool due;
        std::optional<QString> writeFreq, accessType, writeLast;
    };
    const std::optional<QString> none;
    // Traced: an empty frequency or "0" is a first run, so it is due and writes "Begin". "Begin"
    // then means every 30 days. "150" is clamped to 99. With no last day, today is stored so the
    // count starts from today. A future last day is never due. Unknown text is due but writes and
    // logs nothing.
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
        {"7 days, last in the future", "7", mediumDate(kToday.addDays(5)), false, "7", "AutoCheckEvery7", none},
        {"other text", "Sometimes", day(400), true, none, none, none},
        {"a last day that is no date", "Start", "garbage", false, none, "AutoCheckStart", none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Due d = scheduledDue(c.freq, c.last, kToday);
        EXPECT_EQ(d.due, c.due);
        EXPECT_EQ(d.writeFreq, c.writeFreq);
        EXPECT_EQ(d.accessType, c.accessType);
        EXPECT_EQ(d.writeLast, c.writeLast);
    }
}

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
        // The day count is compared only when the option is every-so-many-days, since this test
        // makes no claim about it for the other options.
        if (c.option == WindowSchedule::EveryDays) {
            EXPECT_EQ(w.days, c.days);
        }
        EXPECT_EQ(w.writeFreq, c.writeFreq);
        EXPECT_EQ(w.accessType, c.accessType);
    }
}

TEST(UpdateSchedule, TypedDaysAndFetchAccessTypes)
{
    // Typed counts are clamped to the range 1 to 99, and empty or non-digit text gives no value,
    // so nothing is stored.
    EXPECT_EQ(clampDays("0"), QStringLiteral("1"));
    EXPECT_EQ(clampDays("150"), QStringLiteral("99"));
    EXPECT_EQ(clampDays("45"), QStringLiteral("45"));
    EXPECT_FALSE(clampDays(""));
    EXPECT_FALSE(clampDays("ab"));
    // "ManCheck" becomes "ManFetch" with its rest kept, and "ManEvery<n>" becomes "ManFetch<n>".
    // The start and never types both become plain "ManFetch".
    EXPECT_EQ(fetchAccessType("ManCheckEvery30"), QStringLiteral("ManFetchEvery30"));
    EXPECT_EQ(fetchAccessType("ManEvery7"), QStringLiteral("ManFetch7"));
    EXPECT_EQ(fetchAccessType("ManStart"), QStringLiteral("ManFetch"));
    EXPECT_EQ(fetchAccessType("ManNever"), QStringLiteral("ManFetch"));
}

TEST(UpdateSchedule, VersionRecords)
{
    // Here the release is one integer made from the name's digits, "44" and "351" giving 44351,
    // and parse returns an optional instead of a variant.
    const auto r = VersionRecord::parse(QStringLiteral("Morvane44-351-SetUp.exe\nFixes"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->release, 44351);
    EXPECT_EQ(r->setupFile, QStringLiteral("Morvane44-351-SetUp.exe"));
    EXPECT_EQ(r->title, QStringLiteral("Morvane Release 44-351"));
    EXPECT_EQ(r->details, QStringLiteral("Fixes"));
    EXPECT_EQ(r->versionText, QStringLiteral("4.4.351"));
    // A line end of CR LF does not become part of the name; no LF: the whole record is the details.
    EXPECT_EQ(VersionRecord::parse(QStringLiteral("Morvane44-351-SetUp.exe\r\nA\nB"))->setupFile,
              QStringLiteral("Morvane44-351-SetUp.exe"));
    EXPECT_EQ(VersionRecord::parse(QStringLiteral("Morvane44-348-SetUp.exe"))->details,
              QStringLiteral("Morvane44-348-SetUp.exe"));
    // Rejected: empty text, a letter in either half of the release, a dot before the release, a
    // parent-directory step inside the name, and a name without ".exe".
    for (const char *bad : {"", "Morvane4x-348-SetUp.exe", "Morvane44-3a8-SetUp.exe", "Morv.ne44-348-SetUp.exe",
                            "Morvane44-348-Set/../Up.exe", "Morvane44-348-SetUp"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(VersionRecord::parse(QString::fromLatin1(bad)));
    }
}

TEST(UpdateSchedule, ReleaseComparison)
{
    // The running version's digits are joined the same way: "4.4.348" gives 44348 and "4.4.3"
    // gives 443.
    EXPECT_EQ(runningReleaseNumber("4.4.348"), 44348);
    EXPECT_EQ(runningReleaseNumber("4.4.3"), 443);
    // An equal release is not newer; a revision below 100 makes any 4.4 record newer.
    EXPECT_FALSE(VersionRecord::parse("Morvane44-348-SetUp.exe")->release > runningReleaseNumber("4.4.348"));
    EXPECT_TRUE(VersionRecord::parse("Morvane44-351-SetUp.exe")->release > runningReleaseNumber("4.4.348"));
    EXPECT_TRUE(VersionRecord::parse("Morvane44-001-SetUp.exe")->release > runningReleaseNumber("4.4.5"));
}

TEST(CheckLogQuery, EncodeQueryText)
{
    // Only letters and digits stay as they are, and a space becomes '+'. Every other character,
    // even '.', '-' and '_', becomes upper-hex percent form, and "ü" is the single byte FC.
    const std::pair<QString, QString> cases[] = {
        {"4.4.348", "4%2E4%2E348"},
        {"Windows 10 Pro", "Windows+10+Pro"},
        {"=====/=====", "%3D%3D%3D%3D%3D%2F%3D%3D%3D%3D%3D"},
        {"a-b_c&d", "a%2Db%5Fc%26d"},
        {QString::fromUtf8("Müller"), "M%FCller"},
        {"", ""},
    };
    for (const auto &[text, encoded] : cases)
        EXPECT_EQ(EncodeQueryText(text), encoded) << text.toStdString();
}

TEST(CheckLogQuery, QueriesAsTheHostReceivesThem)
{
    QTemporaryDir dir;
    Settings settings(dir.filePath("s.conf"));
    ConnectionState link;
    SystemDetails d = SystemDetails::forCheckLog(QStringLiteral("4.4.348"), link, settings);
    d.windowsType = QStringLiteral("Debian GNU/Linux 12");
    d.buildLabel = QStringLiteral("linux 6.1");
    // No system, no version setting, not on the USB interface.
    EXPECT_EQ(BuildCheckLogQuery(QStringLiteral(" AutoCheckBegin "), d),
              QStringLiteral("accesstype=AutoCheckBegin&version=4%2E4%2E348&windowstype=Debian+GNU%2FLinux+12"
                             "&buildlabel=linux+6%2E1&ncesystype=No+System+Found"
                             "&ncesoftver=%3D%3D%3D%3D%3D%2F%3D%3D%3D%3D%3D"));
    // A stored NCEVern fills only the half before the slash.
    settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("NCEVern"), QStringLiteral("1.28"));
    EXPECT_TRUE(BuildCheckLogQuery("x", SystemDetails::forCheckLog("4.4.348", link, settings))
                    .endsWith(QStringLiteral("&ncesoftver=1%2E28%2F%3D%3D%3D%3D%3D")));
    settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("NCE-USB"), 1);
    settings.SaveSetting(QStringLiteral("Start"), QStringLiteral("NCESoft"), QStringLiteral("7.3.7"));
    EXPECT_EQ(SystemDetails::forCheckLog("4.4.348", link, settings).usbVersion, QStringLiteral("7.3.7"));

    // The details are set by hand so the end of the support query is fixed text.
    d.nceVersion = QStringLiteral("1.28");
    d.usbVersion = QStringLiteral("=====");
    // The name is trimmed and '+' becomes %2B. An empty name still sends an empty yourname field.
    // The support query joins the versions with " / ", seen as "+%2F+".
    EXPECT_TRUE(BuildSupportQuery(QStringLiteral("  A + B  "), d).startsWith(QStringLiteral("yourname=A+%2B+B&version=")));
    EXPECT_TRUE(BuildSupportQuery(QString(), d).startsWith(QStringLiteral("yourname=&version=")));
    EXPECT_TRUE(BuildSupportQuery(QStringLiteral("x"), d).endsWith(QStringLiteral("&ncesoftver=1%2E28+%2F+%3D%3D%3D%3D%3D")));

    // The check log request is a raw HTTP/1.0 GET with only a Host header, and the empty line ends
    // the request.
    EXPECT_EQ(CheckLogRequestText(QStringLiteral("a=b"), QStringLiteral("host.example")),
              QByteArray("GET /checklog/checklog.php?a=b HTTP/1.0\r\nHost: host.example\r\n\r\n"));
}
