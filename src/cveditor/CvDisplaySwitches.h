// The CV editor's two display switches that the Diagnostics menu turns: the accessory CVs shown in the last
// grid, and every index page's CVs open whatever the decoder's catalogue says. The CV editor owns them
// (CvEditorFlags) and reads them each time it fills its grids.
#pragma once

class MorvaneState;

class CvDisplaySwitches
{
public:
    explicit CvDisplaySwitches(MorvaneState &state) : m_ms(state) {}

    bool showAcsyCVs() const;
    void setShowAcsyCVs(bool on);
    bool allIndexCVs() const;
    void setAllIndexCVs(bool on);

private:
    MorvaneState &m_ms;
};
