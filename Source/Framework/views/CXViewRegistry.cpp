/*
 * Holds one map from class name to entry, shared by the whole program. The registration template
 * ends in Register, which keeps the first entry for a name and refuses later ones. Lookups by name
 * go straight to the map, while lookups by kind walk through it.
 */
#include "CXViewRegistry.h"

#include <map>

#include "CXBackSquareView.h"
#include "CXButton.h"
#include "CXCaption.h"
#include "CXColorSwatchControl.h"
#include "CXColorCaption.h"
#include "CXEditNumCntrl.h"
#include "CXFloatEditCntrl.h"
#include "CXHeaderImage.h"
#include "CXHierarchyTable.h"
#include "CXImage.h"
#include "CXMultiEditNumCntrl.h"
#include "CXPictureSlider.h"
#include "CXPressButton.h"
#include "CXRotarySlider.h"
#include "CXScrollerView.h"
#include "CXSplitView.h"
#include "CXStandardSlider.h"
#include "CXTextControl.h"
#include "CXToggleButton.h"
#include "CXUndoRedoManagerGUI.h"
#include "CXVMeter.h"
#include "CXVMeterPeak.h"
#include "CXVMeterPeakValue.h"
#include "CX_XYController.h"
#include "CXViewPrms.h"

namespace {
std::map<std::string, CXViewRegistry::Entry>& Entries()
{
    // Built on first use, so a registration that runs during static initialisation elsewhere still
    // finds a live map.
    static std::map<std::string, CXViewRegistry::Entry> entries;
    return entries;
}
} // namespace

bool CXViewRegistry::Register(const std::string& inClassName, OSType inKind, Factory inFactory,
                              RecordFactory inRecordFactory)
{
    if (IsRegistered(inClassName))
        return false;
    // Entries are neither replaced nor erased, and a map leaves its nodes in place when it grows,
    // so the pointers handed out by the lookups stay valid after later registrations.
    Entries()[inClassName] = {inClassName, inKind, std::move(inFactory), std::move(inRecordFactory)};
    return true;
}

bool CXViewRegistry::IsRegistered(const std::string& inClassName)
{
    return Entries().count(inClassName) != 0;
}

const CXViewRegistry::Entry* CXViewRegistry::Find(const std::string& inClassName)
{
    const auto found = Entries().find(inClassName);
    return found != Entries().end() ? &found->second : nullptr;
}

const CXViewRegistry::Entry* CXViewRegistry::FindByKind(OSType inKind)
{
    // The walk goes in name order. Register does not compare kinds, so if two classes share one,
    // the name that sorts first wins.
    for (const auto& [name, entry] : Entries())
        if (entry.kind == inKind)
            return &entry;
    return nullptr;
}

std::vector<std::string> CXViewRegistry::ClassNames()
{
    // The names come out sorted, because the map keeps its keys in order.
    std::vector<std::string> names;
    for (const auto& [name, entry] : Entries())
        names.push_back(name);
    return names;
}

void CXViewRegistry::RegisterFrameworkClasses()
{
    // Running this again changes nothing: a name already in the map is refused, and RegisterClass
    // drops that answer.
    RegisterClass<CXButton>();
    RegisterClass<CXToggleButton>();
    RegisterClass<CXCaption>();
    RegisterClass<CXColorCaption>();
    RegisterClass<CXTextControl>();
    RegisterClass<CXEditNumCntrl>();
    RegisterClass<CXFloatEditCntrl>();
    RegisterClass<CXMultiEditNumCntrl>();
    RegisterClass<CXPressButton>();
    RegisterClass<CXPictureSlider>();
    RegisterClass<CXRotarySlider>();
    RegisterClass<CXStandardSlider>();
    RegisterClass<CXColorSwatchControl>();
    RegisterClass<CX_XYController>();
    RegisterClass<CXVMeter>();
    RegisterClass<CXVMeterPeak>();
    RegisterClass<CXVMeterPeakValue>();
    RegisterClass<CXScrollerView>();
    RegisterClass<CXImage>();
    RegisterClass<CXHeaderImage>();
    RegisterClass<CXBackSquareView>();
    RegisterClass<CXSplitView>();
    RegisterClass<CXHierarchyTable>();
    RegisterClass<CXUndoRedoManagerGUI>();
}
