#include "update/UpdateSchedule.h"

#include <QLocale>
#include <QRegularExpression>

namespace UpdateSchedule {

namespace {
const QString kFormat = QStringLiteral("dd-MMM-yy");

// The whole-number value of a stored number, or nothing for other text.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || v > 1e9 || v < -1e9)
        return std::nullopt;
    return qint64(v);
}
} // namespace

QString mediumDate(const QDate &day) { return QLocale::c().toString(day, kFormat); }

std::optional<QDate> readMediumDate(const QString &text)
{
    QDate d = QLocale::c().toDate(text.trimmed(), kFormat);
    if (!d.isValid())
        return std::nullopt;
    // A two-digit year reads as 19yy.
    if (d.year() < 2000)
        d = d.addYears(100);
    return d;
}

Due scheduledDue(const QString &freqIn, const QString &last, const QDate &today)
{
    Due r;
    QString freq = freqIn.isEmpty() ? QStringLiteral("0") : freqIn;
    qint64 n = wholeNumber(freq).value_or(0);
    if (freq == QLatin1String("0")) {
        freq = QStringLiteral("Begin");
        r.writeFreq = freq;
        r.accessType = QStringLiteral("AutoCheckBegin");
    } else if (freq == QLatin1String("Begin")) {
        freq = QStringLiteral("30");
        n = 30;
        r.writeFreq = freq;
        r.accessType = QStringLiteral("AutoCheckEvery30");
    } else if (freq == QLatin1String("Start")) {
        r.accessType = QStringLiteral("AutoCheckStart");
    } else if (wholeNumber(freq) && n > 0) {
        n = std::min<qint64>(n, 99);
        freq = QString::number(n);
        r.writeFreq = freq;
        r.accessType = QStringLiteral("AutoCheckEvery") + QString::number(n);
    }

    QString lastText = last.isEmpty() ? QStringLiteral("0") : last;
    if (lastText == QLatin1String("0")) {
        lastText = mediumDate(today);
        r.writeLast = lastText;
    }
    const auto lastDay = readMediumDate(lastText);
    if (!lastDay)
        return r; // a stored day that is no date ends the check
    const qint64 days = lastDay->daysTo(today);
    r.due = freq == QLatin1String("Start") || freq == QLatin1String("Begin") ||
            (freq != QLatin1String("Never") && days >= n);
    return r;
}

WindowSchedule windowSchedule(const QString &freqIn)
{
    WindowSchedule w;
    const QString freq = freqIn.isEmpty() ? QStringLiteral("0") : freqIn;
    const auto n = wholeNumber(freq);
    if (freq == QLatin1String("0")) {
        w.option = WindowSchedule::AtStart;
        w.writeFreq = QStringLiteral("Begin");
        w.accessType = QStringLiteral("ManCheckBegin");
    } else if (freq == QLatin1String("Start")) {
        w.option = WindowSchedule::AtStart;
        w.accessType = QStringLiteral("ManCheckStart");
    } else if (freq == QLatin1String("Never")) {
        w.option = WindowSchedule::Never;
        w.accessType = QStringLiteral("ManCheckNever");
    } else {
        w.option = WindowSchedule::EveryDays;
        w.days = n && *n > 0 ? int(std::min<qint64>(*n, 99)) : 30;
        w.writeFreq = QString::number(w.days);
        w.accessType = QStringLiteral("ManCheckEvery") + QString::number(w.days);
    }
    return w;
}

std::optional<QString> clampDays(const QString &typed)
{
    bool ok = false;
    const qint64 v = typed.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    if (v <= 0)
        return QStringLiteral("1");
    if (v >= 100)
        return QStringLiteral("99");
    return QString::number(v);
}

QString fetchAccessType(const QString &accessType)
{
    QString t = accessType;
    const QString fetch = QStringLiteral("Fetch");
    for (int i = 0; i < fetch.size() && 3 + i < t.size(); ++i)
        t[3 + i] = fetch.at(i);
    return t;
}

qint64 runningReleaseNumber(const QString &version)
{
    QString digits;
    for (const QString &part : version.split(QLatin1Char('.')))
        digits += QString::number(part.toInt());
    return digits.toLongLong();
}

} // namespace UpdateSchedule

std::optional<VersionRecord> VersionRecord::parse(const QString &text)
{
    const int lf = text.indexOf(QLatin1Char('\n'));
    const QString first = lf < 0 ? text : text.left(lf);
    const int dot = first.indexOf(QLatin1Char('.'));
    // Characters 8-9 and 11-13 (counted from 1) hold the release; the name ends three characters after its dot.
    if (first.size() < 13 || dot < 12 || dot + 4 > first.size())
        return std::nullopt;
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QString major = first.mid(7, 2), revision = first.mid(10, 3);
    if (!digits.match(major).hasMatch() || !digits.match(revision).hasMatch())
        return std::nullopt;
    VersionRecord r;
    r.setupFile = first.left(dot + 4);
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (!safeName.match(r.setupFile).hasMatch() || r.setupFile.startsWith(QLatin1Char('.')))
        return std::nullopt;
    r.release = major.toLongLong() * 1000 + revision.toLongLong();
    r.title = QStringLiteral("Morvane Release ") + first.mid(dot - 12, 6);
    r.details = lf < 0 ? text : text.mid(lf + 1);
    r.versionText = first.mid(7, 1) + QLatin1Char('.') + first.mid(8, 1) + QLatin1Char('.') + revision;
    return r;
}
