#pragma once

#include <QObject>
#include <QString>

class AlertHost;
class LinkControl;
class MorvaneState;

// The one alert of the program: a modeless warning (symbol, subject, note, OK) or the emergency-stop alert
// (Resume, Cut Power, the power-off display). The window draws this state; the buttons and keys call in here.
class UserAlertModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWarning = 1;
    static constexpr int kStop = 2;
    static constexpr int kHelpTopic = 470;
    static inline const QString kStopCaption = QStringLiteral("Emergency Stop");

    UserAlertModel(MorvaneState &state, AlertHost &host, LinkControl &link, QObject *parent = nullptr);

    // Fills and shows the alert: kind 1 a warning, anything else the stop. A warning is refused (false) while
    // a stop alert is up: the operator must still see Resume and the stop's note.
    bool showUserAlert(const QString &caption, int kind, const QString &subject, const QString &note);
    void setResumeVisible(bool visible);
    void setCutPowerEnabled(bool enabled);
    // The link's report that track power is off: the power-off display of a shown stop alert.
    void showPowerOff(const QString &note);
    void closeAlert();

    // ---- Buttons and keys ----
    void cutPower();
    void resume();
    void ok();
    // Key presses of the window (Qt key codes).
    void keyDown(int key);

    // ---- State for the window ----
    bool loaded() const { return m_loaded; }
    bool isStop() const { return m_stop; }
    const QString &caption() const { return m_caption; }
    const QString &subject() const { return m_subject; }
    const QString &note() const { return m_note; }
    bool okVisible() const { return m_okVisible; }
    bool resumeVisible() const { return m_resumeVisible; }
    // Resume takes the place of OK when there is no Cut Power (the NCE USB interface).
    bool resumeAtOkPlace() const { return m_resumeAtOk; }
    bool cutPowerVisible() const { return m_cutPowerVisible; }
    bool cutPowerEnabled() const { return m_cutPowerEnabled; }
    bool powerOffShown() const { return m_powerOff; }

signals:
    void changed();
    void unloaded();

private:
    void powerOffDisplay(const QString &note);
    void unload();

    MorvaneState &m_state;
    AlertHost &m_host;
    LinkControl &m_link;
    bool m_loaded = false;
    bool m_stop = false;
    QString m_caption, m_subject, m_note;
    bool m_okVisible = false;
    bool m_resumeVisible = false;
    bool m_resumeAtOk = false;
    bool m_cutPowerVisible = false;
    bool m_cutPowerEnabled = true;
    bool m_powerOff = false;
};
