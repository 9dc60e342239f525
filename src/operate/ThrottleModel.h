#pragma once

#include "operate/LocoAddress.h"
#include "operate/OperateOutbox.h"
#include "operate/OperateSession.h"
#include "operate/SpeedDial.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>
#include <optional>

class clsItem;
class OperateHost;

// The throttle of one locomotive, consist or multiple: its function buttons, direction, speed dial, Stop and
// emergency stop, options and the write-back at closing. The window draws this state and forwards its input;
// the commands go into the panel's operate-buffer entry through its outbox.
class ThrottleModel : public QObject
{
    Q_OBJECT
public:
    // Mode and state of a function button; the name is the key of its look.
    enum class FnTag { LatchDn, LatchUp, LatchGy, PressOf, PressOn, PressGy };
    static QString tagName(FnTag t);
    static QString pictureKey(FnTag t);

    // The options controls, as the operator left them (they keep cancelled entries, as the boxes do).
    struct OptionBoxes {
        std::array<QString, 8> caption;
        std::array<bool, 8> use{};
        std::array<bool, 8> latch{};
        std::array<int, 3> stepList{};
        bool centreZero = false;
        bool percent = false;
    };

    explicit ThrottleModel(OperateHost &host, QObject *parent = nullptr);
    ~ThrottleModel() override;

    // Takes a slot for the item with this row key ("L" and index + 1); false when none is free.
    bool open(const QString &rowKey);
    // Gives everything back; with updateItem the options go into a copy of the item first.
    void close(bool updateItem);
    bool isOpen() const { return m_session.has_value(); }

    // ---- State for the window ----
    const QString &rowKey() const { return m_rowKey; }
    int itemIndex() const { return m_itemIndex; }
    int slot() const { return m_session ? m_session->slot() : 0; }
    std::uint8_t addrHi() const { return m_addr.hi; }
    std::uint8_t addrLo() const { return m_addr.lo; }
    QString speedFrameCaption() const;
    FnTag fnTag(int i) const { return m_tags[std::size_t(i)]; }
    bool fnEnabled(int i) const;
    QString fnLabel(int i) const;
    bool forward() const;
    double angle() const { return m_angle; }
    SpeedDial::Kind dialKind() const { return m_kind; }
    QString speedText() const { return m_speedText; }
    QString stepText() const { return m_stepText; }
    bool pointerLit() const { return m_pointerLit; }
    bool speedActive() const { return m_speedActive; }
    bool functionsActive() const { return m_functionsActive; }
    // Commands sent since the last stop or emergency stop (the "Commands Active" mark).
    bool commandsActive() const { return m_commandsActive; }
    bool itemStopped() const { return m_itemStopped; }
    bool emStop() const { return m_emStop; }
    bool stopBusy() const { return m_stopBusy; }
    bool optionsMode() const { return m_optionsMode; }
    bool optionsChanged() const { return m_optionsChanged; }
    QString stopTooltip() const;
    QString emStopTooltip() const { return m_emStopTooltip; }
    int stepDegrees(int i) const;
    int maxStep() const;
    std::uint8_t functionCode(int i) const { return m_codes[std::size_t(i)]; }

    // ---- Functions and direction ----
    void pressFunction(int i);
    void releaseFunction(int i);
    void setDirection(bool forward);

    // ---- Speed ----
    void clickDisc(double x, double y);
    // 0 + minor, 1 + major, 2 - major, 3 - minor.
    void stepButton(int index);
    // Up, Down, Page Up, Page Down and Home on the focused pointer (Qt key codes).
    void pointerKey(int key);
    void wheel(int delta, bool shiftOnly);
    void setPointerLit(bool lit);

    // ---- Stops ----
    void stopButton();
    void emergencyButton();
    void externalEmStop();
    // The alert's Resume ends the panel's emergency-stop state.
    void clearEmStop();

    // The panel's keys: answers true when the key did something.
    bool keyDown(int key, bool ctrl, bool keypad);
    void keyUp(int key, bool keypad);

    // ---- Options ----
    bool optionsNeedStop() const { return m_speedActive || m_functionsActive; }
    // The "Stop Item and Cancel All Commands" answer: stops the item keeping its direction.
    void stopForOptions();
    void openOptions();
    OptionBoxes &boxes() { return m_boxes; }
    // Validates caption box i (1-8): false when it was too long (it is cut to 18 characters).
    bool validateCaption(int i);
    void acceptOptions();
    void cancelOptions();
    static constexpr int kCaptionMax = 18;

