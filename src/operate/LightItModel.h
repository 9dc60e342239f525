#pragma once

#include "operate/LightItCommands.h"
#include "operate/OperateSession.h"

#include "core/WriteOutcome.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class MorvaneState;
class OperateHost;
class clsItem;

// The Light-It panel of one Light-It decoder: its three LEDs driven as loco functions, as one accessory or as
// signal aspects (the mode is the item's, fixed while the panel is open), and the LED brightness with its
// transfer to the decoder. Commands go into the panel's operate-buffer entry; the latest one wins.
class LightItModel : public QObject
{
    Q_OBJECT
public:
    using Mode = LightItCommands::Mode;
    static constexpr int kHelpTopic = 484;
    static constexpr int kAspectButtons = 18;

    LightItModel(OperateHost &host, MorvaneState &state, QObject *parent = nullptr);
    ~LightItModel() override;

    bool open(const QString &rowKey);
    void close();
    bool isOpen() const { return m_session.has_value(); }
    int slot() const { return m_session ? m_session->slot() : 0; }
    const QString &rowKey() const { return m_rowKey; }
    Mode mode() const { return m_mode; }

    // ---- Display ----
    bool ledLit(int led) const;
    bool ledButtonOn(int led) const; // "GreenUp" when on, "RedDown" when off
    bool ledButtonsEnabled() const { return m_mode == Mode::Loco; }
    QString ledFunctionLabel(int led) const;
    bool accessoryOn() const;
    int selectedAspect() const;
    int aspectPicture(int button) const;
    int brightness(int led) const;
    int brightIndex() const { return m_brightIndex; }
    bool statesChanged() const { return m_statesChanged; }
    bool transferring() const { return m_transferLed.has_value(); }

    // ---- Operation ----
    void pressLed(int led);
    void pressAccessory();
    void pressAspect(int button);
    void selectBrightness(int led);
    // 0: +1, 1: +16, 2: -16, 3: -1.
    void brightnessButton(int button);

    // ---- Brightness transfer: one question per LED, then a pause before the next ----
    void beginTransfer();
    // The LED now asked about (its marker is shown), or nothing when the transfer is over.
    std::optional<int> transferLed() const { return m_transferLed; }
    QString transferQuestion() const;
    static inline const QString kTransferTitle = QStringLiteral("Change Light-It LED Brightness");
    // OK sends the LED's brightness (answers true: pause before the next); Cancel skips it (false).
    bool answerTransfer(bool ok);
    // Moves to the next LED after the pause (or at once after a skip); ends the transfer after the last.
    void nextTransferLed();

signals:
    void changed();
    // The link was lost with a command the station never answered or was never sent, a line each naming it as
    // the user knows it and what became of it; the panel shows the last command the station was sent. Emitted while the link resets: shown later.
    void commandsNotSent(const QStringList &lines);

private:
    clsItem *item() const;
    std::uint8_t cv(int number) const;
    void setCV(int number, std::uint8_t value);
    // What the panel shows of the decoder: the LED states, the aspect, the function-state CVs and the list's
    // column.
    struct Shown {
        std::uint8_t states = 0;
        std::uint8_t aspect = 0;
        std::array<std::uint8_t, 5> stateCVs{};
        QString column;
    };
    Shown shown() const;
    void show(const Shown &s);
    // Sends `command`, known to the user as `name`, remembering what the panel then shows.
    void send(const std::optional<QByteArray> &command, const QString &name);
    void stateColumn(const QString &text);
    void commandSettled(const QByteArray &command, WriteOutcome outcome);
    void linkLost();

    OperateHost &m_host;
    MorvaneState &m_state;
    std::optional<OperateSession> m_session;
    QString m_rowKey;
    int m_itemIndex = -1;
    Mode m_mode = Mode::Loco;
    int m_brightIndex = 0;
    bool m_statesChanged = false;
    std::optional<int> m_transferLed;
    QString m_column;
    // The commands sent, by their bytes, with their names and what the panel showed when each went; the last
    // one written (it waits in the entry until the link takes it); what the station was last sent.
    QHash<QByteArray, std::pair<QString, Shown>> m_sent;
    QByteArray m_lastWritten;
    Shown m_onTrack;
    // The name of the last command the station took without an answer; empty once a later one is acknowledged.
    QString m_unconfirmed;
};
