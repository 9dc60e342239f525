#pragma once

#include "core/PendingWrites.h"
#include "operate/OperateSession.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class MorvaneState;
class OperateHost;
class TurnoutControl;
class clsItem;

// The accessory panel of one accessory decoder: its eight outputs with their Normal and Reverse buttons, the
// Program / SetUp frame that throws any address and watches its sensed position, the output options and the
// write-back at closing. The window draws this state; the accessory commands go through TurnoutControl.
class AccessoryModel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kCaptionMax = 24;
    static constexpr int kHelpOperate = 484;
    static constexpr int kHelpProgram = 485;
    static inline const QString kAddressError = QStringLiteral("Accessory Address must be between 1 and 2044");
    static inline const QString kCaptionError = QStringLiteral("Output Description is limited to 24 Characters");

    AccessoryModel(OperateHost &host, MorvaneState &state, TurnoutControl &turnouts, QObject *parent = nullptr);

    // Takes a slot for the item with this row key; false when none is free.
    bool open(const QString &rowKey);
    // Gives everything back; with updateItem the options go into a copy of the item first.
    void close(bool updateItem);
    bool isOpen() const { return m_session.has_value(); }
    int slot() const { return m_session ? m_session->slot() : 0; }
    int itemIndex() const { return m_itemIndex; }
    const QString &rowKey() const { return m_rowKey; }
    QString frameCaption() const;

    // ---- Outputs ----
    int outputCount() const { return m_count; }
    bool exists(int k) const { return k < m_count; }
    bool inUse(int k) const;
    bool isNormal(int k) const { return m_states & (1u << k); }
    int address(int k) const;
    bool buttonsEnabled(int k) const;
    QString normalPicture(int k) const;
    QString reversePicture(int k) const;
    QString captionLabel(int k) const { return m_labels[std::size_t(k)]; }
    QString addressLabel(int k) const;
    std::uint8_t outputStates() const { return m_states; }
    std::uint8_t outputCode(int k) const { return m_codes[std::size_t(k)]; }
    bool optionsChanged() const { return m_optionsChanged; }
    bool statesChanged() const { return m_statesChanged; }

    // Button index 0-15: output index / 2 + 1, Normal for even, Reverse for odd.
    void clickOutput(int index);
    void toggleOutput(int n);
    // Another window changed the output: shows it, sends nothing.
    void updateLinkedTurnout(int index);

    enum class KeyAction { None, Close };
    KeyAction keyDown(int key, bool keypad = false);

    // ---- Program / SetUp ----
    bool programMode() const { return m_programMode; }
    void setProgramMode(bool on);
    QString addressText() const { return m_addrText; }
    void setAddressText(const QString &text) { m_addrText = text; }
    bool addrEditing() const { return m_addrEditing; }
    void addressFocus();
    enum class CharAction { Pass, Swallow, Normal, Route };
    static CharAction addressChar(QChar c);
    // The clean-up after a key: empty is "0000", longer than four keeps the last four.
    void addressKeyUp();
    // Focus leaving the box: false when the address was refused (the box is then "0000").
    bool validateAddress();
    // Normal (0) or Route (1): false when the address was refused and nothing was sent.
    bool clickDirection(int index);
    // Check: false when the address was refused (0 is then stored).
    bool checkState();
    bool normalLit() const { return m_dirnNormal; }
    bool sensedLabelVisible() const { return m_sensedLabelVisible; }
    QString sensedLabel() const { return m_sensedLabel; }
    bool sensedPictureVisible() const { return m_sensedPictureVisible; }
    bool sensedNormal() const { return m_sensedNormal; }
    void updateSensedTurnout(const QString &dirn);
    int helpTopic() const { return m_programMode ? kHelpProgram : kHelpOperate; }

    // ---- Options ----
    bool optionsMode() const { return m_optionsMode; }
    void openOptions();
    bool useBox(int k) const { return m_editCodes[std::size_t(k)] & 1; }
    void setUseBox(int k, bool on);
    QString &captionBox(int k) { return m_captionBoxes[std::size_t(k)]; }
    // false when the caption was too long (it loses its last character).
    bool validateCaption(int k);
    void acceptOptions();
    void cancelOptions();

    // The closing question's title: "Item #" and the number from the window caption.
    static QString updateTitle(const QString &windowCaption);
    // An item whose outputs were never set up takes the default names and codes, every output off; true when it
    // did so now.
    static bool setUpOutputs(clsItem &item);

signals:
    void changed();
    // Throws of this panel that the station never confirmed, one line each naming the output and what became
    // of its command; the outputs not sent show their last position again. Emitted from the event loop.
    void throwsNotConfirmed(const QStringList &lines);

private:
    clsItem *item() const;
    void applyOutput(int k, bool normal);
    void writeColumn();
    void restoreOperateFace();
    void setWatch(int address);
    std::optional<int> addressValue() const;
    bool turnoutStateBit(int address) const;
    // Throws `address` to `normal`: the serial of its queued command, 0 when none was queued.
    quint64 throwTurnout(int address, bool normal);
    // A throw of output k (0-7) to `normal` was queued under `serial` (0: not queued); `before` is what the
    // output showed.
    void followThrow(int k, bool normal, bool before, const QString &label, quint64 serial);
    void throwSettled(int key, WriteOutcome outcome);

    OperateHost &m_host;
    MorvaneState &m_state;
    TurnoutControl &m_turnouts;
    std::optional<OperateSession> m_session;
    QString m_rowKey;
    int m_itemIndex = -1;
    int m_count = 4;
    std::uint8_t m_states = 0;
    std::array<std::uint8_t, 8> m_codes{};
    std::array<std::uint8_t, 8> m_editCodes{};
    std::array<QString, 8> m_labels;
    std::array<QString, 8> m_captionBoxes;
    std::array<QString, 8> m_captionsAtOptions;
    bool m_optionsChanged = false;
    bool m_statesChanged = false;
    bool m_captionsChanged = false;
    bool m_optionsMode = false;
    bool m_programMode = false;
    bool m_addrEditing = false;
    QString m_addrText = QStringLiteral("0000");
    bool m_dirnNormal = true;
    bool m_sensedLabelVisible = false;
    QString m_sensedLabel = QStringLiteral("Not Sensed");
    bool m_sensedPictureVisible = false;
    bool m_sensedNormal = false;
    // The throws on their way (keyed by output button index, 0-15), and per output the position the station
    // last took, to show again when a later throw never reaches it.
    PendingWrites m_writes;
    std::array<int, 8> m_openThrows{};
    std::array<bool, 8> m_settledNormal{};
};