    // The closing question's title: "Item #" and the number from the window caption.
    static QString updateTitle(const QString &windowCaption);

signals:
    void changed();
    void closeRequested();
    // The link was lost with commands the station was never sent or never answered, one line each naming it as
    // the user knows it and what became of it; the panel shows the last command the station was sent. Emitted
    // while the link resets: shown later.
    void commandsNotSent(const QStringList &lines);

private:
    // What the panel shows of the speed, as it was when a speed command was sent.
    struct SpeedShown {
        qint16 speed = 0;
        bool forward = true;
        double angle = 0;
        QString speedText = QStringLiteral("00%");
        QString stepText = QStringLiteral("00");
        bool active = false;
    };
    using FunctionsOn = std::array<bool, 9>; // F0 (the headlight) to F8

    // The bits of a function's code.
    static constexpr std::uint8_t kInUse = 0x01;
    static constexpr std::uint8_t kLatching = 0x02;
    static constexpr std::uint8_t kOnMark = 0x04;

    // A command reached the station: acknowledged, or handed over with no answer (the station may hold it);
    // what it shows is what the track has. A refused command changes nothing.
    void commandSettled(const QByteArray &command, WriteOutcome outcome);
    void commandNotTaken(const QByteArray &command, int kind, WriteOutcome outcome);
    // The speed the station was last sent, shown again in the panel and the list.
    void showSpeedOnTrack();
    // The link is lost: the panel and the list go back to the last command the station was sent, and the
    // commands it never got are named.
    void linkLost();
    QString commandName(const QByteArray &command) const;
    SpeedShown speedShown() const;
    FunctionsOn functionsOn() const;
    void showFunctions(const FunctionsOn &on);
    void showSpeedCell();
    void showFunctionCells();
    bool inputAllowed() const;

    clsItem *item() const;
    void sendSpeed(bool ordered);
    void sendGroup(int group, bool ordered);
    void sendFunctionsAfterPress(int i);
    void markFunction(int i, bool on);
    void restDial();
    void dialMoved();
    void redrawButtonsFromCodes();
    void stopSequence(bool keepDirection);
    void endEmStopMarks();
    void setFnTagFromCode(int i);

    OperateHost &m_host;
    std::optional<OperateSession> m_session;
    OperateOutbox *m_outbox = nullptr; // child of this model
    QString m_rowKey;
    int m_itemIndex = -1;
    LocoAddress m_addr;

    std::array<FnTag, 9> m_tags{};
    std::array<QString, 9> m_labels;
    std::array<std::uint8_t, 8> m_codes{};
    bool m_headlightOn = false;
    std::uint8_t m_states = 0;

    SpeedDial::Kind m_kind = SpeedDial::Kind::Normal;
    double m_angle = 0;
    std::array<int, 3> m_stepIndex{};
    QString m_speedText = QStringLiteral("00%");
    QString m_stepText = QStringLiteral("00");
    bool m_pointerLit = false;

    bool m_speedActive = false;
    bool m_functionsActive = false;
    bool m_commandsActive = false;
    bool m_itemStopped = false;
    bool m_emStop = false;
    bool m_stopBusy = false;
    QString m_emStopTooltip;

    bool m_optionsMode = false;
    bool m_optionsChanged = false;
    bool m_optionEdited = false;
    OptionBoxes m_boxes;

    // The commands sent, by their bytes, with what the panel showed when each went; and what the station was
    // last sent (at rest when the panel opens).
    QHash<QByteArray, SpeedShown> m_speedSent;
    QHash<QByteArray, std::pair<int, FunctionsOn>> m_groupSent;
    SpeedShown m_speedOnTrack;
    // The last speed and function-group commands the station took without an answer, by kind (0: speed,
    // 1 and 2: the groups); forgotten when a later one of that kind is acknowledged.
    std::vector<std::pair<int, QString>> m_unconfirmed;
    FunctionsOn m_functionsOnTrack{};
    std::array<std::uint8_t, 8> m_entryCodes{};
    bool m_centreZeroAtEntry = false;
    bool m_perCentAtEntry = false;
};
