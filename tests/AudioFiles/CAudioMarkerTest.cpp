// Markers: default names, the owner token and fixed-marker refusals of every
// setter, the change message, and the stored record byte for byte.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CAudioMarker.h"
#include "CReceiver.h"
#include "RecordBytes.h"
#include "StatusCodes.h"
#include "StoredName.h"

namespace {

std::string Name(const CAudioMarker& inMarker)
{
    return NameText(inMarker.GetMarkerName());
}

// Counts the change messages of the markers it listens to.
class ChangeCounter : public CReceiver {
public:
    OSStatus ListenToMessageFromController(std::int32_t inMessage, void* inParam) override
    {
        if (inMessage == kMsgMarkerChanged) {
            ++mCount;
            // The parameter of the message is kept so that a test can check which marker sent it.
            mLast = inParam;
        }
        return 0;
    }
    int mCount = 0;
    void* mLast = nullptr;
};

// A snapshot of a marker's values. The defaulted comparison covers all the fields, so one check
// shows whether a refused call changed any of them.
struct MarkerState {
    std::string name;
    std::uint32_t type;
    std::int32_t id;
    std::uint8_t active, fixed, selected;
    std::uint32_t channel, position;
    bool operator==(const MarkerState&) const = default;
};

MarkerState StateOf(const CAudioMarker& inMarker)
{
    // The order has to match the fields of MarkerState. Several neighbours share a type, so two
    // swapped values would still compile.
    return {Name(inMarker),       inMarker.GetMarkerType(), inMarker.GetMarkerID(),    inMarker.IsActive(),
            inMarker.IsFixed(),   inMarker.IsSelected(),    inMarker.GetChannelCode(), inMarker.GetPosition()};
}

// A Pascal string: the length byte 5, then the letters. The hex escape ends at 'O' because that is
// no hex digit; a name starting with A to F would be drawn into it.
const unsigned char kOther[] = "\x05Other";

using Setter = std::function<OSStatus(CAudioMarker&, void*)>;

struct SetterCase {
    const char* name;
    Setter call;
};

// One entry for each setter, with the caller's token as t. Each value differs from what the token
// tests construct (type 5, position 100, ID 3, channel 2, active, neither fixed nor selected), so
// a call that is refused but still stores would be noticed.
const SetterCase kSetters[] = {
    {"SetMarkerName", [](CAudioMarker& m, void* t) { return m.SetMarkerName(kOther, t); }},
    {"SetMarkerType", [](CAudioMarker& m, void* t) { return m.SetMarkerType(8, t); }},
    {"SetMarkerID", [](CAudioMarker& m, void* t) { return m.SetMarkerID(42, t); }},
    {"SetActive", [](CAudioMarker& m, void* t) { return m.SetActive(0, t); }},
    {"SetFixed", [](CAudioMarker& m, void* t) { return m.SetFixed(1, t); }},
    {"SetSelected", [](CAudioMarker& m, void* t) { return m.SetSelected(1, t); }},
    {"SetChannelCode", [](CAudioMarker& m, void* t) { return m.SetChannelCode(0, t); }},
    {"SetPosition", [](CAudioMarker& m, void* t) { return m.SetPosition(999, t); }},
};

} // namespace

