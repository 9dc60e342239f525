// The print window over fixed report data: its remembered choices, the states its options put the controls in,
// the file export chosen by the file's extension, and the printer path with its data checks.
#include "TestMain.h"
#include "FileSizeCap.h"
#include "core/state/AiuTables.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "core/state/TurnoutTables.h"
#include "core/state/BlockTables.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "print/PrintState.h"
#include "print/ReportSources.h"
#include "print/frmPrint.h"
#include "ReportTestData.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace reporttest;

namespace {

// Stands in for a printer and records what a print job sends into a Record owned by the test. The
// surface holds it by reference, so the Record must outlive it. The first printed line counts as
// page 1 and each newPage adds one, so a two-page job ends with pages equal to 2.
class RecordingSurface : public PrintSurface
{
public:
    struct Record {
        QStringList lines;
        int pages = 0;
        bool ended = false;
    };
    explicit RecordingSurface(Record &r) : m_r(r) {}
    void begin(bool) override {}
    using PrintSurface::printLine;
    void printLine(const Spans &spans) override
    {
        if (m_r.pages == 0)
            m_r.pages = 1;
        // Joins the text of every span and drops their styling, so tests compare plain line text.
        QString t;
        for (const Span &s : spans)
            t += s.text;
        m_r.lines << t;
    }
    void newPage() override { ++m_r.pages; }
    void end() override { m_r.ended = true; }

private:
    Record &m_r;
};

// Report data with fixed contents: two items, a list path that each test sets, and empty tables.
// The route macros, AIU allocation and mimic set are all reported as not loaded.
class FixedSources : public ReportSources
{
public:
    std::vector<clsItem> items{loco(QStringLiteral("Class 66")), accessory(QStringLiteral("Points"), 4)};
    QString listFile;
    bool listLoaded = true;
    TurnoutTables turnoutTables;
    BlockTables blockTables;
    AiuTables aiu;

    // Rebuilds the rows from items on each call, so changes to items or listFile show in the next
    // report.
    ItemRows itemRows() const override
    {
        ItemRows r = rowsOf(items);
        r.itemListFile = listFile;
        return r;
    }
    bool itemListLoaded() const override { return listLoaded; }
    bool routeMacrosLoaded() const override { return false; }
    ListReports::MacroGrid macroGrid() const override { return {}; }
    bool aiuAllocLoaded() const override { return false; }
    // Points into this object's own tables, so the returned data is valid only while the sources
    // object lives.
    ListReports::AiuReportData aiuData() const override
    {
        ListReports::AiuReportData d;
        d.aiu = &aiu;
        d.turnouts = &turnoutTables;
        d.blocks = &blockTables;
        return d;
    }
    bool mimicSetLoaded() const override { return false; }
    QString mimicSetFile() const override { return {}; }
    const TurnoutTables &turnouts() const override { return turnoutTables; }
    const BlockTables &blocks() const override { return blockTables; }
};

} // namespace

class PrintWindowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Held by pointer so that init can destroy it, delete its file and make a fresh one before
    // each test.
    std::unique_ptr<Settings> settings;
    ScriptedMessages messages;
    ScriptedFileChooser chooser;
    FixedSources sources;
    // Shared by every window a test opens, so a printer chosen in one window stays in it, as the
    // printer test checks.
    PrintState printState;
    RecordingSurface::Record printed;

    QString conf() const { return dir.filePath(QStringLiteral("Morvane.conf")); }
    // Returns "-" when the key was never saved, which is how the tests tell stored from not
    // stored.
    QString stored(const char *key)
    {
        return settings->GetSetting(QStringLiteral("Print"), QLatin1String(key), QStringLiteral("-"));
    }

    // Builds a print window with the fixed date, a printer factory that returns a recording
    // surface, two printer names with "Shed" as the default, and the scripted chooser. With these,
    // saving a file answers from the script instead of showing a dialog.
    std::unique_ptr<frmPrint> open()
    {
        frmPrint::Services s;
        s.today = [] { return testDate(); };
        s.printer = [this](const QString &) -> std::unique_ptr<PrintSurface> {
            return std::make_unique<RecordingSurface>(printed);
        };
        s.printerNames = [] { return QStringList{QStringLiteral("Office"), QStringLiteral("Shed")}; };
        s.defaultPrinter = [] { return QStringLiteral("Shed"); };
        auto w = std::make_unique<frmPrint>(*settings, messages, sources, printState, s);
        FileDialogs::install(*w, &chooser);
        return w;
    }

