// The print window "Print Items & Lists": the one door to every printed report and export. The user chooses
// the content, the items, the CV blocks, page size and orientation and the target (a printer or a file whose
// extension picks RTF, CSV or plain text); the choices are kept in the settings section "Print".
#pragma once

#include "core/PollGate.h"
#include "print/ReportInputs.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class MessageService;
class PrintSurface;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class ReportFile;
class ReportSources;
class Settings;
struct PrintState;

class frmPrint : public QDialog
{
    Q_OBJECT
public:
    struct Services {
        std::function<void(int topic)> help;
        std::function<void()> emergencyStop;
        // Exclusive use of the link while a report is made; an empty hold when there is nothing to pause.
        std::function<PollGate::Hold()> takeLink;
        // The surface of the current printer (PrintState::printerName).
        std::function<std::unique_ptr<PrintSurface>(const QString &printerName)> printer;
        std::function<QStringList()> printerNames;
        std::function<QString()> defaultPrinter;
        std::function<QDate()> today;
    };

    frmPrint(Settings &settings, MessageService &messages, ReportSources &sources, PrintState &printState,
             Services services, QWidget *parent = nullptr);
    ~frmPrint() override;

    // The controls, by the names the window gives them.
    QRadioButton *optListItems(int i) const { return m_optListItems[size_t(i)]; }
    QRadioButton *optItemSel(int i) const { return m_optItemSel[size_t(i)]; }
    QRadioButton *optOutput(int i) const { return m_optOutput[size_t(i)]; }
    QRadioButton *optPage(int i) const { return m_optPage[size_t(i)]; }
    QRadioButton *optOrient(int i) const { return m_optOrient[size_t(i)]; }
    QCheckBox *chkSelCVs() const { return m_chkSelCVs; }
    QCheckBox *chkAllCVs() const { return m_chkAllCVs; }
    QCheckBox *chkCVBlk(int i) const { return m_chkCVBlk[size_t(i)]; }
    QComboBox *cboPrinters() const { return m_cboPrinters; }
    QLabel *lblPrinter() const { return m_lblPrinter; }
    QString sPrintPath() const { return m_printPath; }

    void cmdPrint_Click();
    void cmdCancel_Click();
    // The choices as the writers read them.
    ReportChoices choices() const;

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void Form_Load();
    void fillPrinters();
    void cboPrinters_Click(int index);
    void optOutput_Click();
    void optItemSel_Click();
    void chkSelCVs_Click();
    void chkAllCVs_Click();
    void chkCVBlk_Click();
    void optPage_Click();
    void optOrient_Click();
    void optListItems_Click(int index);
    // The controls' state for a content; `loading`: from the stored choice (Select is kept, the routes' prefix
    // differs).
    void applyContent(int index, bool loading);
    void showOrientPicture();
    void proposePath(const QString &prefix);
    void PrintToFile();
    bool checkData(ReportContent content, bool printer);
    void printToPrinter(ReportContent content);
    void writeFile(ReportContent content, ReportFile &file, const QString &kind);
    void saveSettings();
    void finish();

    Settings &m_settings;
    MessageService &m_messages;
    ReportSources &m_sources;
    PrintState &m_printState;
    Services m_services;

    bool bPrintLoading = false;
    bool bPrintCancelled = false;
    bool m_saved = false;
    QString m_output, m_report, m_allCVs, m_selCVs, m_blocks, m_select, m_pageSz, m_orient;
    QString m_printPath;

    std::array<QRadioButton *, 6> m_optListItems{};
    std::array<QRadioButton *, 3> m_optItemSel{};
    std::array<QRadioButton *, 2> m_optOutput{}, m_optPage{}, m_optOrient{};
    std::array<QCheckBox *, 12> m_chkCVBlk{};
    QCheckBox *m_chkSelCVs = nullptr, *m_chkAllCVs = nullptr;
    QGroupBox *m_fraItemSelect = nullptr, *m_fraSelBlocks = nullptr, *m_fraOrient = nullptr;
    QLabel *m_lblFileOptions = nullptr, *m_lblPrinter = nullptr, *m_lblSelectPrinter = nullptr;
    QLabel *m_imgPortrait = nullptr, *m_imgLandscape = nullptr;
    QComboBox *m_cboPrinters = nullptr;
};
