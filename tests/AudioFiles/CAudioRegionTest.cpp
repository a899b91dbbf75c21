// Regions: construction and copies, the owner refusals of every setter, the
// boundary checks, and the stored record byte for byte.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CAudioMarker.h"
#include "CAudioRegion.h"
#include "RecordBytes.h"
#include "StatusCodes.h"
#include "StoredName.h"

namespace {

// A snapshot of what a region's getters report, so one comparison can show that nothing changed.
// The owner and the reference count are not part of it and have to be checked separately.
struct RegionState {
    std::string name;
    std::int16_t id;
    bool selected, fixedLength, startSelected, endSelected, startFixed, endFixed;
    std::uint32_t playOrder, start, end;
    bool operator==(const RegionState&) const = default;
};

RegionState StateOf(const CAudioRegion& inRegion)
{
    // The values are matched to the fields of RegionState by position alone. Six neighbouring
    // fields are bools, so a swapped pair would still compile and compare the wrong flags.
    return {inRegion.GetRegionName().GetUTF8(),
            inRegion.GetRegionID(),
            inRegion.IsSelected(),
            inRegion.IsLengthFixed(),
            inRegion.IsStartSelected(),
            inRegion.IsEndSelected(),
            inRegion.IsStartFixed(),
            inRegion.IsEndFixed(),
            inRegion.GetPlayOrder(),
            inRegion.GetRegionStart(),
            inRegion.GetRegionEnd()};
}

const unsigned char kIntro[] = "\x05Intro";

using Setter = std::function<OSStatus(CAudioRegion&, void*)>;

// The setter is wrapped so that the caller token is the one argument left open. The name is
// printed when a case fails.
struct SetterCase {
    const char* name;
    Setter call;
};

// Each call passes a value that differs from the state of an unselected, unfixed region from 100
// to 200. A new entry must do the same, or the accepted call changes nothing and the last check of
// the loop fails.
const SetterCase kSetters[] = {
    {"SetRegionName", [](CAudioRegion& r, void* t) { return r.SetRegionName(kIntro, t); }},
    {"SetSelected", [](CAudioRegion& r, void* t) { return r.SetSelected(1, t); }},
    {"SetStartSelected", [](CAudioRegion& r, void* t) { return r.SetStartSelected(1, t); }},
    {"SetEndSelected", [](CAudioRegion& r, void* t) { return r.SetEndSelected(1, t); }},
    {"SetFixedLength", [](CAudioRegion& r, void* t) { return r.SetFixedLength(1, t); }},
    {"SetFixedStart", [](CAudioRegion& r, void* t) { return r.SetFixedStart(1, t); }},
    {"SetFixedEnd", [](CAudioRegion& r, void* t) { return r.SetFixedEnd(1, t); }},
    {"SetPlayOrder", [](CAudioRegion& r, void* t) { return r.SetPlayOrder(4, t); }},
    {"SetRegionStart", [](CAudioRegion& r, void* t) { return r.SetRegionStart(150, t); }},
    {"SetRegionEnd", [](CAudioRegion& r, void* t) { return r.SetRegionEnd(250, t); }},
    {"SetAudioRegion", [](CAudioRegion& r, void* t) { return r.SetAudioRegion(10, 20, t); }},
};

} // namespace

TEST(CAudioRegionTest, NewRegionsTakeConsecutiveIDsAndOrderedBounds)
{
    CAudioRegion first;
    CAudioRegion second(300, 200, nullptr);
    // The difference is cut back to 16 bits so that a counter wrapping from 32767 to -32768 still
    // gives 1.
    EXPECT_EQ(static_cast<std::int16_t>(second.GetRegionID() - first.GetRegionID()), 1);
    EXPECT_EQ(first.GetRegionName().GetUTF8(), "Region");
    EXPECT_EQ(second.GetRegionStart(), 300u);
    // The given end, 200, lies before the start, 300. It is raised to the start, not swapped with
    // it, so the region is 300 to 300 and empty.
    EXPECT_EQ(second.GetRegionEnd(), 300u);
    EXPECT_TRUE(second.IsEmpty());
    EXPECT_EQ(second.GetRegionStartMarker()->GetMarkerType(), kMarkerRegionStart);
    EXPECT_EQ(second.GetRegionEndMarker()->GetMarkerType(), kMarkerRegionEnd);
    EXPECT_EQ(NameText(second.GetRegionEndMarker()->GetMarkerName()), "Start");
    // The region owns its markers: nobody else moves them.
    EXPECT_EQ(second.GetRegionStartMarker()->SetPosition(0, nullptr), kStatusMarkerForeignCaller);
}

