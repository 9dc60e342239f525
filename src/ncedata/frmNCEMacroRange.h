// The three small macro range dialogs: the start of the 16 macros uploaded to a PowerCab, SB5 or DCC Twin
// ("NCE Select Upload Start Macro"), the first of the 64 PowerPro macros of a backup ("NCE Macro Range
// Select"), and the range and file kind of a save ("NCE Macro Range & File Format Select"). Each returns the
// first macro, or nothing when cancelled.
#pragma once

#include "ncedata/MacroFiles.h"

#include <QDialog>

#include <functional>
#include <optional>

class MessageService;
class QLineEdit;
class QRadioButton;

class frmNCEMacroRange : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Upload, Backup, Save };

    frmNCEMacroRange(Mode mode, int start, MessageService &messages, QWidget *owner);

    // The first macro chosen (and, for a save, the kind); nullopt when cancelled.
    struct Choice {
        int first = 0;
        MacroFileKind kind = MacroFileKind::RouteList;
    };
    std::optional<Choice> choice() const { return m_choice; }

    // Shows the dialog modally and answers its choice. Tests replace the dialog through `script`.
    static std::optional<Choice> ask(Mode mode, int start, MessageService &messages, QWidget *owner);
    static std::function<std::optional<Choice>(Mode, int)> script;

    QLineEdit *txtFirstMacro() const { return m_first; }
    QLineEdit *txtLastMacro() const { return m_last; }
    QRadioButton *optSaveType(int i) const { return m_types[i]; }

public slots:
    void cmdMacSelOK_Click();
    void cmdMacSelQuit_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int limit() const;
    QString rangeMessage() const;
    int span() const;
    void showLast(int first);
    void keyUp();

    Mode m_mode;
    MessageService &m_messages;
    QLineEdit *m_first = nullptr;
    QLineEdit *m_last = nullptr;
    QRadioButton *m_types[3] = {nullptr, nullptr, nullptr};
    std::optional<Choice> m_choice;
};