private slots:
    void init()
    {
        QLocale::setDefault(QLocale::c());
        // Order matters: the old settings object writes back when destroyed, so it must go before
        // the file is removed or the removed values would return.
        settings.reset(); // a settings object writes its values back when it goes
        QFile::remove(conf());
        settings = std::make_unique<Settings>(conf());
        messages = ScriptedMessages();
        chooser = ScriptedFileChooser();
        printed = {};
        printState = {};
        sources = FixedSources();
        sources.listFile = dir.filePath(QStringLiteral("Layout.itl"));
    }

    void firstOpeningProposesTheSummaryBesideTheItemList()
    {
        auto w = open();
        QVERIFY(w->optOutput(0)->isChecked());
        QVERIFY(w->optListItems(0)->isChecked());
        QVERIFY(w->optPage(0)->isChecked());
        QVERIFY(w->optOrient(0)->isChecked());
        // The proposed file sits beside the item list and is named from the report and the test
        // date, with the .rtf extension.
        QCOMPARE(w->sPrintPath(), dir.filePath(QStringLiteral("Item-Summary-14-Dec-26.rtf")));
        QVERIFY(!w->chkSelCVs()->isEnabled());
    }

    void remembersItsChoicesUnlessCancelled()
    {
        {
            auto w = open();
            w->optListItems(1)->setChecked(true);
            w->chkSelCVs()->click();
            w->chkCVBlk(3)->click();
            w->optPage(1)->setChecked(true);
            // Closing the window stores the report, the ticked block boxes as a twelve-character
            // string, and the page size.
            w->close(); // the close box keeps the choices
        }
        QCOMPARE(stored("Report"), QStringLiteral("Details"));
        QCOMPARE(stored("SelCVs"), QStringLiteral("Yes"));
        QCOMPARE(stored("Blocks"), QStringLiteral("000100000000"));
        QCOMPARE(stored("PageSz"), QStringLiteral("Letter"));
        {
            auto w = open();
            QVERIFY(w->optListItems(1)->isChecked());
            QVERIFY(w->optOrient(0)->isEnabled() && !w->optOrient(1)->isEnabled());
            QVERIFY(w->chkCVBlk(3)->isChecked() && w->chkCVBlk(3)->isEnabled());
            w->optListItems(0)->setChecked(true);
            // After choosing another report and cancelling, the stored report is still "Details".
            w->cmdCancel_Click();
        }
        QCOMPARE(stored("Report"), QStringLiteral("Details"));
    }

    void contentChoicesSetTheOtherControls()
    {
        settings->SaveSetting(QStringLiteral("Print"), QStringLiteral("Report"), QStringLiteral("Routes"));
        settings->SaveSetting(QStringLiteral("Print"), QStringLiteral("Select"), QStringLiteral("Selection"));
        auto w = open();
        // The file name prefix proposed for routes loaded from settings is checked apart from the
        // one proposed after clicking the routes option.
        QVERIFY(QFileInfo(w->sPrintPath()).fileName().startsWith(QLatin1String("RouteMacros-")));
        QVERIFY(w->optOrient(1)->isChecked());
        w->optListItems(0)->setChecked(true);
        w->optListItems(2)->setChecked(true);
        QVERIFY(QFileInfo(w->sPrintPath()).fileName().startsWith(QLatin1String("Route-Macros-")));
        // Routes print landscape only: landscape chosen and readable, portrait greyed.
        QVERIFY(w->optOrient(1)->isChecked() && w->optOrient(1)->isEnabled());
        QVERIFY(!w->optOrient(0)->isEnabled());
        w->optListItems(0)->setChecked(true);
        QVERIFY(w->optOrient(1)->isChecked());
        QVERIFY(w->optOrient(0)->isEnabled() && w->optOrient(1)->isEnabled());
        // Choosing option 4 resets the item selection to all and the orientation to portrait.
        // Closing then stores those values.
        w->optListItems(4)->setChecked(true);
        QVERIFY(w->optItemSel(0)->isChecked());
        QVERIFY(w->optOrient(0)->isChecked());
        w->close();
        QCOMPARE(stored("Select"), QStringLiteral("All"));
        QCOMPARE(stored("Orient"), QStringLiteral("Portrait"));
    }

    void theReportChosenIsTheOneWrittenWhateverTheClicks()
    {
        const QString path = dir.filePath(QStringLiteral("details.txt"));
        chooser.answer(path);
        auto w = open();
        // Clicking an option that is already chosen leaves it chosen, in every set of options.
        w->optListItems(1)->click();
        w->optListItems(1)->click();
        w->optItemSel(0)->click();
        w->optPage(0)->click();
        QVERIFY(w->optListItems(1)->isChecked());
        QVERIFY(w->optItemSel(0)->isChecked());
        QVERIFY(w->optOutput(0)->isChecked());
        w->cmdPrint_Click();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readLine().startsWith("Item Descr  : Class 66"));
        QCOMPARE(stored("Report"), QStringLiteral("Details"));
    }

    void boxesFollowTheirStateHoweverItChanged()
    {
        auto w = open();
        w->optListItems(1)->click();
        // Toggled as an assistive tool does it: no click.
        auto toggle = [](QAbstractButton *b) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a && a->actionInterface());
            a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        };
        toggle(w->chkSelCVs());
        QVERIFY(w->chkSelCVs()->isChecked());
        QVERIFY(w->chkCVBlk(3)->isEnabled());
        toggle(w->chkCVBlk(3));
        // The space key on the all-CVs box is expected to disable the single block boxes.
        QTest::keyClick(w->chkAllCVs(), Qt::Key_Space);
        QVERIFY(!w->chkCVBlk(3)->isEnabled());
        w->close();
        QCOMPARE(stored("SelCVs"), QStringLiteral("Yes"));
        QCOMPARE(stored("AllCVs"), QStringLiteral("Yes"));
        QCOMPARE(stored("Blocks"), QStringLiteral("000100000000"));
    }

    void everyCaptionIsWholeAndNoControlCoversAnother()
    {
        for (const char *report : {"Summary", "Details", "Routes"}) {
            for (const char *output : {"File", "Printer"}) {
                settings->SaveSetting(QStringLiteral("Print"), QStringLiteral("Report"), QLatin1String(report));
                settings->SaveSetting(QStringLiteral("Print"), QStringLiteral("Output"), QLatin1String(output));
                auto w = open();
                w->show();
                QVERIFY(QTest::qWaitForWindowExposed(w.get(), 60000));
                QList<QWidget *> shown;
                // For each visible button, label or combo box, the control must lie inside the
                // window and be at least its minimum size hint. It must also overlap no control
                // checked before it, unless one contains the other.
                for (QWidget *c : w->findChildren<QWidget *>()) {
                    if (!c->isVisible() || !(qobject_cast<QAbstractButton *>(c) || qobject_cast<QLabel *>(c) ||
                                             qobject_cast<QComboBox *>(c)))
                        continue;
                    const QRect r(c->mapTo(w.get(), QPoint(0, 0)), c->size());
                    QVERIFY2(w->rect().contains(r), qPrintable(c->objectName()));
                    const QSize need = c->minimumSizeHint();
                    QVERIFY2(c->width() >= need.width() && c->height() >= need.height(), qPrintable(c->objectName()));
                    for (QWidget *o : shown) {
                        const QRect other(o->mapTo(w.get(), QPoint(0, 0)), o->size());
                        QVERIFY2(!r.intersects(other) || o->isAncestorOf(c) || c->isAncestorOf(o),
                                 qPrintable(c->objectName() + QStringLiteral(" covers ") + o->objectName()));
                    }
                    shown << c;
                }
                // More than 30 such controls must be visible, so the check cannot pass on a window
                // that has barely been laid out.
                QVERIFY(shown.size() > 30);
                w->cmdCancel_Click();
            }
        }
    }

    void theFileExtensionChoosesTheWriter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("rtf") << QStringLiteral("out.rtf") << QStringLiteral("{\\rtf1\\ansi");
        QTest::newRow("csv") << QStringLiteral("out.csv") << QStringLiteral(" , , , , , , ");
        // The extension match is case-sensitive in the expected results: ".CSV" is written as
        // text, as is a name with no extension.
        QTest::newRow("CSV is text") << QStringLiteral("out.CSV") << QStringLiteral("Description  ");
        QTest::newRow("txt") << QStringLiteral("out.txt") << QStringLiteral("Description  ");
        QTest::newRow("none") << QStringLiteral("out") << QStringLiteral("Description  ");
    }
    void theFileExtensionChoosesTheWriter()
    {
        QFETCH(QString, name);
        QFETCH(QString, firstLine);
        const QString path = dir.filePath(name);
        QFile::remove(path);
        chooser.answer(path);
        auto w = open();
        w->cmdPrint_Click();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(f.readLine().startsWith(firstLine.toLatin1()), qPrintable(name));
        QCOMPARE(chooser.asked().size(), 1);
        // The chooser is asked once, with the print title and a proposed name that has no
        // extension; the saved path is stored as LastSaved.
        QCOMPARE(chooser.asked()[0].title, QStringLiteral("Morvane - Print to File"));
        QCOMPARE(chooser.asked()[0].fileName, QStringLiteral("Item-Summary-14-Dec-26"));
        QCOMPARE(stored("LastSaved"), path);
        QVERIFY(messages.asked().isEmpty());
    }

    // The platform's own save dialog: a name typed without an extension takes the file type the user picked.
    void aNameWithoutExtensionTakesTheChosenFileType_data()
    {
        // Number of Down presses in the file type list: 0 keeps RTF, 1 gives CSV, 2 gives text,
        // and 3 picks all files, which still writes RTF.
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("firstLine");
        QTest::newRow("rtf as offered") << 0 << QStringLiteral("typed.rtf") << QStringLiteral("{\\rtf1\\ansi");
        QTest::newRow("csv") << 1 << QStringLiteral("typed.csv") << QStringLiteral(" , , , , , , ");
        QTest::newRow("txt") << 2 << QStringLiteral("typed.txt") << QStringLiteral("Description  ");
        QTest::newRow("all files") << 3 << QStringLiteral("typed.rtf") << QStringLiteral("{\\rtf1\\ansi");
    }
    void aNameWithoutExtensionTakesTheChosenFileType()
    {
        QFETCH(int, downs);
        QFETCH(QString, written);
        QFETCH(QString, firstLine);
        QTemporaryDir here;
        sources.listFile = here.filePath(QStringLiteral("Layout.itl"));
        auto w = open();
        // Removes the scripted chooser, so the print call opens the platform's save dialog.
        FileDialogs::install(*w, nullptr);
        bool driven = false;
        // Runs once the modal dialog's event loop has started. If the dialog or its named widgets
        // are missing, it rejects or returns, driven stays false, and the test fails.
        QTimer::singleShot(0, w.get(), [&] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            auto *types = dlg->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!types || !name) {
                dlg->reject();
                return;
            }
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(types, Qt::Key_Down);
            name->clear();
            QTest::keyClicks(name, QStringLiteral("typed"));
            QTest::keyClick(name, Qt::Key_Return);
            driven = true;
        });
        w->cmdPrint_Click();
        QVERIFY(driven);
        // Exactly one file starting with "typed" is written, with the extension the chosen file
        // type gives.
        QCOMPARE(QDir(here.path()).entryList({QStringLiteral("typed*")}, QDir::Files), QStringList{written});
        QFile f(here.filePath(written));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readLine().startsWith(firstLine.toLatin1()));
    }

    // A full disk is worded as every other writer words it; the file the user had keeps what it held.
    void aFullDiskKeepsTheOldFileAndSaysSo()
    {
        const QString path = dir.filePath(QStringLiteral("summary.txt"));
        QFile::remove(path);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the earlier report\r\n");
        }
        chooser.answer(path);
        auto w = open();
        {
            // The cap lasts only for the print call, so the old file is read back without it.
            FileSizeCap cap(200);
            w->cmdPrint_Click();
        }
        QCOMPARE(messages.asked().size(), 1);
        QCOMPARE(messages.asked()[0].message, QStringLiteral("Device I/O Error or Disk Full"));
        QCOMPARE(messages.asked()[0].title, QStringLiteral("Print Error"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the earlier report\r\n"));
    }

    void aCancelledSaveWritesNothing()
    {
        auto w = open();
        // The scripted chooser has no answer here, so the save is cancelled: nothing is saved and
        // no message is shown.
        w->cmdPrint_Click();
        QCOMPARE(stored("LastSaved"), QStringLiteral("-"));
        QCOMPARE(stored("Report"), QStringLiteral("Summary")); // the window closed and kept its choices
        QVERIFY(messages.asked().isEmpty());
    }

    void aListWithoutItsDataIsRefusedOnThePrinter()
    {
        sources.listLoaded = false;
        settings->SaveSetting(QStringLiteral("Print"), QStringLiteral("Output"), QStringLiteral("Printer"));
        settings->SaveSetting(QStringLiteral("Print"), QStringLiteral("Report"), QStringLiteral("Turnouts"));
        auto w = open();
        QCOMPARE(w->lblPrinter()->text(), QStringLiteral("Shed"));
        // Printing without a loaded list gives one message and prints nothing, and the chosen
        // report is still stored.
        w->cmdPrint_Click();
        QCOMPARE(messages.asked().size(), 1);
        QCOMPARE(messages.asked()[0].message, QStringLiteral("No Item List File is Loaded    "));
        QCOMPARE(messages.asked()[0].title, QStringLiteral("No Data Available"));
        QVERIFY(printed.lines.isEmpty());
        QCOMPARE(stored("Report"), QStringLiteral("Turnouts"));
    }

    void printsTheItemDetailsOnTheChosenPrinter()
    {
        settings->SaveSetting(QStringLiteral("Print"), QStringLiteral("Output"), QStringLiteral("Printer"));
        settings->SaveSetting(QStringLiteral("Print"), QStringLiteral("Report"), QStringLiteral("Details"));
        auto w = open();
        w->cboPrinters()->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // signal is emitted by hand to make the window store the printer.
        emit w->cboPrinters()->activated(0);
        QCOMPARE(printState.printerName, QStringLiteral("Office"));
        w->cmdPrint_Click();
        QCOMPARE(printed.pages, 2);
        QVERIFY(printed.ended);
        // Two pages of 65 lines each reach the recording surface, and end is called.
        QCOMPARE(printed.lines.size(), 2 * 65);
        QVERIFY(printed.lines[0].startsWith(QLatin1String("Item Descr  : Class 66")));
        QVERIFY(messages.asked().isEmpty());
    }
};

MORVANE_QTEST_MAIN(PrintWindowTest)
#include "PrintWindowTest.moc"
