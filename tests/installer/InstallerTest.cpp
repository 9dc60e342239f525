// The installer launcher: its paths from a folder and from the root, and what each button does through the
// desktop: the notes page and the guides folder opened or reported missing, the set-up run and its result shown,
// the PDF viewer found or the package to install named, and which buttons end the launcher.
#include "TestMain.h"
#include "installer/LauncherDesktop.h"
#include "installer/frmInstall.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>

namespace {

// Records what the launcher asks of the desktop and answers from the test's script.
class RecordingDesktop : public LauncherDesktop
{
public:
    // Records every address asked for and answers with `opens`, so a test makes the desktop refuse
    // an open by setting that field false.
    bool open(const QUrl &url) override
    {
        opened << url;
        return opens;
    }
    // Records the program and its arguments as one list, then calls `done` before returning, with
    // the scripted exit code and a fixed output line, so the launcher's handling of the result
    // runs inside the click itself.
    void run(const QString &program, const QStringList &arguments,
             std::function<void(int, const QString &)> done) override
    {
        ran << (QStringList{program} + arguments);
        done(exitCode, QStringLiteral("-- Installing: x"));
    }
    QString pdfViewer() override { return viewer; }
    // Keeps the folder the launcher proposed so a test can check it, and answers `prefix`; an
    // empty answer is how a test plays a user who cancels the choice.
    QString choosePrefix(QWidget *, const QString &proposed) override
    {
        offeredPrefix = proposed;
        return prefix;
    }
    // Each report's text and its problem flag land at the same index of the two lists.
    void report(QWidget *, const QString &, const QString &text, bool problem) override
    {
        reports << text;
        problems << problem;
    }

    QList<QUrl> opened;
    QList<QStringList> ran;
    QStringList reports;
    QList<bool> problems;
    bool opens = true;
    int exitCode = 0;
    // The prefix starts non-empty, so a set-up goes ahead unless a test clears it.
    QString viewer, prefix = QStringLiteral("/tmp/prefix"), offeredPrefix;
};

} // namespace

class InstallerTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a folder and what is expected under it: the notes page and guides folder sit
    // inside the folder, while the set-up tree is its parent; a trailing separator does not change
    // that parent, and the root's parent is the root itself.
    void paths_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("guides");
        QTest::addColumn<QString>("tree");
        QTest::addRow("a folder") << "/media/cdrom/Morvane/bin"
                                  << "/media/cdrom/Morvane/bin/User-Guides/Installation_Notes_Morvane4434.htm"
                                  << "/media/cdrom/Morvane/bin/User-Guides/"
                                  << "/media/cdrom/Morvane";
        QTest::addRow("a folder with its separator") << "/build/bin/"
                                                     << "/build/bin/User-Guides/Installation_Notes_Morvane4434.htm"
                                                     << "/build/bin/User-Guides/"
                                                     << "/build";
        QTest::addRow("the root") << "/"
                                  << "/User-Guides/Installation_Notes_Morvane4434.htm"
                                  << "/User-Guides/"
                                  << "/";
    }
    void paths()
    {
        QFETCH(QString, folder);
        QFETCH(QString, notes);
        QFETCH(QString, guides);
        QFETCH(QString, tree);
        const InstallPaths p = InstallPaths::under(folder);
        QCOMPARE(p.notes, notes);
        QCOMPARE(p.userGuides, guides);
        QCOMPARE(p.setupTree, tree);
        // The expected script path is cleaned, so at the root "/" joined with
        // "/cmake_install.cmake" is expected as "/cmake_install.cmake" with no doubled separator.
        QCOMPARE(p.setupScript, QDir::cleanPath(tree + QStringLiteral("/cmake_install.cmake")));
    }

    void notesAndGuides()
    {
        // The bin folder is never created here, so the first two clicks find both the notes page
        // and the guides folder missing.
        QTemporaryDir medium;
        const QString bin = medium.filePath(QStringLiteral("bin"));
        RecordingDesktop desktop;
        frmInstall w(bin, desktop);
        w.show();
        // Missing: said so, nothing handed to the desktop.
        QTest::mouseClick(w.cmdInstNotes, Qt::LeftButton);
        QTest::mouseClick(w.cmdUserGuide, Qt::LeftButton);
        QVERIFY(desktop.opened.isEmpty());
        QCOMPARE(desktop.problems, (QList<bool>{true, true}));
        QVERIFY(desktop.reports.at(0).startsWith(QStringLiteral("The installation notes page is missing")));

        const InstallPaths p = InstallPaths::under(bin);
        // Making the guides folder first gives the notes page's folder, which holds it, a place to
        // exist before the empty notes file is written.
        QVERIFY(QDir().mkpath(p.userGuides));
        QFile notes(p.notes);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        QTest::mouseClick(w.cmdInstNotes, Qt::LeftButton);
        QTest::mouseClick(w.cmdUserGuide, Qt::LeftButton);
        QCOMPARE(desktop.opened, (QList<QUrl>{QUrl::fromLocalFile(p.notes), QUrl::fromLocalFile(p.userGuides)}));
        // The count is still the two missing-file reports: a successful open adds no report.
        QCOMPARE(desktop.reports.size(), 2);
        // The desktop refusing is reported too.
        desktop.opens = false;
        QTest::mouseClick(w.cmdInstNotes, Qt::LeftButton);
        // A refused open adds exactly one report and leaves the launcher open.
        QCOMPARE(desktop.reports.size(), 3);
        QVERIFY(w.isVisible());
    }

    void install_data()
    {
        // Columns: whether a set-up script sits beside bin, the scripted exit code, the folder the
        // user answers (empty for a cancelled choice), and whether the launcher stays visible
        // afterwards; only the clean install ends it.
        QTest::addColumn<bool>("built");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("stays");
        QTest::addRow("installed") << true << 0 << "/tmp/prefix" << false;
        QTest::addRow("set-up failed") << true << 2 << "/tmp/prefix" << true;
        QTest::addRow("folder choice cancelled") << true << 0 << "" << true;
        QTest::addRow("no build beside") << false << 0 << "/tmp/prefix" << true;
    }
    void install()
    {
        QFETCH(bool, built);
        QFETCH(int, exitCode);
        QFETCH(QString, prefix);
        QFETCH(bool, stays);
        // The whole test is skipped when no cmake is found on the search path.
        if (QStandardPaths::findExecutable(QStringLiteral("cmake")).isEmpty())
            QSKIP("cmake is not installed");
        QTemporaryDir tree;
        const QString bin = tree.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        if (built) {
            // The script only has to exist; it is left empty and closed when the file object
            // leaves scope.
            QFile script(tree.filePath(QStringLiteral("cmake_install.cmake")));
            QVERIFY(script.open(QIODevice::WriteOnly));
        }
        RecordingDesktop desktop;
        desktop.exitCode = exitCode;
        desktop.prefix = prefix;
        frmInstall w(bin, desktop);
        w.show();
        QTest::mouseClick(w.cmdInstall, Qt::LeftButton);
        QCOMPARE(w.isVisible(), stays);
        if (!built) {
            QVERIFY(desktop.ran.isEmpty());
            QVERIFY(desktop.reports.value(0).startsWith(QStringLiteral("The set-up is missing")));
            return;
        }
        // The proposed folder is checked before the cancelled case returns, because it is offered
        // whether or not the user goes on.
        QCOMPARE(desktop.offeredPrefix, QDir::homePath() + QStringLiteral("/.local"));
        if (prefix.isEmpty()) {
            QVERIFY(desktop.ran.isEmpty() && desktop.reports.isEmpty());
            return;
        }
        QCOMPARE(desktop.ran.size(), 1);
        // mid(1) drops the program, so the comparison holds wherever cmake was found; the tree
        // passed is the parent of bin, cleaned.
        QCOMPARE(desktop.ran.first().mid(1), (QStringList{QStringLiteral("--install"), QDir::cleanPath(tree.path()),
                                                          QStringLiteral("--prefix"), prefix}));
        // Exactly one report follows a run, flagged as a problem only for a non-zero exit code.
        QCOMPARE(desktop.problems, QList<bool>{exitCode != 0});
        QVERIFY(desktop.reports.first().contains(exitCode == 0 ? QStringLiteral("installed in")
                                                               : QStringLiteral("exit code 2")));
    }

    void pdfViewer()
    {
        RecordingDesktop desktop;
        // The window is never shown and the folder does not exist: the viewer button's outcome
        // depends only on the desktop's answer.
        frmInstall w(QStringLiteral("/nowhere"), desktop);
        QTest::mouseClick(w.cmdPdfViewer, Qt::LeftButton);
        QVERIFY(desktop.reports.last().contains(QStringLiteral("Debian package evince")));
        QCOMPARE(desktop.problems.last(), true);
        desktop.viewer = QStringLiteral("org.gnome.Evince.desktop");
        QTest::mouseClick(w.cmdPdfViewer, Qt::LeftButton);
        QVERIFY(desktop.reports.last().contains(QStringLiteral("org.gnome.Evince.desktop")));
        QCOMPARE(desktop.problems.last(), false);
        // Neither outcome opens an address or runs a program.
        QVERIFY(desktop.opened.isEmpty() && desktop.ran.isEmpty());
    }

    void closeEndsTheLauncher()
    {
        RecordingDesktop desktop;
        frmInstall w(QStringLiteral("/nowhere"), desktop);
        w.show();
        QTest::mouseClick(w.cmdClose, Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }
};

// Registers the class as a main under its own name, run when MORVANE_TEST_MAIN names it.
MORVANE_QTEST_MAIN(InstallerTest)
#include "InstallerTest.moc"
