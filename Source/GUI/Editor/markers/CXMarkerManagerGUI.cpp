#include "CXMarkerManagerGUI.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <QPainter>

#include "CAppError.h"
#include "CAudioFilePlayer.h"
#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "CResourceUtilities.h"
#include "CXImage.h"
#include "CXString.h"
#include "CXTableArrayStorage.h"
#include "CXTableMultiGeometry.h"
#include "CollapsableTree.h"
#include "StatusCodes.h"
#include "ThemeFonts.h"

namespace {
constexpr const char* kLockImage = "lucchetto.png";
constexpr const char* kOpenLockImage = "lucchettoOpen2.png";
constexpr std::int16_t kFixedRowTexts = 6190;
constexpr std::int16_t kRegionTexts = 6192;
constexpr OSStatus kStatusReported = 2396;
constexpr OSStatus kResNotFound = -192;
constexpr OSStatus kErrAssert = static_cast<OSStatus>(TypeCode("asrt"));
constexpr std::uint32_t kDataSize = sizeof(void*);
constexpr std::uint16_t kMiniSystemFont = 109;

QColor ColorOf(const RGBColor& inColor)
{
    return QColor::fromRgbF(inColor.red / 65535.0f, inColor.green / 65535.0f, inColor.blue / 65535.0f);
}

// Text of a fixed row: the string list's entry when present, else the English default.
std::string ListText(std::int16_t inList, std::int16_t inEntry, const char* inDefault)
{
    Str255 text = {0};
    if (CResourceUtilities::GetStringByID(inList, inEntry, text) == 0 && text[0] > 0)
        return CXString(static_cast<ConstStringPtr>(text)).GetUTF8();
    return inDefault;
}

std::string NameOf(ConstStringPtr inName)
{
    return inName != nullptr ? CXString(inName).GetUTF8() : std::string();
}
} // namespace

CXMarkerManagerGUI::CXMarkerManagerGUI(QWidget* inParent) : CXHierarchyTable(inParent)
{
    SetTableGeometry(new CXTableMultiGeometry(this, kColumnWidths[0], kRowHeight));
    SetTableStorage(new CXTableArrayStorage(this, kDataSize));
    InsertCols(4, 0, nullptr, 0, false);
    for (std::uint32_t col = 1; col <= 4; ++col)
        SetColWidth(kColumnWidths[col - 1], col, col);
    SetBackColor(&kBorderColor);
    SetScrollUnits(1, 1);
}

CXMarkerManagerGUI::~CXMarkerManagerGUI()
{
    if (RowCount() > 0)
        DisposeAllMarkersRef();
    // The rows' references are gone: the bases must not drop them again.
    CXHierarchyTable::RemoveAllRows(false);
}

CAudioFilePlayer* CXMarkerManagerGUI::GetPlayer() const
{
    return dynamic_cast<CAudioFilePlayer*>(GetManager());
}

std::uint32_t CXMarkerManagerGUI::RowCount() const
{
    return GetCollapsableTree().CountAllNodes();
}

void* CXMarkerManagerGUI::RowData(std::uint32_t inRow) const
{
    if (inRow == 0 || inRow > RowCount())
        return nullptr;
    void* data = nullptr;
    std::uint32_t size = kDataSize;
    GetCellData({inRow, 1}, &data, size);
    if (size != kDataSize) {
        CAppError::DoErrorDebug("Error retrieving cell data in CXMarkerManagerGUI", kStatusReported);
        return nullptr;
    }
    return data;
}

CAudioMarker* CXMarkerManagerGUI::GetAudioMarkerRef(std::uint32_t inRow) const
{
    if (inRow > RowCount()) {
        CAppError::DoErrorDebug("Invalid index in CXMarkerManagerGUI::GetAudioMarkerRef()", kStatusReported);
        return nullptr;
    }
    if (inRow >= mRegionsHeaderRow)
        return nullptr;
    return static_cast<CAudioMarker*>(RowData(inRow));
}

