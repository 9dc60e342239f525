#include "cveditor/CvDisplaySwitches.h"

#include "core/MorvaneState.h"

bool CvDisplaySwitches::showAcsyCVs() const { return m_ms.cveditor().bShowAcsyCVs; }

void CvDisplaySwitches::setShowAcsyCVs(bool on) { m_ms.cveditorOwned().bShowAcsyCVs = on; }

bool CvDisplaySwitches::allIndexCVs() const { return m_ms.cveditor().bAllIndexCVs; }

void CvDisplaySwitches::setAllIndexCVs(bool on) { m_ms.cveditorOwned().bAllIndexCVs = on; }
