// The installer launcher: what each button hands to the desktop, from a folder and from the root of a drive,
// and which buttons end the launcher.
#include "installer/frmInstall.h"

#include <QPushButton>
#include <QTest>

class InstallerTest : public QObject
{
    Q_OBJECT

private slots:
    void buttons_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("stays");
        const QString media = QStringLiteral("/media/cdrom/Morvane");
        QTest::addRow("notes") << media << "cmdInstNotes" << media + "/User-Guides/Installation_Notes_Morvane4434.htm"
                               << true;
        QTest::addRow("install") << media << "cmdInstall" << media + "/Morvane4/Morvane44-348-SetUp.exe" << false;
        QTest::addRow("user guides") << media << "cmdUserGuide" << media + "/User-Guides/" << true;
        QTest::addRow("reader") << media << "cmdAdobeRdr" << media + "/Adobe-Reader/AdbeRdr11008_en_US.exe" << true;
        QTest::addRow("guides from the root") << "/" << "cmdUserGuide" << "/User-Guides/" << true;
        QTest::addRow("install from the root") << "/" << "cmdInstall" << "/Morvane4/Morvane44-348-SetUp.exe" << false;
        QTest::addRow("close") << media << "cmdClose" << QString() << false;
    }
    void buttons()
    {
        QFETCH(QString, folder);
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(bool, stays);
        QList<QUrl> opened;
        frmInstall w(folder, [&](const QUrl &url) {
            opened << url;
            return false; // the desktop's answer changes nothing
        });
        w.show();
        auto *b = w.findChild<QPushButton *>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        if (path.isEmpty())
            QVERIFY(opened.isEmpty());
        else
            QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(w.isVisible(), stays);
    }
};

QTEST_MAIN(InstallerTest)
#include "InstallerTest.moc"