CAudioRegion* CXMarkerManagerGUI::GetAudioRegionRef(std::uint32_t inRow) const
{
    if (inRow > RowCount()) {
        CAppError::DoErrorDebug("Invalid index in CXMarkerManagerGUI::GetAudioRegionRef()", kStatusReported);
        return nullptr;
    }
    if (inRow <= mRegionsHeaderRow)
        return nullptr;
    return static_cast<CAudioRegion*>(RowData(inRow));
}

void CXMarkerManagerGUI::RedrawCell(std::uint32_t inRow, std::uint16_t inCol)
{
    if (const std::uint32_t exposed = GetExposedIndex(inRow); exposed != 0)
        RefreshCell({exposed, inCol});
}

void CXMarkerManagerGUI::RedrawFrom(std::uint32_t inRow)
{
    if (inRow >= 1 && inRow <= RowCount())
        RefreshRowsDownFrom(inRow);
    else
        update();
}

void CXMarkerManagerGUI::Alert(const char* inText, OSStatus inCode) const
{
    Str255 text = {0};
    CXString(inText).GetPString(text);
    CAppError::DoError(text, inCode, 0);
}

// ---- Building ------------------------------------------------------------------------------------------------------

OSStatus CXMarkerManagerGUI::SetupSetManager(CManager*)
{
    if (GetManager() != nullptr && RowCount() > 0)
        RemoveAllRows(true);
    return kStatusNoErr;
}

OSStatus CXMarkerManagerGUI::SetManagerSelf()
{
    if (GetManager() == nullptr)
        return kStatusNoErr;
    OSStatus status = kStatusNoErr;
    CAudioFilePlayer* player = GetPlayer();
    const void* none = nullptr;
    // Inserts a fixed marker's row holding a reference on it.
    auto take = [](CAudioMarker* inMarker) -> void* {
        if (inMarker == nullptr)
            throw OSStatus{kErrNilPointer};
        inMarker->AddRef(nullptr);
        return inMarker;
    };
    try {
        if (player == nullptr)
            throw OSStatus{kErrNilPointer};
        InsertSiblingRows(1, 0, &none, kDataSize, true, false);
        void* marker = take(player->GetPlaybackMarker());
        InsertChildRows(1, kRowMain, &marker, kDataSize, false, false);
        marker = take(player->GetEditMarker());
        InsertSiblingRows(1, kRowPlayback, &marker, kDataSize, false, false);
        InsertSiblingRows(1, kRowMain, &none, kDataSize, true, false);
        InsertChildRows(2, kRowSelection, &none, kDataSize, false, false);
        InsertSiblingRows(1, kRowSelection, &none, kDataSize, true, false);
        marker = take(player->GetLoopStartMarker());
        InsertChildRows(1, kRowLoop, &marker, kDataSize, false, false);
        marker = take(player->GetLoopEndMarker());
        InsertSiblingRows(1, kRowLoopStart, &marker, kDataSize, false, false);
        InsertSiblingRows(1, kRowLoop, &none, kDataSize, true, false);
        mRegionsHeaderRow = kFirstGenericRow;
        for (std::uint32_t index = 1; index <= player->GetNumOfGenericMarkers(); ++index)
            AddGenericMarkerRow(player->GetGenericMarkerAtIndex(static_cast<std::int32_t>(index)));
        InsertSiblingRows(1, kRowGenericMarkers, &none, kDataSize, true, false);
        for (std::uint32_t index = 1; index <= player->GetNumOfRegions(); ++index)
            AddRegionRow(player->GetAudioRegionAtIndex(static_cast<std::int32_t>(index)));
        if (mLockImage.isNull() && CXImage::LoadCachedPixmap(kLockImage, 1, mLockImage) != kStatusNoErr)
            throw OSStatus{kResNotFound};
        if (mOpenLockImage.isNull() && CXImage::LoadCachedPixmap(kOpenLockImage, 1, mOpenLockImage) != kStatusNoErr)
            throw OSStatus{kResNotFound};
    } catch (OSStatus inStatus) {
        status = inStatus;
    }
    if (status != kStatusNoErr) {
        RemoveAllRows(true);
        CAppError::DoErrorDebug("CXMarkerManagerGUI::SetManager FAILED", status);
    }
    update();
    return status;
}

