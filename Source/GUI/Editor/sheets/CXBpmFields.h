#pragma once
// The tempo count shared by the tempo sheet and the tempo dialog: bars,
// beats per bar and extra beats over a range of a length in frames at a
// rate give the tempo sample rate x 60 x beats / length, shown with three
// decimals truncated ("120.000").

#include <cstdint>
#include <memory>
#include <string>

#include "MacTypes.h"

class CReceiver;
class CXEditNumCntrl;
#include "CXStaticTextWrapper.h"
class QWidget;

class CXBpmFields {
public:
    static constexpr std::int32_t kBarsID = 2104;
    static constexpr std::int32_t kBeatsPerBarID = 2105;
    static constexpr std::int32_t kExtraBeatsID = 2106;

    CXBpmFields();
    virtual ~CXBpmFields();
    CXBpmFields(const CXBpmFields&) = delete;
    CXBpmFields& operator=(const CXBpmFields&) = delete;

    // The tempo's text: whole part, ".", thousandths truncated.
    static std::string TempoText(double inTempo);
    // The same text for inBeats over inLength frames at inRate, exact to the
    // last digit shown.
    static std::string TempoText(std::uint32_t inRate, std::uint32_t inBeats, std::uint32_t inLength);

    // Computes and shows the tempo; kStatusMissingObject without the fields.
    OSStatus DoDetectBpm();
    double GetTempo() const { return mTempo; }
    CXEditNumCntrl* GetBarsField() const { return mBars; }
    CXEditNumCntrl* GetBeatsPerBarField() const { return mBeatsPerBar; }
    CXEditNumCntrl* GetExtraBeatsField() const { return mExtraBeats; }
    std::string GetTempoText() const;

protected:
    void SetRange(std::uint32_t inRate, std::uint32_t inLength)
    {
        mRate = inRate;
        mLength = inLength;
    }
    OSStatus MakeControls(QWidget* inRoot, CReceiver* inListener);
    // Messages 2104 to 2106 recompute the tempo.
    bool IsFieldMessage(std::int32_t inMessage) const
    {
        return inMessage == kBarsID || inMessage == kBeatsPerBarID || inMessage == kExtraBeatsID;
    }

private:
    CXEditNumCntrl* mBeatsPerBar = nullptr;
    CXEditNumCntrl* mExtraBeats = nullptr;
    CXEditNumCntrl* mBars = nullptr;
    std::unique_ptr<CXStaticTextWrapper> mTempoText;
    double mTempo = 0.0;
    std::uint32_t mRate = 0;
    std::uint32_t mLength = 0;
};
