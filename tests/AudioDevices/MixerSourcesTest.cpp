// An ALSA device's capture sources and clocks come from the enumerated
// controls of its card's mixer (here a double of the mixer: there is no
// sound card on the build machines); without such controls, without a mixer
// and on JACK the device answers "Unavailable" and "Internal".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CAudioMixerControls.h"
#include "CPortAudioDevice.h"
#include "StLocale.h"

namespace {

// What the double's card holds, and what was asked of it.
struct Card {
    // MixerDouble reads and changes this list in place, so a test can edit an item here to act as
    // another program at the mixer.
    std::vector<CAudioMixerControls::Enumerated> controls;
    // One entry for each call of the factory, noted even when the card is then said to be missing.
    std::vector<std::string> opened;
    // Control name and zero-based item of each request, refused ones included.
    std::vector<std::pair<std::string, std::uint32_t>> sets;
    bool refuse = false;
    bool exists = true;
};
// The factory is a plain function and can carry no state, so the double finds its card here. It is
// set only while a MixerSourcesTest fixture lives, and the double uses it without a null check.
Card* sCard = nullptr;

class MixerDouble : public CAudioMixerControls {
public:
    std::vector<Enumerated> ListEnumerated() const override { return sCard->controls; }
    // The request is recorded before the refusal is looked at, so an empty list of sets proves
    // that the device never asked. A name that matches no control still answers 0, and when
    // several controls share the name all of them take the item.
    OSStatus SetEnumerated(const std::string& inName, std::uint32_t inItem) override
    {
        sCard->sets.emplace_back(inName, inItem);
        if (sCard->refuse)
            return kAudioHardwareIllegalOperationError;
        for (Enumerated& control : sCard->controls)
            if (control.name == inName)
                control.current = inItem;
        return 0;
    }
};

std::unique_ptr<CAudioMixerControls> OpenDouble(const std::string& inCard)
{
    sCard->opened.push_back(inCard);
    // A null pointer is how the factory says that the card has no mixer.
    return sCard->exists ? std::make_unique<MixerDouble>() : nullptr;
}

struct Heard {
    std::vector<AudioDevicePropertyID> properties;
};

// The client pointer must be the Heard given at registration. Properties are kept in order of
// arrival, so tests can compare the sequence as well as the number of calls.
OSStatus Listen(AudioDeviceID, std::uint32_t, std::uint8_t, AudioDevicePropertyID inProperty, void* inClient)
{
    static_cast<Heard*>(inClient)->properties.push_back(inProperty);
    return 0;
}

class MixerSourcesTest : public ::testing::Test {
protected:
    // SetFactory returns the factory it replaces, which is kept for the destructor. No device is
    // made between the two steps, so OpenDouble does not run before sCard points to the card.
    MixerSourcesTest() : mPrevious(CAudioMixerControls::SetFactory(&OpenDouble)) { sCard = &mCard; }
    ~MixerSourcesTest() override
    {
        // The double is taken out of use before the pointer it depends on is cleared.
        CAudioMixerControls::SetFactory(mPrevious);
        sCard = nullptr;
    }

    // The card's ID is the part of the UID between the colon and the comma: "ALSA:Juli,0" belongs
    // to card "Juli".
    static CPortAudioDevice::Description Alsa(const char* inUID = "ALSA:Juli,0")
    {
        CPortAudioDevice::Description description;
        description.uid = inUID;
        description.name = "Juli@";
        description.inputChannels = 2;
        description.outputChannels = 2;
        return description;
    }

    // Goes the way a client does, first fetching the IDs and then asking for the name of each. A
    // name that fails is reported with its ID and still adds an entry, so the comparison in the
    // caller shows the gap too.
    std::vector<std::string> Names(const CPortAudioDevice& inDevice, AudioSourceKind inKind, bool inInput) const
    {
        std::vector<std::uint32_t> ids;
        EXPECT_EQ(inDevice.GetSources(inKind, inInput, ids), 0);
        std::vector<std::string> names;
        for (std::uint32_t id : ids) {
            std::string name;
            EXPECT_EQ(inDevice.GetSourceName(inKind, inInput, id, name), 0) << id;
            names.push_back(name);
        }
        return names;
    }

    Card mCard;
    CAudioMixerControls::Factory mPrevious;
};

} // namespace