void CXMarkerManagerGUI::DisposeAllMarkersRef()
{
    const std::uint32_t rows = RowCount();
    auto drop = [this](std::uint32_t inRow, bool inRegion) {
        if (void* data = RowData(inRow); data != nullptr) {
            if (inRegion)
                static_cast<CAudioRegion*>(data)->Release(nullptr);
            else
                static_cast<CAudioMarker*>(data)->Release(nullptr);
        }
    };
    for (std::uint32_t row : {kRowPlayback, kRowEdit, kRowLoopStart, kRowLoopEnd})
        if (row <= rows)
            drop(row, false);
    for (std::uint32_t row = kFirstGenericRow; row < mRegionsHeaderRow && row <= rows; ++row)
        drop(row, false);
    for (std::uint32_t row = mRegionsHeaderRow + 1; row <= rows; ++row)
        if (GetNestingLevel(row) == 1)
            drop(row, true);
}

void CXMarkerManagerGUI::RemoveAllRows(bool inRefresh)
{
    if (RowCount() > 0)
        DisposeAllMarkersRef();
    CXHierarchyTable::RemoveAllRows(inRefresh);
    mRegionsHeaderRow = kFirstGenericRow;
}

// ---- Generic marker rows --------------------------------------------------------------------------------------------

std::uint32_t CXMarkerManagerGUI::FindGenericPlace(std::uint32_t inPosition) const
{
    std::uint32_t place = kRowGenericMarkers;
    for (std::uint32_t row = kFirstGenericRow; row < mRegionsHeaderRow; ++row) {
        auto* marker = static_cast<CAudioMarker*>(RowData(row));
        if (marker == nullptr)
            throw OSStatus{kErrNilPointer};
        if (marker->GetPosition() > inPosition)
            break;
        place = row;
    }
    return place;
}

void CXMarkerManagerGUI::InsertGenericRow(CAudioMarker* inMarker, std::uint32_t inAfter)
{
    const void* data = inMarker;
    if (inAfter == kRowGenericMarkers)
        InsertChildRows(1, kRowGenericMarkers, &data, kDataSize, false, false);
    else
        InsertSiblingRows(1, inAfter, &data, kDataSize, false, false);
}

void CXMarkerManagerGUI::AddGenericMarkerRow(CAudioMarker* inMarker)
{
    if (inMarker == nullptr) {
        CAppError::DoErrorDebug("Error: nil marker reference in CXMarkerManagerGUI::AddGenericMarkerRow()",
                                kStatusReported);
        return;
    }
    try {
        const std::uint32_t place = FindGenericPlace(inMarker->GetPosition());
        inMarker->AddRef(nullptr);
        InsertGenericRow(inMarker, place);
        ++mRegionsHeaderRow;
        RedrawFrom(place == kRowGenericMarkers ? kRowGenericMarkers : place + 1);
    } catch (OSStatus inStatus) {
        Alert("CXMarkerManagerGUI::AddGenericMarkerRow() FAILED", inStatus);
    }
}

void CXMarkerManagerGUI::UpdateGenericMarkerRow(const CAudioMarker* inMarker)
{
    try {
        if (inMarker == nullptr)
            throw OSStatus{kErrNilPointer};
        std::uint32_t ownRow = 0;
        std::uint32_t place = kRowGenericMarkers;
        bool placeKnown = false;
        for (std::uint32_t row = kFirstGenericRow; row < mRegionsHeaderRow && !(ownRow != 0 && placeKnown); ++row) {
            auto* marker = static_cast<CAudioMarker*>(RowData(row));
            if (marker == nullptr)
                throw OSStatus{kErrNilPointer};
            const bool own = marker->GetMarkerID() == inMarker->GetMarkerID();
            if (own)
                ownRow = row;
            if (!placeKnown) {
                if (own || marker->GetPosition() <= inMarker->GetPosition())
                    place = row;
                else
                    placeKnown = true;
            }
        }
        if (ownRow == 0)
            throw kErrAssert;
        if (place == ownRow) {
            RedrawCell(ownRow, 3);
            return;
        }
        auto* marker = static_cast<CAudioMarker*>(RowData(ownRow));
        CXHierarchyTable::RemoveRows(1, ownRow, false);
        if (place > ownRow)
            --place;
        InsertGenericRow(marker, place);
        RedrawFrom(kRowGenericMarkers);
    } catch (OSStatus inStatus) {
        Alert("CXMarkerManagerGUI::UpdateGenericMarkerRow() FAILED", inStatus);
    }
}

