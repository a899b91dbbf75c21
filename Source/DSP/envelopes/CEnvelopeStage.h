#pragma once
// CEnvelopeStage: one segment of a gain envelope. It runs from a start gain
// to an end gain over a length in frames that begins at a frame offset, and
// shapes the way by a fade curve held as a table of 4096 values between 0
// and 1: none (a straight line), a power curve of one exponent, or a Bezier
// curve through up to 64 control points between (0, 0) and (1, 1). The
// shaped fades of the program (the fade and envelope effects, the fades of
// PlayList regions) take their curves from it.
//
// Curve kinds of EnvelopeFadePrms: 0 every value 1.0 (the end gain from the
// first frame), 1 every value 0.0 but the last, 2 a power curve whose
// exponent (0.01 to 0.99; 0.5 the straight line) sets how early it rises,
// 3 a Bezier curve. GetEnvelopeValue only reads (no allocation); every other
// operation may rebuild the table and runs on the main thread.

#include <cstdint>
#include <memory>

#include "CBSpline.h"
#include "CTableValueUser.h"

// The Bezier control points of a curve: the count (0 to 64) and the x and y
// of each; entries past the count are carried along unchanged.
struct BezierEnvCntrlPoints {
    static constexpr std::uint32_t kMaxPoints = 64;
    std::uint32_t count = 0;
    double x[kMaxPoints] = {};
    double y[kMaxPoints] = {};
};

// One fade curve: its kind, then the exponent (kinds 0 to 2) or the control
// points (kind 3), which share their storage.
struct EnvelopeFadePrms {
    std::int32_t kind = 0;
    union {
        double exponent;
        BezierEnvCntrlPoints points;
    };
    EnvelopeFadePrms() : exponent(-1.0) {}
};

class CEnvelopeStage : public CTableValueUser {
public:
    static constexpr std::uint32_t kTableLength = 4096;
    // The Bezier curve is evaluated at t = j / 4096, j = 0 to 4096.
    static constexpr std::int32_t kCurvePoints = 4097;
    // Degrees from this on are refused: at most 64 points besides the ends.
    static constexpr std::uint32_t kMaxBezierDegree = 66;

    enum : std::int32_t { kKindEnd = 0, kKindStart = 1, kKindExponent = 2, kKindBezier = 3 };

    struct EnvFadeControlPoint {
        std::int32_t index = 0;
        double x = 0.0;
        double y = 0.0;
    };
    // A number of points followed by the points.
    struct EnvFadeControlPointArray {
        std::uint32_t count = 0;
        EnvFadeControlPoint points[BezierEnvCntrlPoints::kMaxPoints];
    };

    // A straight line (no table) from start to end gain.
    CEnvelopeStage(double inStartGain, double inEndGain, std::int32_t inLength, std::uint32_t inFrameOffset);
    // A copy of another stage (a null stage gives a unity stage of length 0).
    explicit CEnvelopeStage(const CEnvelopeStage* inStage);
    CEnvelopeStage& operator=(const CEnvelopeStage& inStage);
    ~CEnvelopeStage() override;

    virtual double GetEnvStartGainValue() const { return mStartGain; }
    virtual double GetEnvEndGainValue() const { return mEndGain; }
    // Negative: the stage never ends.
    virtual std::int64_t GetEnvLength() const { return mLength; }
    virtual std::uint64_t GetEnvFrameOffset() const { return mFrameOffset; }
    virtual OSStatus SetEnvStartGainValue(double inValue);
    virtual OSStatus SetEnvEndGainValue(double inValue);
    virtual OSStatus SetEnvLength(std::int64_t inLength);
    virtual OSStatus SetEnvFrameOffset(std::uint64_t inOffset);

    // Sets the curve and rebuilds the table. Null: 'nilP'; a kind outside 0
    // to 3: 2397 and nothing changes; more than 64 points: 'asrt'.
    virtual OSStatus SetEnvelopeFadePrms(const EnvelopeFadePrms* inPrms);
    virtual OSStatus GetEnvelopeFadePrms(EnvelopeFadePrms* outPrms) const;
    // The gain at a frame: the start gain before the offset, the end gain
    // after offset + length (and from the offset on for a length of 0), the
    // curve between; an inverted stage answers the inversion value minus it.
    virtual double GetEnvelopeValue(std::uint64_t inFrame) const;
    // The exponent of kinds 0 to 2 (-1.0 without a curve); -1.0 for kind 3.
    virtual double GetTableExponent() const;

    // Kind 2: y becomes the exponent; kind 3: point index becomes (x, y),
    // both held to 0 to 1 (an index at or past the count: 'asrt'); kinds 0
    // and 1: nothing.
    virtual OSStatus SetEnvFadeControlPoint(std::int32_t inIndex, double inX, double inY);
    // Null: 2397.
    virtual OSStatus SetEnvFadeControlPoint(const EnvFadeControlPoint* inPoint);
    // Null: 'nilP'; no points: 'asrt'; one: the single form; several: only
    // kind 3 (kinds 0 to 2: 2397), the table rebuilt once.
    virtual OSStatus SetEnvFadeControlPoint(const EnvFadeControlPointArray* inPoints);
    virtual OSStatus GetEnvFadeControlPoint(std::int32_t inIndex, double* outX, double* outY) const;
    // Null: 2397.
    virtual OSStatus GetEnvFadeControlPoint(EnvFadeControlPoint* ioPoint) const;

    virtual void DoInvertEnvelope(std::uint8_t inInvert, float inValue);
    virtual bool IsInverted() const { return mInverted != 0; }
    virtual double GetSymmetricInvValue() const { return mInversionValue; }

    // The table builders behind the setters.
    virtual OSStatus InitializeBezier(std::uint32_t inDegree);
    // -1.0 exactly removes the table (a straight line).
    virtual OSStatus SetTableByExponent(double inExponent);
    // Null: the stored points.
    virtual OSStatus SetTableByBezier(const BezierEnvCntrlPoints* inPoints);

    bool HasBezierEvaluator() const { return mBezier != nullptr; }

private:
    double mStartGain = 1.0;
    double mEndGain = 1.0;
    std::int64_t mLength = 0;
    EnvelopeFadePrms mFadePrms;
    std::unique_ptr<CBSpline> mBezier;
    std::uint64_t mFrameOffset = 0;
    std::uint8_t mInverted = 0;
    double mInversionValue = 0.0;
};
