/*
 * Parses the version record text: the first line, cut to its last path part, must hold the release
 * digits at fixed places and an extension, and yields the set-up file name, version text, title
 * and version. The lines after it are sorted into the SHA-256 and size check lines and the details
 * shown to the user. The first rule that fails returns its reason as a string instead of a record.
 */
#include "update/VersionRecord.h"

#include <QRegularExpression>

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The last part of a path as either system writes it.
QString plainName(const QString &name)
{
    // lastIndexOf gives -1 when neither separator occurs, so cut + 1 is 0 and the whole name is
    // kept; "a\\b/c.exe" gives "c.exe".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

} // namespace

std::variant<VersionRecord, QString> VersionRecord::parse(const QString &text)
{
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    QString first = (lf < 0 ? text : text.left(lf)).trimmed();
    // The name is written as a file here: whatever folders the record puts before it are dropped.
    first = plainName(first);
    // Checked after the folders are cut, so only the file name itself must be free of control
    // characters.
    for (const QChar c : first)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("The set-up file's name holds a control character");
    // "Morvane44-348-SetUp.exe": characters 8 and 9 are the major and minor version, 11 to 13 the revision, and
    // the name ends three characters after its first ".".
    if (first.size() < 13 || !isDigit(first.at(7)) || !isDigit(first.at(8)) || first.at(9) != QLatin1Char('-') ||
        !isDigit(first.at(10)) || !isDigit(first.at(11)) || !isDigit(first.at(12)))
        return QStringLiteral("The first line does not name a release: \"%1\"").arg(first.left(80));
    // With the header's example name the first '.' is at index 19 and the name is 23 characters,
    // so it passes; "xxxxxxx44-348.ex" has its '.' at 13 but 13 + 4 = 17 exceeds its 16
    // characters, so it is refused.
    const qsizetype dot = first.indexOf(QLatin1Char('.'));
    if (dot < 13 || dot + 4 > first.size())
        return QStringLiteral("The set-up file's name has no extension: \"%1\"").arg(first.left(80));

    VersionRecord r;
    // Exactly three characters after the first '.' are kept and anything further is dropped:
    // "...SetUp.exe.bak" becomes "...SetUp.exe".
    r.setupFile = first.left(dot + 4);
    if (r.setupFile == QLatin1String(".") || r.setupFile == QLatin1String(".."))
        return QStringLiteral("The set-up file's name is no file name");
    // Indexes 7 and 8 each give one digit and 10 to 12 the revision, so "44-348" in those places
    // gives "4.4.348".
    r.versionText = first.mid(7, 1) + QLatin1Char('.') + first.mid(8, 1) + QLatin1Char('.') + first.mid(10, 3);
    r.version = *ReleaseVersion::parse(r.versionText);
    // The title keeps indexes 7 to 12 as written, dash included, e.g. "44-348".
    r.title = QStringLiteral("Morvane Release ") + first.mid(7, 6);

    // Accepts "SHA256" or "SHA-256" in any case with spaces around the colon; an empty value still
    // matches here and is then refused by the hex check.
    static const QRegularExpression shaLine(QStringLiteral("^\\s*SHA-?256\\s*:\\s*(\\S*)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sizeLine(QStringLiteral("^\\s*Size\\s*:\\s*(\\S*)\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression hex64(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    QStringList shown;
    const QString rest = lf < 0 ? text : text.mid(lf + 1);
    // Lines ending in CR LF lose the CR, so records written with either line ending read the same.
    for (QString line : rest.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (const auto m = shaLine.match(line); m.hasMatch()) {
            if (!hex64.match(m.captured(1)).hasMatch())
                return QStringLiteral("The record's SHA-256 line is not 64 hexadecimal digits");
            // 64 hex digits become 32 bytes; if several SHA lines occur, the last one wins.
            r.sha256 = QByteArray::fromHex(m.captured(1).toLatin1());
            continue;
        }
        if (const auto m = sizeLine.match(line); m.hasMatch()) {
            bool ok = false;
            const qint64 n = m.captured(1).toLongLong(&ok);
            // "0", "-5" or "12kB" are refused; only a positive whole number of bytes is kept.
            if (!ok || n <= 0)
                return QStringLiteral("The record's size line is not a number of bytes");
            r.size = n;
            continue;
        }
        shown << line;
    }
    // Trailing empty lines are dropped so the details end with their last written line; empty
    // lines inside are kept.
    while (!shown.isEmpty() && shown.last().isEmpty())
        shown.removeLast();
    r.details = shown.join(QLatin1Char('\n'));
    return r;
}