void CXMarkerManagerGUI::RemoveGenericMarkerRow(std::int16_t inMarkerID)
{
    try {
        for (std::uint32_t row = kFirstGenericRow; row < mRegionsHeaderRow; ++row) {
            auto* marker = static_cast<CAudioMarker*>(RowData(row));
            if (marker == nullptr)
                throw OSStatus{kErrNilPointer};
            if (marker->GetMarkerID() != inMarkerID)
                continue;
            CXHierarchyTable::RemoveRows(1, row, false);
            --mRegionsHeaderRow;
            marker->Release(nullptr);
            update();
            return;
        }
        throw kErrAssert;
    } catch (OSStatus inStatus) {
        Alert("CXMarkerManagerGUI::RemoveGenericMarkerRow() FAILED", inStatus);
    }
}

void CXMarkerManagerGUI::RemoveSelectedMarkerRows()
{
    try {
        bool removed = false;
        for (std::uint32_t row = kFirstGenericRow; row < mRegionsHeaderRow;) {
            auto* marker = static_cast<CAudioMarker*>(RowData(row));
            if (marker == nullptr)
                throw OSStatus{kErrNilPointer};
            if (marker->IsSelected() == 0) {
                ++row;
                continue;
            }
            CXHierarchyTable::RemoveRows(1, row, false);
            --mRegionsHeaderRow;
            marker->Release(nullptr);
            removed = true;
        }
        if (!removed)
            throw kErrAssert;
        update();
    } catch (OSStatus inStatus) {
        Alert("CXMarkerManagerGUI::RemoveSelectedMarkerRows() FAILED", inStatus);
    }
}

void CXMarkerManagerGUI::RemoveAllGenericRows()
{
    while (mRegionsHeaderRow > kFirstGenericRow) {
        auto* marker = static_cast<CAudioMarker*>(RowData(kFirstGenericRow));
        CXHierarchyTable::RemoveRows(1, kFirstGenericRow, false);
        --mRegionsHeaderRow;
        if (marker != nullptr)
            marker->Release(nullptr);
    }
    update();
}

// ---- Region rows ----------------------------------------------------------------------------------------------------

void CXMarkerManagerGUI::AddRegionRow(CAudioRegion* inRegion)
{
    if (inRegion == nullptr) {
        CAppError::DoErrorDebug("Error: nil region reference in CXMarkerManagerGUI::AddRegionRow()", kStatusReported);
        return;
    }
    inRegion->AddRef(nullptr);
    const void* data = inRegion;
    const std::uint32_t row = AddLastChildRow(mRegionsHeaderRow, &data, kDataSize, true, false);
    InsertChildRows(2, row, &data, kDataSize, false, false);
    RedrawFrom(mRegionsHeaderRow);
}

void CXMarkerManagerGUI::RemoveRegionRowWhere(bool inSelected, std::int16_t inRegionID)
{
    try {
        const std::uint32_t rows = RowCount();
        for (std::uint32_t row = mRegionsHeaderRow + 1; row <= rows; ++row) {
            auto* region = static_cast<CAudioRegion*>(RowData(row));
            if (region == nullptr)
                throw OSStatus{kErrNilPointer};
            if (inSelected ? !region->IsSelected() : region->GetRegionID() != inRegionID)
                continue;
            CXHierarchyTable::RemoveRows(1, row, false);
            region->Release(nullptr);
            update();
            return;
        }
        throw kErrAssert;
    } catch (OSStatus inStatus) {
        Alert("CXMarkerManagerGUI::RemoveRegionRow() FAILED", inStatus);
    }
}

