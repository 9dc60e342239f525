// "AIU Turnout / Block Detect Allocation": the 64 cab-bus addresses in a grid, the 14 inputs of the address
// chosen, the move box that carries an address's inputs to another address, and the file buttons. It shows the
// working copy and asks the user; the copy itself does the edits.
#pragma once

#include "aiu/AllocationWorkingCopy.h"
#include "platform/MessageService.h"

#include <QDialog>
#include <array>
#include <functional>

class AiuAllocation;
class AutoLoadIndicator;
class MorvaneState;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class Settings;
class MainWindowHost;

class frmAIUAllocView : public QDialog
{
    Q_OBJECT
public:
    frmAIUAllocView(MainWindowHost &main, MorvaneState &state, AiuAllocation &allocation, Settings &settings,
                    AutoLoadIndicator &indicator);
    ~frmAIUAllocView() override;

    // "Save File"; also the program's exit path. True when the file was written.
    bool cmdViewAIUSave_Click();
    void cmdViewAIUOpen_Click();
    void cmdViewAIUMerge_Click();
    void cmdViewAIULoad_Click();
    void cmdViewAIUQuit_Click();

    // How the window asks the command server for a report of every AIU's inputs.
    void setForceReport(std::function<void(int)> force) { m_forceReport = std::move(force); }

    // The poll pause each file button begins with: the link tick stops the cab and AIU polls for it.
    void setPollPause(std::function<void()> pause) { m_pollPause = std::move(pause); }
    void setPollResume(std::function<void()> resume) { m_pollResume = std::move(resume); }
    // The window's Close ends a cab deallocation that kept the grid from taking clicks.
    void setCabDeallocEnd(std::function<void()> end) { m_cabDeallocEnd = std::move(end); }

    AllocationWorkingCopy &model() { return m_copy; }
    // What the window shows, for the program's own checks.
    void clickAddress(int address, bool right);
    void typeEntry(int input, const QString &text); // as keys typed into the box, then Enter
    QLineEdit *inputBox(int input) const { return m_turn[size_t(input)]; }
    QCheckBox *blockBox(int input) const { return m_block[size_t(input)]; }
    QTableWidget *grid() const { return m_grid; }
    QFrame *moveBox() const { return m_moveBox; }
    QLineEdit *targetBox() const { return m_target; }
    QString fileLabelText() const;
    QString loadedLabelText() const;

    // The target address box's text after each key: 00 or an address from 02 to 63.
    static QString normaliseTarget(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void showGrid();
    void fillFrame();
    void showLabels();
    void openMoveBox(int row, int col);
    void hideMoveBox();
    void moveAiu();
    void selectInput(int input);
    void storeEntry(int input);
    void checkTyped(int input);
    void refuse(int input, AllocationWorkingCopy::Refusal kind);
    bool readFile(const QString &title, aiu::ParsedAllocation &out, QString &path);
    void makeAutomatic(const QString &path);
    void showError(int code, bool saving, const QString &reason = {});
    Msg::Answer ask(const QString &text, Msg::Style style, const QString &title);
    void pollPause();
    void resumePolls();

    MainWindowHost &m_main;
    MorvaneState &m_ms;
    AiuAllocation &m_allocation;
    Settings &m_settings;
    AutoLoadIndicator &m_indicator;
    AllocationWorkingCopy m_copy;
    std::function<void(int)> m_forceReport;
    std::function<void()> m_pollPause;
    std::function<void()> m_pollResume;
    std::function<void()> m_cabDeallocEnd;

    QTableWidget *m_grid = nullptr;
    QFrame *m_moveBox = nullptr;
    QLineEdit *m_target = nullptr;
    std::array<QLineEdit *, aiu::kInputs> m_turn{};
    std::array<QCheckBox *, aiu::kInputs> m_block{};
    std::array<QLineEdit *, aiu::kInputs> m_desc{};
    QLabel *m_fileView = nullptr;
    QLabel *m_allocLoaded = nullptr;
    QPushButton *m_open = nullptr, *m_merge = nullptr, *m_save = nullptr, *m_load = nullptr, *m_quit = nullptr;
    bool m_filling = false;
    bool m_typed = false;
    bool m_saveCancelled = false;
    bool m_closing = false;
};