// A null name makes the constructor choose one from the type. Types 6, 7, 11 and the out-of-range
// 77 share "Unknown Marker".
TEST(CAudioMarkerTest, NamelessMarkersTakeTheirTypesName)
{
    const struct {
        std::uint32_t type;
        const char* name;
    } cases[] = {
        {1, "Playback Position"}, {2, "Edit Position"},      {3, "Loop Start"},      {4, "Loop End"},
        {5, "Generic Marker"},    {6, "Unknown Marker"},     {7, "Unknown Marker"},  {8, "CD Index Marker"},
        {9, "CD Pause Marker"},   {10, "CD SubIndex Marker"}, {11, "Unknown Marker"}, {77, "Unknown Marker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CAudioMarker marker(c.type, 0, 0, 2, nullptr, 1, 0, 0);
        EXPECT_EQ(Name(marker), c.name);
    }
    // A marker built without arguments has type 11, channel 2 and is active.
    CAudioMarker byDefault;
    EXPECT_EQ(Name(byDefault), "Unknown Marker");
    EXPECT_EQ(byDefault.GetMarkerType(), 11u);
    EXPECT_EQ(byDefault.GetChannelCode(), 2u);
    EXPECT_EQ(byDefault.IsActive(), 1);
}

// With an owner set, a setter must refuse both another token and null, change nothing and send
// nothing. With the owner's token the same call succeeds and sends one message.
TEST(CAudioMarkerTest, EverySetterRefusesAForeignToken)
{
    int owner = 0;
    int stranger = 0;
    for (const SetterCase& c : kSetters) {
        SCOPED_TRACE(c.name);
        // Made with new because the final Release gives up its reference. Each setter gets its own
        // marker; otherwise the SetFixed entry would make the later SetPosition entry fail.
        auto* marker = new CAudioMarker(kMarkerGeneric, 100, 3, 2, nullptr, 1, 0, 0);
        ChangeCounter views;
        marker->AddReceiver(&views);
        ASSERT_EQ(marker->SetOwner(&owner, true), 0);
        const MarkerState before = StateOf(*marker);

        EXPECT_EQ(c.call(*marker, &stranger), kStatusMarkerForeignCaller);
        EXPECT_EQ(c.call(*marker, nullptr), kStatusMarkerForeignCaller);
        EXPECT_EQ(StateOf(*marker), before);
        EXPECT_EQ(views.mCount, 0);

        EXPECT_EQ(c.call(*marker, &owner), 0);
        EXPECT_EQ(views.mCount, 1);
        EXPECT_EQ(views.mLast, marker);
        marker->Release(nullptr);
    }
}

// Without an owner, null is the matching token. Another address is refused even though nobody
// holds the marker.
TEST(CAudioMarkerTest, UnownedMarkerAcceptsOnlyTheNullToken)
{
    int stranger = 0;
    for (const SetterCase& c : kSetters) {
        SCOPED_TRACE(c.name);
        CAudioMarker marker(kMarkerGeneric, 100, 3, 2, nullptr, 1, 0, 0);
        EXPECT_EQ(c.call(marker, nullptr), 0);
        EXPECT_EQ(c.call(marker, &stranger), kStatusMarkerForeignCaller);
    }
}

// Refusals that have nothing to do with the token, which is the right one here: a playback marker
// cannot be fixed, a fixed marker cannot be moved, and channel code 3 is not accepted.
TEST(CAudioMarkerTest, SettersOwnRefusals)
{
    CAudioMarker playback(kMarkerPlayback, 10, 0, 2, nullptr, 1, 0, 0);
    EXPECT_EQ(playback.SetFixed(1, nullptr), kStatusMarkerPlaybackNotFixable);
    EXPECT_EQ(playback.IsFixed(), 0);

    CAudioMarker edit(kMarkerEdit, 10, 0, 2, nullptr, 1, 0, 0);
    ChangeCounter views;
    edit.AddReceiver(&views);
    EXPECT_EQ(edit.SetFixed(1, nullptr), 0);
    EXPECT_EQ(edit.SetPosition(11, nullptr), kStatusMarkerFixed);
    EXPECT_EQ(edit.GetPosition(), 10u);
    // The one message is from SetFixed; the refused move added none.
    EXPECT_EQ(views.mCount, 1);
    // Its own position is no move: stored and told.
    EXPECT_EQ(edit.SetPosition(10, nullptr), 0);
    EXPECT_EQ(views.mCount, 2);

    EXPECT_EQ(edit.SetChannelCode(3, nullptr), kStatusMarkerBadChannel);
    EXPECT_EQ(edit.GetChannelCode(), 2u);
    // The marker is still fixed at this point, so being fixed does not block a change of channel.
    EXPECT_EQ(edit.SetChannelCode(1, nullptr), 0);
}

// A second owner can neither take nor release the marker, and its failed attempts leave the first
// owner's token valid. After the release, null is the matching token again.
TEST(CAudioMarkerTest, OwnershipIsTakenOnce)
{
    int first = 0;
    int second = 0;
    CAudioMarker marker;
    EXPECT_EQ(marker.SetOwner(&first, true), 0);
    EXPECT_EQ(marker.SetOwner(&second, true), kStatusAlreadyOwned);
    EXPECT_EQ(marker.ReleaseOwner(&second), kStatusNotOwner);
    EXPECT_EQ(marker.SetPosition(5, &first), 0);
    EXPECT_EQ(marker.ReleaseOwner(&first), 0);
    EXPECT_EQ(marker.SetPosition(6, nullptr), 0);
}

TEST(CAudioMarkerTest, CopyKeepsFieldsButNotOwnerOrViews)
{
    int owner = 0;
    // Active 0 and channel 1 differ from the 1 and 2 of a default marker, so a copy that skipped
    // them would not compare equal.
    auto* original = new CAudioMarker(kMarkerGeneric, 500, 9, 1, reinterpret_cast<const unsigned char*>("\x02Hi"), 0, 1, 1);
    original->SetOwner(&owner, true);
    // A second reference on the original, which the copy must not take over: it starts with 1.
    // This is also why the original is released twice at the end.
    original->AddRef(nullptr);
    ChangeCounter views;
    original->AddReceiver(&views);

    CAudioMarker copy(*original);
    EXPECT_EQ(StateOf(copy), StateOf(*original));
    EXPECT_EQ(copy.GetNumOfReferences(), 1);
    EXPECT_TRUE(copy.ValidateOwner(nullptr));
    EXPECT_FALSE(copy.HasReceiver(&views));
    original->Release(nullptr);
    original->Release(nullptr);
}

// Fixes the stored layout: big-endian numbers, with the name between the version and the type. The
// name has 5 bytes in memory but 4 in the record, so the stored length byte differs from the one
// in memory.
TEST(CAudioMarkerTest, StoredRecordBytes)
{
    // "Café" is kept as UTF-8 and stored in Mac Roman (é is 0x8E).
    const unsigned char name[] = {5, 'C', 'a', 'f', 0xC3, 0xA9};
    CAudioMarker marker(kMarkerGeneric, 1000, 7, 1, name, 1, 0, 1);
    const Bytes expected = {
        0x3F, 0x80, 0x00, 0x00,          // version 1.0
        0x04, 'C', 'a', 'f', 0x8E,       // name
        0x00, 0x00, 0x00, 0x05,          // type
        0x00, 0x00, 0x00, 0x07,          // ID
        0x01, 0x00, 0x01,                // active, fixed, selected
        0x00, 0x00, 0x00, 0x01,          // channel
        0x00, 0x00, 0x03, 0xE8,          // position
    };
    std::uint32_t length = 0;
    EXPECT_EQ(WrittenBytes(marker, &length), expected);
    // 24 bytes without the characters, the name's length byte included, plus 4 for the name: 28.
    EXPECT_EQ(length, CAudioMarker::kStoredSizeWithoutName + 4);

    // Starts from a default marker, so the values compared below must come from the record.
    CAudioMarker read;
    EXPECT_EQ(ReadFromBytes(read, expected, &length), 0);
    EXPECT_EQ(length, 28u);
    EXPECT_EQ(StateOf(read), StateOf(marker));
    EXPECT_EQ(Name(read), "Caf\xC3\xA9");
    EXPECT_EQ(read.WriteToStream(nullptr), kStatusMissingObject);
}

TEST(CAudioMarkerTest, CharactersOutsideMacRomanAreStoredAsQuestionMarks)
{
    const std::string text = "A\xE2\x82\xAC\xE4\xB8\xAD"; // A, euro sign (in Mac Roman), a CJK character (not)
    const LStr255 name = LStr255::FromUTF8Bytes(text);
    CAudioMarker marker(kMarkerGeneric, 0, 1, 2, name.GetStringPtr(), 1, 0, 0);
    const Bytes bytes = WrittenBytes(marker);
    ASSERT_GT(bytes.size(), 8u);
    // Byte 4 is the name's length, right after the 4-byte version. It counts 3 stored characters,
    // though the text takes 1 + 3 + 3 = 7 bytes in UTF-8.
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[5], 'A');
    EXPECT_EQ(bytes[6], 0xDB);
    EXPECT_EQ(bytes[7], '?');
}

