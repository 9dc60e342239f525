// The help pages against the program: every menu path a page writes ("NCE &gt; System Backup") names entries a
// user can see in the menus, every link leads to a page, and no page is listed under a title another page has.
#include "core/MainMenuTable.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using MainMenuTable::Kind;

const QString kHelpDir = QStringLiteral(MORVANE_TEST_HELP_DIR);

// A caption as the menu shows it: no mnemonic marks, no trailing dots or spaces.
QString shown(const char *caption)
{
    QString c = QString::fromLatin1(caption);
    c.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    c.remove(u'&');
    c.replace(u'\x01', u'&');
    c = c.trimmed();
    while (c.endsWith(u'.'))
        c.chop(1);
    return c.trimmed();
}

// A page's text with its tags taken out and its white space made single.
QString pageText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString html = QString::fromUtf8(f.readAll());
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    return html;
}

// The longest visible entry of `menu` whose caption starts `rest` as whole words; the entry's length in `used`.
const MainMenuTable::MenuEntry *entryAt(const QString &menu, const QString &rest, qsizetype &used)
{
    const MainMenuTable::MenuEntry *best = nullptr;
    used = 0;
    for (const MainMenuTable::MenuEntry &e : MainMenuTable::menuEntries()) {
        if (QLatin1String(e.menu) != menu || e.hidden || e.kind == Kind::Separator)
            continue;
        const QString cap = shown(e.caption);
        if (cap.isEmpty() || !rest.startsWith(cap) || cap.size() <= used)
            continue;
        if (rest.size() > cap.size() && rest.at(cap.size()).isLetterOrNumber())
            continue;
        best = &e;
        used = cap.size();
    }
    return best;
}

// Every "Menu > Entry" (and "> Sub-entry") written in the text that the menus do not hold.
QStringList missingPaths(const QString &text)
{
    QMap<QString, QString> tops;
    for (const MainMenuTable::TopMenu &t : MainMenuTable::topMenus())
        tops.insert(shown(t.caption), QLatin1String(t.name));
    const QRegularExpression path(QStringLiteral("\\b(%1) &gt; ").arg(tops.keys().join(u'|')));
    QStringList missing;
    for (auto it = path.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString menu = tops.value(m.captured(1));
        QString rest = text.mid(m.capturedEnd());
        for (;;) {
            qsizetype used = 0;
            const MainMenuTable::MenuEntry *e = entryAt(menu, rest, used);
            if (!e) {
                missing << m.captured(1) + QStringLiteral(" > ") + rest.left(40);
                break;
            }
            rest = rest.mid(used);
            if (e->kind != Kind::Submenu || !rest.startsWith(QStringLiteral(" &gt; ")))
                break;
            menu = QLatin1String(e->name);
            rest = rest.mid(6);
            // A menu the window fills as it runs (the stations found, the diagrams loaded) is not checked further.
            const auto entries = MainMenuTable::menuEntries();
            if (std::none_of(entries.begin(), entries.end(),
                             [&menu](const MainMenuTable::MenuEntry &x) { return QLatin1String(x.menu) == menu; }))
                break;
        }
    }
    return missing;
}

QStringList pages()
{
    return QDir(kHelpDir).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

} // namespace

TEST(HelpPages, TheMenuPathCheckKnowsTheMenus)
{
    struct Case {
        const char *text;
        bool holds;
    };
    const Case cases[] = {
        {"choose File &gt; Save As... and a name", true},
        {"NCE &gt; Select Connection &gt; NCE PowerPro - ttyUSB1", true},
        {"Mimic &gt; Arrange Mimic Set &gt; Tile them", true},
        {"Help &gt; Check for Updates.", true},
        {"File &gt; Save keeps them", false},             // hidden entry
        {"NCE &gt; Backup", false},                       // no such entry
        {"Route &gt; Load Route List reads one", false},  // not a caption
        {"Mimic &gt; Arrange Mimic Set &gt; Stack", false}, // no such sub-entry
        {"Edit &gt; Finder", false},                      // a caption must end at a word's end
    };
    for (const Case &c : cases)
        EXPECT_EQ(missingPaths(QString::fromLatin1(c.text)).isEmpty(), c.holds) << c.text;
}

TEST(HelpPages, EveryMenuPathWrittenInAPageIsInTheMenus)
{
    const QStringList files = pages();
    ASSERT_FALSE(files.isEmpty()) << qPrintable(kHelpDir);
    for (const QString &file : files) {
        const QStringList missing = missingPaths(pageText(kHelpDir + u'/' + file));
        EXPECT_TRUE(missing.isEmpty()) << qPrintable(file) << ": " << qPrintable(missing.join(QStringLiteral(" | ")));
    }
}

TEST(HelpPages, LinksLeadToPagesAndTheContentsNamesEachPageOnce)
{
    const QRegularExpression link(QStringLiteral("<a href=\"([^\"#]+)[^\"]*\">([^<]*)</a>"));
    for (const QString &file : pages()) {
        QFile f(kHelpDir + u'/' + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QMap<QString, QString> pageOfTitle;
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString target = m.captured(1);
            if (target.contains(u':'))
                continue; // a web address
            EXPECT_TRUE(QFile::exists(kHelpDir + u'/' + target)) << qPrintable(file) << " -> " << qPrintable(target);
            if (file != QLatin1String("index.html"))
                continue;
            const QString title = m.captured(2).simplified();
            EXPECT_TRUE(!pageOfTitle.contains(title) || pageOfTitle.value(title) == target)
                << "the Contents lists \"" << qPrintable(title) << "\" for two pages";
            pageOfTitle.insert(title, target);
        }
    }
}
