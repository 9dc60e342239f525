// The choice window lists the systems found and reports the entry chosen.
#include "TestMain.h"
#include "link/frmFoundSystems.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Qt Test runs each private slot of this QObject as a test function.
class FoundSystemsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void listsTheSystemsAndReportsTheChoice()
    {
        // With two system texts, the label spells the count as a word and the list starts on the
        // first entry.
        frmFoundSystems w(
            {QStringLiteral("NCE PowerCab - ttyUSB0 - USB I/F 7.3.3"), QStringLiteral("NCE PowerPro - COM 01")});
        QCOMPARE(w.windowTitle(), QStringLiteral("Multiple NCE System Connections Available"));
        QCOMPARE(w.lblSystemsFound()->text(), QStringLiteral("Connections to Two NCE Systems Identified"));
        QCOMPARE(w.cboFoundSystems()->count(), 2);
        QCOMPARE(w.cboFoundSystems()->currentIndex(), 0);
        QSignalSpy chosen(&w, &frmFoundSystems::connectChosen);
        // Choosing the second entry and pressing Connect emits connectChosen once with 2, because
        // entries are numbered from 1.
        w.cboFoundSystems()->setCurrentIndex(1);
        for (QPushButton *b : w.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Connect"))
                b->click();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toInt(), 2);
    }

    void cancelGoesOnWithoutAConnection()
    {
        // Cancel emits cancelled and never connectChosen. Three texts make the label say Three.
        frmFoundSystems w({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QSignalSpy cancelled(&w, &frmFoundSystems::cancelled);
        QSignalSpy chosen(&w, &frmFoundSystems::connectChosen);
        for (QPushButton *b : w.findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Cancel"))
                b->click();
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(chosen.size(), 0);
        QCOMPARE(w.lblSystemsFound()->text(), QStringLiteral("Connections to Three NCE Systems Identified"));
    }
};

MORVANE_QTEST_MAIN(FoundSystemsWindowTest)
#include "FoundSystemsWindowTest.moc"