void CXMarkerManagerGUI::RemoveRegionRow(std::int16_t inRegionID)
{
    RemoveRegionRowWhere(false, inRegionID);
}

void CXMarkerManagerGUI::RemoveSelectedRegionRow()
{
    // The model removes the selected region as a removal by ID (2503) before
    // it reports 2504: by then its row is gone, which is no failure.
    const std::uint32_t rows = RowCount();
    for (std::uint32_t row = mRegionsHeaderRow + 1; row <= rows; row += 3)
        if (const CAudioRegion* region = GetAudioRegionRef(row); region != nullptr && region->IsSelected()) {
            RemoveRegionRowWhere(true, 0);
            return;
        }
}

void CXMarkerManagerGUI::RemoveAllRegionRows()
{
    while (RowCount() > mRegionsHeaderRow) {
        auto* region = static_cast<CAudioRegion*>(RowData(mRegionsHeaderRow + 1));
        CXHierarchyTable::RemoveRows(1, mRegionsHeaderRow + 1, false);
        if (region != nullptr)
            region->Release(nullptr);
    }
    update();
}

void CXMarkerManagerGUI::MoveRegionToPosition(std::int16_t inRegionID, std::uint32_t inPlace)
{
    try {
        const std::uint32_t rows = RowCount();
        std::uint32_t count = 1;
        std::uint32_t row = mRegionsHeaderRow + 1;
        for (; row <= rows; row += 3, ++count) {
            auto* region = static_cast<CAudioRegion*>(RowData(row));
            if (region == nullptr)
                throw OSStatus{kErrNilPointer};
            if (region->GetRegionID() == inRegionID)
                break;
        }
        if (row > rows) {
            CAppError::DoErrorDebug("Warning: invalid region ID in CXMarkerManagerGUI::MoveRegionToPosition()",
                                    kStatusReported);
            return;
        }
        if (count == inPlace)
            return;
        void* region = RowData(row);
        const bool expanded = IsExpanded(row);
        CXHierarchyTable::RemoveRows(1, row, false);
        std::uint32_t newRow = 0;
        if (inPlace <= 1) {
            newRow = InsertChildRows(1, mRegionsHeaderRow, &region, kDataSize, true, false);
        } else {
            // After the region counted place - 1 (or the last one).
            std::uint32_t after = mRegionsHeaderRow + 1;
            for (std::uint32_t seen = 1; seen < inPlace - 1 && after + 3 <= RowCount(); ++seen)
                after += 3;
            newRow = InsertSiblingRows(1, after, &region, kDataSize, true, false);
        }
        InsertChildRows(2, newRow, &region, kDataSize, false, false);
        if (!expanded)
            CollapseRow(newRow);
        RedrawFrom(mRegionsHeaderRow);
    } catch (OSStatus inStatus) {
        CAppError::DoErrorDebug("CXMarkerManagerGUI::MoveRegionToPosition() FAILED", inStatus);
    }
}

// ---- Messages -------------------------------------------------------------------------------------------------------