TEST(CAudioRegionTest, CopyKeepsIdentityButNotPointFlags)
{
    CAudioRegion original(100, 400, kIntro);
    original.SetSelected(1, nullptr);
    original.SetFixedLength(1, nullptr);
    original.SetPlayOrder(3, nullptr);
    original.SetStartSelected(1, nullptr);
    original.SetFixedEnd(1, nullptr);
    int owner = 0;
    // The owner is set last, because from here on setters called with a null token would be
    // refused.
    original.SetOwner(&owner, true);

    CAudioRegion copy(original);
    RegionState expected = StateOf(original);
    // The two flags that belong to single boundary points are dropped by the copy. Name, ID, play
    // order, bounds and the flags of the whole region are expected unchanged.
    expected.startSelected = false;
    expected.endFixed = false;
    EXPECT_EQ(StateOf(copy), expected);
    // The copy has no owner: a null token passes here, although the original has one. Its
    // reference count also starts afresh at 1.
    EXPECT_TRUE(copy.ValidateOwner(nullptr));
    EXPECT_EQ(copy.GetNumOfReferences(), 1);
}

TEST(CAudioRegionTest, EverySetterRefusesAForeignToken)
{
    int owner = 0;
    int stranger = 0;
    for (const SetterCase& c : kSetters) {
        SCOPED_TRACE(c.name);
        // A new region for each case keeps one setter's accepted change from affecting the next.
        CAudioRegion region(100, 200, nullptr);
        ASSERT_EQ(region.SetOwner(&owner, true), 0);
        const RegionState before = StateOf(region);
        EXPECT_EQ(c.call(region, &stranger), kStatusRegionForeignCaller);
        // Once an owner is set, a null token counts as foreign too.
        EXPECT_EQ(c.call(region, nullptr), kStatusRegionForeignCaller);
        EXPECT_EQ(StateOf(region), before);
        EXPECT_EQ(c.call(region, &owner), 0);
        // The owner's call has to change the state. Otherwise the refusals above could pass with a
        // setter that does nothing.
        EXPECT_NE(StateOf(region), before);
    }
}

TEST(CAudioRegionTest, BoundarySettersKeepStartBeforeEnd)
{
    CAudioRegion region(100, 200, nullptr);
    // One past the end is refused, as is an end of 99, one before the start. Equal bounds are
    // accepted further down and give an empty region.
    EXPECT_EQ(region.SetRegionStart(201, nullptr), kStatusRegionInvalidStart);
    EXPECT_EQ(region.SetRegionEnd(99, nullptr), kStatusRegionInvalidEnd);
    // A pair in the wrong order is reported as a bad end, and neither bound is stored.
    EXPECT_EQ(region.SetAudioRegion(500, 400, nullptr), kStatusRegionInvalidEnd);
    EXPECT_EQ(region.GetRegionStart(), 100u);
    EXPECT_EQ(region.GetRegionEnd(), 200u);
    EXPECT_EQ(region.SetRegionStart(200, nullptr), 0);
    EXPECT_TRUE(region.IsEmpty());
    // The region is 200 to 200 at this point. The new start, 400, lies past the old end, so the
    // two new bounds must be checked against each other and not against the stored ones.
    EXPECT_EQ(region.SetAudioRegion(400, 700, nullptr), 0);
    EXPECT_EQ(region.GetRegionLength(), 300u);
    EXPECT_TRUE(region.IsInside(400));
    // The end position itself counts as inside, although the length of 300 is simply 700 minus
    // 400.
    EXPECT_TRUE(region.IsInside(700));
    EXPECT_FALSE(region.IsInside(701));
}

TEST(CAudioRegionTest, FixedBoundaryRefusesAMove)
{
    CAudioRegion region(100, 200, nullptr);
    region.SetFixedStart(1, nullptr);
    // 150 lies between the bounds, so it is the fixed flag that refuses it and not the range
    // check.
    EXPECT_EQ(region.SetRegionStart(150, nullptr), kStatusMarkerFixed);
    // The whole move is refused: the end stays where it was too.
    EXPECT_EQ(region.SetAudioRegion(50, 300, nullptr), kStatusMarkerFixed);
    EXPECT_EQ(region.GetRegionStart(), 100u);
    EXPECT_EQ(region.GetRegionEnd(), 200u);
    // Passing the start it already has is no move, so a fixed start still lets the end go to 300.
    EXPECT_EQ(region.SetAudioRegion(100, 300, nullptr), 0);
    EXPECT_EQ(region.GetRegionEnd(), 300u);
}

