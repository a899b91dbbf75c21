#include "CXEffectViewClasses.h"

#include "CXAEffxParamCheckBoxGUI.h"
#include "CXAEffxParamMenuGUI.h"
#include "CXAEffxParamSliderGUI.h"
#include "CXAUPlugInEditorGUI.h"
#include "CXAUPlugInNoEditorGUI.h"
#include "CXEfxFadeInGUI.h"
#include "CXEfxFadeInOutGUI.h"
#include "CXEfxFadeOutGUI.h"
#include "CXEfxFadeOutInGUI.h"
#include "CXEfxInOutGainGUI.h"
#include "CXEfxNormalizeToGUI.h"
#include "CXEfxPitchChangerGUI.h"
#include "CXEfxRTFreqShifterGUI.h"
#include "CXEfxRTTimeStretcherGUI.h"
#include "CXEfxXFadeLoopGUI.h"
#include "CXEfxXPasteGUI.h"
#include "CXEfxXRepeatGUI.h"
#include "CXVSTPlugInEditorGUI.h"
#include "CXViewRegistry.h"

void CXEffectViewClasses::RegisterAll()
{
    CXViewRegistry::RegisterClass<CXEfxFadeInOutGUI>();
    CXViewRegistry::RegisterClass<CXEfxInOutGainGUI>();
    CXViewRegistry::RegisterClass<CXEfxFadeInGUI>();
    CXViewRegistry::RegisterClass<CXEfxFadeOutGUI>();
    CXViewRegistry::RegisterClass<CXEfxFadeOutInGUI>();
    CXViewRegistry::RegisterClass<CXEfxNormalizeToGUI>();
    CXViewRegistry::RegisterClass<CXEfxPitchChangerGUI>();
    CXViewRegistry::RegisterClass<CXEfxRTFreqShifterGUI>();
    CXViewRegistry::RegisterClass<CXEfxRTTimeStretcherGUI>();
    CXViewRegistry::RegisterClass<CXEfxXFadeLoopGUI>();
    CXViewRegistry::RegisterClass<CXEfxXRepeatGUI>();
    CXViewRegistry::RegisterClass<CXEfxXPasteGUI>();
    CXViewRegistry::RegisterClass<CXAUPlugInNoEditorGUI>();
    CXViewRegistry::RegisterClass<CXVSTPlugInEditorGUI>();
    CXViewRegistry::RegisterClass<CXAUPlugInEditorGUI>();
    CXViewRegistry::RegisterClass<CXAEffxParamSliderGUI>();
    CXViewRegistry::RegisterClass<CXAEffxParamMenuGUI>();
    CXViewRegistry::RegisterClass<CXAEffxParamCheckBoxGUI>();
}