void CXMarkerManagerGUI::ListenFromManager(std::int32_t inMessage, const void* inParam)
{
    switch (inMessage) {
    case 121:
    case 2012:
    case 2013:
    case 2014:
    case 2015:
        update();
        break;
    case 150:
        RedrawCell(kRowPlayback, 3);
        break;
    case 157:
        if (GetExposedIndex(kRowSelection + 1) != 0 && GetExposedIndex(kRowSelectionEnd) != 0)
            for (std::uint32_t row = kRowSelection; row <= kRowSelectionEnd; ++row)
                RedrawCell(row, 3);
        break;
    case 2001:
        RedrawCell(kRowLoop, 3);
        RedrawCell(kRowLoopStart, 3);
        break;
    case 2002:
        RedrawCell(kRowLoop, 3);
        RedrawCell(kRowLoopEnd, 3);
        break;
    case 2003:
        RedrawCell(kRowEdit, 3);
        break;
    case 2004:
    case 2005:
        if (inParam != nullptr)
            AddGenericMarkerRow(static_cast<const MarkerPositionParams*>(inParam)->marker);
        break;
    case 2006:
        if (inParam != nullptr)
            AddGenericMarkerRow(static_cast<const MarkerReferenceParams*>(inParam)->marker);
        break;
    case 2007:
        if (inParam != nullptr)
            RemoveGenericMarkerRow(static_cast<std::int16_t>(*static_cast<const std::int32_t*>(inParam)));
        break;
    case 2008:
        RemoveSelectedMarkerRows();
        break;
    case 2009:
        RemoveAllGenericRows();
        break;
    case 2010:
        if (inParam != nullptr)
            UpdateGenericMarkerRow(static_cast<const MarkerPositionParams*>(inParam)->marker);
        break;
    case 2011:
        RedrawFrom(kRowGenericMarkers);
        break;
    case 2016:
        RedrawCell(kRowLoop, 4);
        break;
    case 2017:
        RedrawCell(kRowLoopStart, 4);
        RedrawCell(kRowLoopEnd, 4);
        break;
    case 2501:
    case 2502:
        if (inParam != nullptr)
            AddRegionRow(static_cast<const AudioRegionParams*>(inParam)->region);
        break;
    case 2503:
        if (inParam != nullptr)
            RemoveRegionRow(*static_cast<const std::int16_t*>(inParam));
        break;
    case 2504:
        RemoveSelectedRegionRow();
        break;
    case 2505:
        RemoveAllRegionRows();
        break;
    case 2518:
        if (inParam != nullptr) {
            const auto* params = static_cast<const AudioRegionValueParams*>(inParam);
            MoveRegionToPosition(params->regionID, params->value);
        }
        break;
    default:
        if ((inMessage >= 2506 && inMessage <= 2517) || (inMessage >= 2519 && inMessage <= 2522))
            RedrawFrom(mRegionsHeaderRow);
        break;
    }
}

OSStatus CXMarkerManagerGUI::SendCommand(std::int32_t inCommand, void* inParam)
{
    CManager* model = GetManager();
    return model != nullptr ? model->DoCommand(GetViewID(), inCommand, inParam, 1, 1) : kErrNilPointer;
}

OSStatus CXMarkerManagerGUI::ListenToMessageFromController(std::int32_t inMessage, void* inParam)
{
    switch (inMessage) {
    case kMsgAddMarker: {
        MarkerPositionParams params;
        params.channelCode = 0;
        SendCommand(kCmdAddPositionMarker, &params);
        return kStatusNoErr;
    }
    case kMsgRemoveMarkers:
        SendCommand(kCmdRemoveSelectedMarkers, nullptr);
        return kStatusNoErr;
    case kMsgAddRegion: {
        CAudioFilePlayer* player = GetPlayer();
        if (player == nullptr)
            return kStatusNoErr;
        AudioRegionParams params;
        if (player->IsThereAudioSelection()) {
            params.start = player->GetAudioSelectionStart();
            params.end = player->GetAudioSelectionEnd();
        } else {
            params.end = player->GetNumOfFrames();
        }
        SendCommand(kCmdAddRegion, &params);
        return kStatusNoErr;
    }
    case kMsgRemoveRegion:
        SendCommand(kCmdRemoveSelectedRegion, nullptr);
        return kStatusNoErr;
    default:
        return CAudioGeneratorGUI::ListenToMessageFromController(inMessage, inParam);
    }
}

OSStatus CXMarkerManagerGUI::SetDisplayModeSelf()
{
    update();
    return kStatusNoErr;
}

// ---- Cells ----------------------------------------------------------------------------------------------------------

std::string CXMarkerManagerGUI::TimeText(std::uint64_t inFrames, double inRate, std::int16_t inMode)
{
    char text[64];
    if (inMode == 1 || !(inRate > 0.0))
        return std::to_string(inFrames);
    const double seconds = static_cast<double>(inFrames) / inRate;
    if (inMode == 2) {
        std::snprintf(text, sizeof text, "%.3f", seconds);
        return text;
    }
    // To the nearest millisecond, so that a typed time reads back as typed.
    const auto ms = static_cast<std::uint64_t>(std::llround(seconds * 1000.0));
    if (inMode == 3)
        return std::to_string(ms);
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu:%03llu", static_cast<unsigned long long>(ms / 3600000),
                  static_cast<unsigned long long>(ms / 60000 % 60), static_cast<unsigned long long>(ms / 1000 % 60),
                  static_cast<unsigned long long>(ms % 1000));
    return text;
}