TEST(CAudioRegionTest, DeselectingClearsThePointSelection)
{
    CAudioRegion region(100, 200, nullptr);
    region.SetSelected(1, nullptr);
    region.SetStartSelected(1, nullptr);
    region.SetEndSelected(1, nullptr);
    region.SetSelected(0, nullptr);
    EXPECT_FALSE(region.IsStartSelected());
    EXPECT_FALSE(region.IsEndSelected());
}

TEST(CAudioRegionTest, StoredRecordBytes)
{
    // Numbers are stored with the high byte first. The sizes are 4 + 6 + 2 + 2 + 4 + 4 + 4 = 26
    // bytes. The name's length byte belongs to the fixed 21, so a name adds just its characters.
    const Bytes stored = {
        0x3F, 0x80, 0x00, 0x00,          // version 1.0
        0x05, 'I', 'n', 't', 'r', 0x8E,  // name "Intré"
        0x01, 0x2C,                      // ID 300
        0x01, 0x01,                      // selected, fixed length
        0x00, 0x00, 0x00, 0x64,          // start
        0x00, 0x01, 0x00, 0x00,          // end
        0x00, 0x00, 0x00, 0x02,          // play order
    };
    CAudioRegion region;
    region.SetStartSelected(1, nullptr);
    std::uint32_t length = 0;
    ASSERT_EQ(ReadFromBytes(region, stored, &length), 0);
    EXPECT_EQ(length, CAudioRegion::kStoredSizeWithoutName + 5);
    // Byte 0x8E is é in Mac Roman. In UTF-8 it becomes the two bytes C3 A9.
    EXPECT_EQ(region.GetRegionName().GetUTF8(), "Intr\xC3\xA9");
    EXPECT_EQ(region.GetRegionID(), 300);
    EXPECT_TRUE(region.IsSelected());
    EXPECT_TRUE(region.IsLengthFixed());
    EXPECT_EQ(region.GetRegionStart(), 100u);
    EXPECT_EQ(region.GetRegionEnd(), 65536u);
    EXPECT_EQ(region.GetPlayOrder(), 2u);
    // Writing the region back must give the same bytes, including the name in its stored encoding.
    EXPECT_EQ(WrittenBytes(region, &length), stored);
    EXPECT_EQ(length, 26u);

    CAudioRegion fresh;
    ASSERT_EQ(ReadFromBytes(fresh, stored), 0);
    // The record has no field for the point selection, so a fresh region stays unselected at its
    // start after reading.
    EXPECT_FALSE(fresh.IsStartSelected());
    EXPECT_EQ(fresh.WriteToStream(nullptr), kStatusMissingObject);
}

TEST(CAudioRegionTest, ForeignRecordVersionThrows)
{
    // As a big-endian float these first four bytes are 0.5, not the 1.0 of a readable record.
    const Bytes stored = {0x3F, 0x00, 0x00, 0x00, 0x00};
    CAudioRegion region(5, 6, nullptr);
    try {
        ReadFromBytes(region, stored);
        FAIL() << "no exception";
    } catch (const LException& error) {
        EXPECT_EQ(error.GetErrorCode(), kStatusRecordVersion);
    }
    // The old start survives, so the version is checked before the bounds are overwritten.
    EXPECT_EQ(region.GetRegionStart(), 5u);
}

TEST(CAudioRegionTest, StoredEndBeforeStartReadsAsEmptyRegion)
{
    // Start is 0x01F4 = 500 and end is 0x64 = 100. Reading raises the end to the start, as the
    // constructor does, and still reports success.
    const Bytes stored = {0x3F, 0x80, 0, 0, 0x00, 0, 1, 0, 0, 0, 0, 0x01, 0xF4, 0, 0, 0, 0x64, 0, 0, 0, 1};
    CAudioRegion region;
    ASSERT_EQ(ReadFromBytes(region, stored), 0);
    EXPECT_EQ(region.GetRegionStart(), 500u);
    EXPECT_EQ(region.GetRegionEnd(), 500u);
}
