// The whole program with the demonstration list open and no station: File > Print... and the toolbar's Print
// button open the print window over the list, and its Print writes the chosen report to the file the user names.
#include "TestMain.h"
#include "app/ProgramParts.h"
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileChooser.h"
#include "core/MorvaneState.h"
#include "core/frmMorvane.h"
#include "items/ItemListAttachment.h"
#include "items/ItemListController.h"
#include "platform/ScriptedMessages.h"
#include "platform/Settings.h"
#include "print/PrintAttachment.h"
#include "print/frmPrint.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class PrintProgramTest : public QObject
{
    Q_OBJECT

    struct Program {
        QTemporaryDir dir;
        Settings settings{dir.filePath(QStringLiteral("Morvane.conf"))};
        MorvaneState state;
        ScriptedMessages messages;
        std::unique_ptr<frmMorvane> window;
        std::unique_ptr<ProgramParts> parts;

        bool start()
        {
            const QString list = dir.filePath(QStringLiteral("Layout.itl"));
            if (!QFile::copy(QStringLiteral(MORVANE_DATA_DIR "/Example_Item_Lists/MV-Tutorial-Demo-44.itl"), list))
                return false;
            window = std::make_unique<frmMorvane>(state, settings);
            window->setMessageService(&messages);
            parts = std::make_unique<ProgramParts>(*window, state, settings);
            frmMorvane::StartOptions options;
            options.showSplash = false;
            options.arguments = {list};
            options.helpDir = QStringLiteral(MORVANE_DATA_DIR "/help");
            window->Form_Load(options);
            window->show();
            // The link's search for a station holds the File menu; with none to find, it gives the menu back.
            parts->start();
            return QTest::qWaitFor(
                [&] { return state.items().bItemListLoaded && window->itemEnabled(QStringLiteral("mnuFile")); },
                180000);
        }
        ~Program()
        {
            parts.reset();
            window.reset();
        }
    };

    // While the modal print window runs: `inside` acts on it as the user would.
    static bool whileOpen(Program &p, QAction *entry, const std::function<void(frmPrint &)> &inside)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            if (frmPrint *w = p.parts->print().window()) {
                seen = w->isVisible() && w->windowTitle() == QLatin1String("Print Items & Lists");
                inside(*w);
            }
        });
        entry->trigger();
        return seen;
    }

private slots:
    void fileAndToolbarPrintExportTheListShown()
    {
        Program p;
        QVERIFY(p.start());
        QAction *menu = p.window->action(QStringLiteral("mnuFilePrint"));
        QAction *button = p.window->button(QStringLiteral("Print"));
        QVERIFY(menu && menu->isEnabled());
        QVERIFY(button && button->isEnabled());
        QVERIFY(p.window->itemEnabled(QStringLiteral("mnuFile")));

        ScriptedFileChooser chooser;
        const QString csv = p.dir.filePath(QStringLiteral("summary.csv"));
        chooser.answer(csv);
        QVERIFY(whileOpen(p, menu, [&](frmPrint &w) {
            FileDialogs::install(w, &chooser);
            w.optOutput(0)->setChecked(true);
            w.cmdPrint_Click();
        }));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        ItemListController &list = p.parts->itemList().controller();
        QVERIFY(list.shownRows() > 0);
        QCOMPARE(lines[3], QStringLiteral("Description,Type,Flags,PrAddr,ExtAddr,Control,SpSts"));
        QVERIFY(lines[4].startsWith(list.rowText(1, 0) + u',' + list.rowText(1, 1) + u','));
        QCOMPARE(lines.size(), 4 + list.shownRows() + 1);
        QVERIFY(!p.parts->print().window());

        // The toolbar button opens the same window; Cancel closes it and writes nothing.
        QVERIFY(whileOpen(p, button, [](frmPrint &w) { w.cmdCancel_Click(); }));
        QVERIFY(!p.parts->print().window());
        QCOMPARE(chooser.asked().size(), 1);
    }
};

MORVANE_QTEST_MAIN(PrintProgramTest)
#include "PrintProgramTest.moc"