std::string CXMarkerManagerGUI::GetRowName(std::uint32_t inRow) const
{
    switch (inRow) {
    case kRowMain:
        return ListText(kFixedRowTexts, 2, "Main");
    case kRowSelection:
        return ListText(kFixedRowTexts, 3, "Selection");
    case kRowSelectionStart:
        return ListText(kFixedRowTexts, 4, "Selection Start");
    case kRowSelectionEnd:
        return ListText(kFixedRowTexts, 5, "Selection End");
    case kRowLoop:
        return ListText(kFixedRowTexts, 6, "Loop");
    case kRowGenericMarkers:
        return ListText(kFixedRowTexts, 7, "Generic Markers");
    default:
        break;
    }
    if (inRow == mRegionsHeaderRow)
        return ListText(kRegionTexts, 1, "Audio Regions");
    if (inRow < mRegionsHeaderRow) {
        const CAudioMarker* marker = GetAudioMarkerRef(inRow);
        return marker != nullptr ? NameOf(marker->GetMarkerName()) : std::string();
    }
    const CAudioRegion* region = GetAudioRegionRef(inRow);
    if (region == nullptr)
        return {};
    const std::string name = region->GetRegionName().GetUTF8();
    switch (GetNestingLevel(inRow)) {
    case 1:
        return name;
    default:
        // The start row comes right after its region's row.
        return name + " " +
               (GetNestingLevel(inRow - 1) == 1 ? ListText(kRegionTexts, 2, "Start") : ListText(kRegionTexts, 3, "End"));
    }
}

std::string CXMarkerManagerGUI::GetRowTime(std::uint32_t inRow) const
{
    CAudioFilePlayer* player = GetPlayer();
    if (player == nullptr || inRow == kRowMain || inRow == kRowGenericMarkers || inRow == mRegionsHeaderRow)
        return {};
    const double rate = player->GetSamplingFreq();
    const std::int16_t mode = GetDisplayMode();
    std::uint64_t frames = 0;
    if (inRow == kRowSelection)
        frames = player->GetAudioSelectionLength();
    else if (inRow == kRowSelectionStart)
        frames = player->GetAudioSelectionStart();
    else if (inRow == kRowSelectionEnd)
        frames = player->GetAudioSelectionEnd();
    else if (inRow == kRowLoop) {
        const CAudioMarker* start = player->GetLoopStartMarker();
        const CAudioMarker* end = player->GetLoopEndMarker();
        if (start == nullptr || end == nullptr)
            return {};
        frames = end->GetPosition() >= start->GetPosition() ? end->GetPosition() - start->GetPosition() : 0;
    } else if (inRow < mRegionsHeaderRow) {
        const CAudioMarker* marker = GetAudioMarkerRef(inRow);
        if (marker == nullptr)
            return {};
        frames = marker->GetPosition();
    } else {
        const CAudioRegion* region = GetAudioRegionRef(inRow);
        if (region == nullptr)
            return {};
        if (GetNestingLevel(inRow) == 1)
            frames = region->GetRegionLength();
        else
            frames = GetNestingLevel(inRow - 1) == 1 ? region->GetRegionStart() : region->GetRegionEnd();
    }
    return TimeText(frames, rate, mode);
}

bool CXMarkerManagerGUI::IsRowSelected(std::uint32_t inRow) const
{
    if (inRow < mRegionsHeaderRow) {
        const CAudioMarker* marker = GetAudioMarkerRef(inRow);
        return marker != nullptr && marker->IsSelected() != 0;
    }
    const CAudioRegion* region = GetAudioRegionRef(inRow);
    if (region == nullptr || !region->IsSelected())
        return false;
    if (GetNestingLevel(inRow) == 1)
        return true;
    return GetNestingLevel(inRow - 1) == 1 ? region->IsStartSelected() : region->IsEndSelected();
}

