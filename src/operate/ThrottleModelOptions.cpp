// The throttle's options: function captions, use and latching, dial steps, centre zero and per cent, taken or
// cancelled as a whole.
#include "operate/ThrottleModel.h"

#include <algorithm>

namespace {

bool isLatch(ThrottleModel::FnTag t)
{
    using T = ThrottleModel::FnTag;
    // A greyed latch still counts as latching for the options box.
    return t == T::LatchDn || t == T::LatchUp || t == T::LatchGy;
}

} // namespace

void ThrottleModel::stopForOptions()
{
    if (!m_session || m_stopBusy)
        return;
    stopSequence(true);
    emit changed();
}

void ThrottleModel::openOptions()
{
    // A snapshot is taken at entry (each function's use and latch code, centre zero and per cent),
    // so acceptOptions can tell what was edited and cancelOptions can restore it.
    m_optionsMode = true;
    for (int i = 1; i <= 8; ++i) {
        const auto k = std::size_t(i - 1);
        m_boxes.use[k] = fnEnabled(i);
        m_boxes.latch[k] = isLatch(m_tags[std::size_t(i)]);
        m_entryCodes[k] = std::uint8_t((m_boxes.use[k] ? kInUse : 0) | (m_boxes.latch[k] ? kLatching : 0));
    }
    m_boxes.centreZero = m_kind == SpeedDial::Kind::CentreZero;
    m_centreZeroAtEntry = m_boxes.centreZero;
    m_perCentAtEntry = m_boxes.percent;
    m_optionEdited = false;
    emit changed();
}

bool ThrottleModel::validateCaption(int i)
{
    // Indices outside 1-8 pass. A caption over kCaptionMax is cut and answers false; an empty one
    // gets the default; only a real difference from the button's label marks an edit.
    if (i < 1 || i > 8)
        return true;
    QString &box = m_boxes.caption[std::size_t(i - 1)];
    if (box.size() > kCaptionMax) {
        box.truncate(kCaptionMax);
        return false;
    }
    if (box.isEmpty())
        box = QStringLiteral("Function - F%1").arg(i);
    if (box != m_labels[std::size_t(i)])
        m_optionEdited = true;
    return true;
}

void ThrottleModel::redrawButtonsFromCodes()
{
    for (int i = 1; i <= 8; ++i) {
        const auto k = std::size_t(i - 1);
        // Other code bits are kept, the use and latch bits come from the boxes, and the on-mark is
        // cleared, so every button is drawn off.
        m_codes[k] = std::uint8_t((m_codes[k] & ~(kInUse | kLatching | kOnMark)) | (m_boxes.use[k] ? kInUse : 0) |
                                  (m_boxes.latch[k] ? kLatching : 0));
        setFnTagFromCode(i);
    }
}

void ThrottleModel::acceptOptions()
{
    if (!m_optionsMode)
        return;
    for (int i = 1; i <= 8; ++i) {
        const auto k = std::size_t(i - 1);
        const std::uint8_t now = std::uint8_t((m_boxes.use[k] ? kInUse : 0) | (m_boxes.latch[k] ? kLatching : 0));
        if (now != m_entryCodes[k])
            m_optionEdited = true;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (m_boxes.stepList[i] != m_stepIndex[i]) {
            // A changed step choice is clamped to 0-3; an equal one is not an edit.
            m_stepIndex[i] = std::clamp(m_boxes.stepList[i], 0, 3);
            m_optionEdited = true;
        }
    }
    if (m_boxes.centreZero != m_centreZeroAtEntry || m_boxes.percent != m_perCentAtEntry)
        m_optionEdited = true;
    // m_optionsChanged stays set after the options close; only the per-visit m_optionEdited is
    // cleared below.
    if (m_optionEdited)
        m_optionsChanged = true;
    for (int i = 1; i <= 8; ++i)
        m_labels[std::size_t(i)] = m_boxes.caption[std::size_t(i - 1)];
    redrawButtonsFromCodes();
    m_kind = m_boxes.centreZero ? SpeedDial::Kind::CentreZero : SpeedDial::Kind::Normal;
    // The dial rests after the kind may have changed; the item's speed is not touched.
    restDial();
    m_optionEdited = false;
    m_optionsMode = false;
    emit changed();
}

void ThrottleModel::cancelOptions()
{
    if (!m_optionsMode)
        return;
    // Captions are not put back here, and m_labels are unchanged, so the buttons keep their
    // captions.
    m_optionEdited = false;
    for (std::size_t k = 0; k < 8; ++k) {
        m_boxes.use[k] = m_entryCodes[k] & kInUse;
        m_boxes.latch[k] = m_entryCodes[k] & kLatching;
    }
    redrawButtonsFromCodes();
    m_boxes.percent = m_perCentAtEntry;
    m_boxes.centreZero = m_centreZeroAtEntry;
    m_kind = m_centreZeroAtEntry ? SpeedDial::Kind::CentreZero : SpeedDial::Kind::Normal;
    restDial();
    m_optionsMode = false;
    emit changed();
}