TEST_F(MixerSourcesTest, TheCardsCaptureSourceAndClockAreTheDevicesSources)
{
    // The first control must be passed over, the second is the data source and the third the
    // clock. Item 1, "Line", is the capture source at the start.
    mCard.controls = {{"Channel Mode", false, {"2ch", "4ch"}, 0},
                      {"Input Source", true, {"Mic", "Line", "CD"}, 1},
                      {"Sample Clock Source", false, {"Internal", "S/PDIF"}, 0}};
    CPortAudioDevice device(Alsa());
    EXPECT_EQ(device.GetCardID(), "Juli");
    EXPECT_EQ(Names(device, AudioSourceKind::kData, true), (std::vector<std::string>{"Mic", "Line", "CD"}));
    EXPECT_EQ(Names(device, AudioSourceKind::kClock, true), (std::vector<std::string>{"Internal", "S/PDIF"}));
    // The card has one clock, so the output side lists the same names as the input side.
    EXPECT_EQ(Names(device, AudioSourceKind::kClock, false), (std::vector<std::string>{"Internal", "S/PDIF"}));
    // The playback side has no data source of the card's.
    EXPECT_EQ(Names(device, AudioSourceKind::kData, false), std::vector<std::string>{"Unavailable"});
    EXPECT_FALSE(device.IsSourceWritable(AudioSourceKind::kData, false));
    EXPECT_EQ(mCard.opened, std::vector<std::string>{"Juli"}) << "the mixer is opened once";

    std::uint32_t current = 0;
    ASSERT_EQ(device.GetCurrentSource(AudioSourceKind::kData, true, current), 0);
    // Source IDs count from 1 while mixer items count from 0, so the current item 1 is source 2.
    EXPECT_EQ(current, 2u);
    EXPECT_TRUE(device.IsSourceWritable(AudioSourceKind::kData, true));

    // Choosing sets the control and tells the listeners; the card's own
    // change (another program) is read back.
    Heard heard;
    ASSERT_EQ(device.AddPropertyListener(&Listen, &heard), 0);
    // Source 3 becomes item 2, "CD". The clock call below turns source 2 into item 1, "S/PDIF",
    // and reaches the same control although it is asked for on the output side.
    ASSERT_EQ(device.SetCurrentSource(AudioSourceKind::kData, true, 3), 0);
    ASSERT_EQ(device.SetCurrentSource(AudioSourceKind::kClock, false, 2), 0);
    EXPECT_EQ(mCard.sets, (std::vector<std::pair<std::string, std::uint32_t>>{{"Input Source", 2},
                                                                               {"Sample Clock Source", 1}}));
    // One notice for each successful choice, in the order the choices were made.
    EXPECT_EQ(heard.properties,
              (std::vector<AudioDevicePropertyID>{kAudioDevicePropertyDataSource, kAudioDevicePropertyClockSource}));
    // Changed behind the device's back. The next read must answer source 1, which a value
    // remembered from the earlier choice of source 3 would not give.
    mCard.controls[1].current = 0;
    ASSERT_EQ(device.GetCurrentSource(AudioSourceKind::kData, true, current), 0);
    EXPECT_EQ(current, 1u);

    // The chosen one again changes nothing; a bad ID or a refusing card
    // leaves the control and tells nobody.
    mCard.sets.clear();
    heard.properties.clear();
    // Item 0 is already current after the edit above, so source 1 succeeds without reaching the
    // mixer.
    EXPECT_EQ(device.SetCurrentSource(AudioSourceKind::kData, true, 1), 0);
    // With three items the valid IDs are 1 to 3. Both neighbours are tried, since 0 would turn
    // into item -1 and 4 into an item past the end.
    EXPECT_NE(device.SetCurrentSource(AudioSourceKind::kData, true, 0), 0);
    EXPECT_NE(device.SetCurrentSource(AudioSourceKind::kData, true, 4), 0);
    std::string name;
    EXPECT_NE(device.GetSourceName(AudioSourceKind::kData, true, 4, name), 0);
    // This has to come before the refusing card is tried, because the double records refused
    // requests as well.
    EXPECT_TRUE(mCard.sets.empty());
    mCard.refuse = true;
    EXPECT_NE(device.SetCurrentSource(AudioSourceKind::kData, true, 2), 0);
    EXPECT_EQ(mCard.controls[1].current, 0u);
    // Covers every attempt since the list was cleared: the repeated choice, the bad IDs and the
    // refused one.
    EXPECT_TRUE(heard.properties.empty());
    // The listener's record was declared after the device and is destroyed before it, so the
    // device must let go of the pointer first.
    device.RemovePropertyListener(&Listen, &heard);
}