int CXMarkerManagerGUI::RowLock(std::uint32_t inRow) const
{
    CAudioFilePlayer* player = GetPlayer();
    if (player == nullptr)
        return 0;
    if (inRow == kRowLoop)
        return player->IsLoopLengthLocked() ? 2 : 1;
    if (inRow == kRowEdit || inRow == kRowLoopStart || inRow == kRowLoopEnd ||
        (inRow >= kFirstGenericRow && inRow < mRegionsHeaderRow)) {
        const CAudioMarker* marker = GetAudioMarkerRef(inRow);
        return marker == nullptr ? 0 : (marker->IsFixed() != 0 ? 2 : 1);
    }
    if (inRow <= mRegionsHeaderRow)
        return 0;
    const CAudioRegion* region = GetAudioRegionRef(inRow);
    if (region == nullptr)
        return 0;
    bool fixed = region->IsLengthFixed();
    if (GetNestingLevel(inRow) != 1)
        fixed = GetNestingLevel(inRow - 1) == 1 ? region->IsStartFixed() : region->IsEndFixed();
    return fixed ? 2 : 1;
}

void CXMarkerManagerGUI::DrawCell(const STableCell& inCell, const QRect& inFrameRect, QPainter& ioPainter)
{
    const std::uint32_t row = GetWideOpenIndex(inCell.row);
    if (row == 0)
        return;
    const bool header = row == kRowMain || row == kRowSelection || row == kRowLoop || row == kRowGenericMarkers ||
                        row == mRegionsHeaderRow;
    const RGBColor& back = header                 ? kHeaderColor
                           : IsRowSelected(row)   ? kSelectedColor
                           : (row % 2 == 0)       ? kEvenRowColor
                                                  : kOddRowColor;
    ioPainter.fillRect(inFrameRect, ColorOf(back));
    ioPainter.setPen(ColorOf(kBorderColor));
    ioPainter.drawLine(inFrameRect.topLeft(), inFrameRect.topRight());
    if (inCell.col >= 3) {
        ioPainter.setPen(ColorOf(kLeftBorderColor));
        ioPainter.drawLine(inFrameRect.topLeft(), inFrameRect.bottomLeft());
    }
    const QFont font = ThemeFonts::FontForThemeID(kMiniSystemFont);
    ioPainter.setFont(font);
    ioPainter.setPen(QColor::fromRgbF(0x0700 / 65535.0f, 0x0700 / 65535.0f, 0x0700 / 65535.0f));
    const QRect textRect = inFrameRect.adjusted(3, 0, -2, 0);
    const QFontMetrics metrics(font);
    switch (inCell.col) {
    case 1:
        if (IsCollapsable(row))
            DrawDropFlag(ioPainter, inCell, row);
        break;
    case 2: {
        // Region points are indented under their region.
        const int indent = GetNestingLevel(row) >= 2 ? 10 : 0;
        const QRect nameRect = textRect.adjusted(indent, 0, 0, 0);
        ioPainter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                           metrics.elidedText(QString::fromStdString(GetRowName(row)), Qt::ElideMiddle,
                                              nameRect.width()));
        break;
    }
    case 3:
        ioPainter.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter,
                           metrics.elidedText(QString::fromStdString(GetRowTime(row)), Qt::ElideMiddle,
                                              textRect.width()));
        break;
    case 4: {
        const int lock = RowLock(row);
        const QPixmap& image = lock == 2 ? mLockImage : mOpenLockImage;
        if (lock != 0 && !image.isNull()) {
            const QSize size = image.size().scaled(inFrameRect.size() - QSize(2, 2), Qt::KeepAspectRatio);
            const QRect target(QPoint(inFrameRect.center().x() - size.width() / 2 + 1,
                                      inFrameRect.center().y() - size.height() / 2 + 1),
                               size);
            ioPainter.drawPixmap(target, image);
        }
        break;
    }
    default:
        break;
    }
}
