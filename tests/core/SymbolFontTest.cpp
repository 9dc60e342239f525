// Every symbol the windows draw (a character beyond ASCII in a string of the sources, written or escaped) is
// one the font the README installs (DejaVu Sans, package fonts-dejavu-core) holds: a symbol it lacks shows as an
// empty box on a plain Linux desktop.
#include <QDirIterator>
#include <QFile>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QString kFont = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

// The characters beyond ASCII in the string and character literals of one source text, comments left out.
QSet<char32_t> symbolsIn(const QString &text)
{
    QSet<char32_t> out;
    const QRegularExpression literal(QStringLiteral("\"(?:[^\"\\\\\\n]|\\\\.)*\"|'(?:[^'\\\\\\n]|\\\\.)*'"));
    const QRegularExpression escape(QStringLiteral("\\\\u([0-9A-Fa-f]{4})|\\\\U([0-9A-Fa-f]{8})"));
    for (QString line : text.split(u'\n')) {
        const qsizetype comment = line.indexOf(QStringLiteral("//"));
        if (comment >= 0 && line.left(comment).count(u'"') % 2 == 0)
            line.truncate(comment);
        for (auto it = literal.globalMatch(line); it.hasNext();) {
            const QString lit = it.next().captured(0);
            for (auto e = escape.globalMatch(lit); e.hasNext();) {
                const QRegularExpressionMatch m = e.next();
                out.insert(char32_t((m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toUInt(nullptr, 16)));
            }
            for (char32_t c : lit.toUcs4())
                if (c > 0x7F)
                    out.insert(c);
        }
    }
    return out;
}

} // namespace

class SymbolFontTest : public QObject
{
    Q_OBJECT
private slots:
    void theScanFindsWrittenAndEscapedSymbols()
    {
        const QSet<char32_t> found = symbolsIn(QStringLiteral("a(QStringLiteral(\"\\u231B go\"), u'\\u25D0');\n"
                                                              "b(QStringLiteral(\"0-6-0T \u00AB P \u00BB\"));\n"
                                                              "// \u2192 in a comment is not drawn\n"));
        QCOMPARE(found, QSet<char32_t>({0x231B, 0x25D0, 0xAB, 0xBB}));
        QRawFont font(kFont, 12);
        QVERIFY2(font.isValid(), "fonts-dejavu-core is not installed (scripts/deps.sh installs it)");
        QVERIFY(!font.supportsCharacter(char32_t(0x231B))); // the hourglass the font does not hold
    }

    void everySymbolDrawnIsInTheInstalledFont()
    {
        QRawFont font(kFont, 12);
        QVERIFY2(font.isValid(), "fonts-dejavu-core is not installed (scripts/deps.sh installs it)");
        QStringList missing;
        int files = 0;
        QDirIterator it(QStringLiteral(MORVANE_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++files;
            for (char32_t c : symbolsIn(QString::fromUtf8(f.readAll())))
                if (!font.supportsCharacter(c))
                    missing << QStringLiteral("U+%1 in %2").arg(quint32(c), 4, 16, QLatin1Char('0')).arg(path);
        }
        QVERIFY(files > 0);
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(SymbolFontTest)
#include "SymbolFontTest.moc"
