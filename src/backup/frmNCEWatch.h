// "NCE Command Station Memory Watch": shows 32 to 256 bytes of the station's memory and reads them again and
// again, refreshing the text after each complete pass, until the user pauses. The engines drive the text and the
// lamp reply by reply; the window takes the request and offers Pause and Exit. It holds the link while open.
#pragma once

#include <QDialog>

#include <functional>

class MessageService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmNCEWatch : public QDialog
{
    Q_OBJECT
public:
    // The start box's messages go through the service `messages` gives at the time.
    explicit frmNCEWatch(std::function<MessageService &()> messages, QWidget *parent = nullptr);

    enum class Lamp { Red, Yellow, Green };
    void showLamp(Lamp lamp);
    // The engines' pass text.
    void setMemoryText(const QString &text);
    // The engine has stopped at the end of a pass (pause).
    void paused();
    // Display running or not: the button's caption and Exit.
    void setRunning(bool running);
    void setPauseWait(bool waiting);

    QString startText() const;
    void setStartText(const QString &text);
    // Refuses the start address: `reset` at once, the message once the caller's handler has returned.
    void refuseStart(const QString &message, const QString &reset);
    int byteCount() const; // 32 x (list index + 1)

    QPlainTextEdit *txtNCEMemView() const { return m_view; }
    QPushButton *cmdNCEViewShow() const { return m_show; }
    QPushButton *cmdNCEViewQuit() const { return m_quit; }
    QComboBox *cboNCEViewBytes() const { return m_bytes; }
    Lamp lamp() const { return m_lamp; }

signals:
    void displayClicked();
    void pauseClicked();
    void exitClicked();

protected:
    void reject() override; // only Exit closes it
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPlainTextEdit *m_view;
    QLineEdit *m_start;
    QComboBox *m_bytes;
    QPushButton *m_show;
    QPushButton *m_quit;
    QLabel *m_pauseWait;
    QLabel *m_lamps[3];
    Lamp m_lamp = Lamp::Red;
};