TEST_F(MixerSourcesTest, WithoutSuchControlsOrAMixerTheDeviceAnswersAsBefore)
{
    // One kind of device or card for which neither a source nor a clock can be taken from the
    // mixer.
    struct Case {
        const char* what;
        const char* uid;
        bool exists;
        std::vector<CAudioMixerControls::Enumerated> controls;
    };
    const Case cases[] = {
        {"only playback and switch controls", "ALSA:PCH,0", true,
         {{"Channel Mode", false, {"2ch", "6ch"}, 0}, {"PCM Playback Source", false, {"A", "B"}, 0}}},
        {"a source control without items", "ALSA:PCH,0", true, {{"Capture Source", true, {}, 0}}},
        {"no mixer for the card", "ALSA:USB,1", false, {{"Capture Source", true, {"Mic", "Line"}, 0}}},
        {"a JACK device", "JACK:default:system", true, {{"Capture Source", true, {"Mic", "Line"}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The card is filled in before the device is made, so the device meets this case's mixer
        // whenever it opens it.
        mCard.exists = c.exists;
        mCard.controls = c.controls;
        CPortAudioDevice::Description description = Alsa(c.uid);
        CPortAudioDevice device(description);
        for (const bool input : {true, false}) {
            EXPECT_EQ(Names(device, AudioSourceKind::kData, input), std::vector<std::string>{"Unavailable"});
            EXPECT_EQ(Names(device, AudioSourceKind::kClock, input), std::vector<std::string>{"Internal"});
            EXPECT_FALSE(device.IsSourceWritable(AudioSourceKind::kData, input));
            // Source 1 could be chosen in the test above. Here there is no control behind it, so
            // the choice must fail rather than pretend to work.
            EXPECT_NE(device.SetCurrentSource(AudioSourceKind::kData, input, 1), 0);
        }
    }
}

TEST(MixerControlNames, WhichControlServesAsSourceOrClock)
{
    using Enumerated = CAudioMixerControls::Enumerated;
    // The expected values are indices into the control list, with -1 when no control fits.
    struct Case {
        std::vector<Enumerated> controls;
        int source;
        int clock;
    };
    // The second case has two controls of the same name and the first one wins. In the fifth the
    // clock stands before the source, so each search must pass over the other's control: source 1,
    // clock 0.
    const Case cases[] = {
        {{{"Capture Source", true, {"a"}, 0}}, 0, -1},
        {{{"Input Source", true, {"a"}, 0}, {"Input Source", true, {"b"}, 0}}, 0, -1},
        {{{"Digital Input Select", true, {"a"}, 0}}, 0, -1},
        {{{"Input Source", false, {"a"}, 0}}, -1, -1},          // not of the capture side
        {{{"Clock Source", false, {"a"}, 0}, {"Capture Source", true, {"b"}, 0}}, 1, 0},
        {{{"Sync Source", false, {"a"}, 0}}, -1, 0},
        {{{"Capture Clock Source", true, {"a"}, 0}}, -1, 0},    // a clock, though of the capture side
        {{{"Mic Boost", true, {"0", "1"}, 0}}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controls.front().name);
        // The flag selects the search: false looks for the data source, true for the clock.
        EXPECT_EQ(CAudioMixerControls::FindSourceControl(c.controls, false), c.source);
        EXPECT_EQ(CAudioMixerControls::FindSourceControl(c.controls, true), c.clock);
    }
}

// Qt hands the user's locale to the C library; under tr_TR the lower case
// of "I" is not "i" there, and the card's names must still be recognised.
TEST(MixerControlNames, NamesAreRecognisedUnderATurkishLocale)
{
    const StLocale locale = StLocale::Turkish();
    // Without the locale the loop would pass and prove nothing, so the test is reported as skipped
    // instead.
    if (!locale.IsSet())
        GTEST_SKIP() << "no Turkish locale is generated on this machine";
    using Enumerated = CAudioMixerControls::Enumerated;
    // The flag tells whether the name stands for a clock. Each name has a capital "I" in a word
    // that matters, the letter whose lower case differs under this locale.
    const std::pair<const char*, bool> cases[] = {
        {"Digital Input Select", false}, {"Capture Input", false}, {"INPUT SOURCE", false}, {"INTERNAL CLOCK", true},
    };
    for (const auto& [name, clock] : cases) {
        SCOPED_TRACE(name);
        // Each control is marked as of the capture side, so "INTERNAL CLOCK" is kept from being a
        // data source by its name alone.
        const std::vector<Enumerated> controls{{name, true, {"a"}, 0}};
        EXPECT_EQ(CAudioMixerControls::FindSourceControl(controls, false), clock ? -1 : 0);
        EXPECT_EQ(CAudioMixerControls::FindSourceControl(controls, true), clock ? 0 : -1);
    }
}
