/*
 * Pure functions over the stored ChkFreq and ChkLast texts and today's date. Each returns what to
 * store and what to report, and the caller writes it.
 */
#include "update/UpdateSchedule.h"

namespace UpdateSchedule {

namespace {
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

QString storedDay(const QDate &day) { return day.toString(Qt::ISODate); }

std::optional<QDate> readStoredDay(const QString &text)
{
    const QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

Due scheduledDue(const QString &freqIn, const QString &last, const QDate &today)
{
    Due r;
    QString freq = freqIn.isEmpty() ? QStringLiteral("0") : freqIn;
    const auto number = wholeNumber(freq);
    qint64 n = number.value_or(0);
    // The first run ("0") stores "Begin" and is due at once. The next run ("Begin") stores "30"
    // and is due only once ChkLast is 30 or more days back.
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
    } else if (number && n > 0) {
        n = std::min<qint64>(n, 99);
        freq = QString::number(n);
        r.writeFreq = freq;
        r.accessType = QStringLiteral("AutoCheckEvery") + QString::number(n);
    }

    // A day that is absent, or that no longer reads as a date, starts the count again from today.
    std::optional<QDate> lastDay = readStoredDay(last);
    if (!lastDay) {
        lastDay = today;
        r.writeLast = storedDay(today);
    }
    const qint64 days = lastDay->daysTo(today);
    // With n 0, any text but "Never" is due whenever ChkLast is today or earlier. A ChkLast in the
    // future gives negative days and is not due.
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
        // Anything else, including "Begin", zero, a negative number or non-numeric text, shows as
        // a day count of 30 unless a positive number is stored.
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
    // For example, "ManCheckBegin" becomes "ManFetchBegin". Text shorter than eight characters is
    // only partly overwritten.
    for (int i = 0; i < fetch.size() && 3 + i < t.size(); ++i)
        t[3 + i] = fetch.at(i);
    return t;
}

} // namespace UpdateSchedule