TEST(CAudioMarkerTest, LongMacRomanNameIsCutOnACodePointBoundary)
{
    // 255 stored characters that each take two bytes in UTF-8.
    Bytes stored = {0x3F, 0x80, 0x00, 0x00, 0xFF};
    // In UTF-8 these need 510 bytes, but a length byte allows 255. Cutting at 255 would split a
    // character, so 254 are kept.
    stored.insert(stored.end(), 255, 0x8E);
    const Bytes rest = {0, 0, 0, 5, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 9};
    stored.insert(stored.end(), rest.begin(), rest.end());
    CAudioMarker read;
    ASSERT_EQ(ReadFromBytes(read, stored), 0);
    EXPECT_EQ(read.GetMarkerName()[0], 254); // 127 characters of 2 bytes
    // The position is the last field. Reading 9 shows that all 255 stored name bytes were
    // consumed, although fewer characters were kept.
    EXPECT_EQ(read.GetPosition(), 9u);
}

TEST(CAudioMarkerTest, ForeignRecordVersionThrowsBeforeReadingFields)
{
    // The first four bytes are 2.0 as a big-endian float, where the accepted record above has 1.0.
    const Bytes stored = {0x40, 0x00, 0x00, 0x00, 0x01, 'X', 0, 0, 0, 5};
    CAudioMarker read(kMarkerEdit, 33, 0, 2, nullptr, 1, 0, 0);
    try {
        ReadFromBytes(read, stored);
        // Reached when nothing was thrown; without it the test would pass on a reader that accepts
        // the version.
        FAIL() << "no exception";
    } catch (const LException& error) {
        EXPECT_EQ(error.GetErrorCode(), kStatusRecordVersion);
    }
    // The version is taken over before it is checked, so it has changed while the name and the
    // position keep their old values.
    EXPECT_EQ(read.GetRecordVersion(), 2.0f);
    EXPECT_EQ(Name(read), "Edit Position");
    EXPECT_EQ(read.GetPosition(), 33u);
}
