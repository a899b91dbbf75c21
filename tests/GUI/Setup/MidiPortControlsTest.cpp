// The MIDI port selector and channel field over a port with scripted
// devices: menu contents, choices sent to the port, the port's messages
// shown without echo, and channel codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include "CMIDIPort.h"
#include "CXMIDIPortGUI.h"
#include "CXMenuController.h"
#include "CXMidiChannelEditCntrl.h"
#include "CXTextControl.h"
#include "ControlID.h"
#include "MidiStatus.h"

namespace {

// A port whose device list and selection live in memory. It records a command where its setter is
// reached, as a pair of command and value, so an empty list proves that neither setter was called.
class FakePort : public CMIDIPort {
public:
    // A selection of -1 means no device. The index is not compared with the list, which lets a
    // test start with a stored device that is no longer there.
    explicit FakePort(std::vector<std::string> inDevices, std::int32_t inSelected = -1)
        : CMIDIPort(kMIDIPortTypeIn), mDevices(std::move(inDevices)), mSelected(inSelected)
    {
    }
    OSStatus AddPort() override { return 0; }
    std::uint32_t MIDIPortGetNumOfDevices() override { return static_cast<std::uint32_t>(mDevices.size()); }
    OSStatus MIDIPortGetDeviceName(StringPtr outName, std::uint32_t inIndex) override
    {
        // An index outside the list throws, so a selector that asks for a missing name fails the
        // test instead of reading past the end.
        const std::string& name = mDevices.at(inIndex);
        // The name goes out as a Pascal string with its length in the first byte and no
        // terminator, so a scripted name must not exceed 255 characters.
        outName[0] = static_cast<unsigned char>(name.size());
        std::copy(name.begin(), name.end(), outName + 1);
        return 0;
    }
    std::int32_t MIDIPortGetSelectedDevice() override { return mSelected; }
    OSStatus DoSelectDevice(std::int16_t inIndex) override
    {
        mCommands.emplace_back(kMIDIPortCmdSelectDevice, inIndex);
        mSelected = inIndex;
        return 0;
    }
    OSStatus DoSetMidiInputChannel(std::uint16_t inChannel) override
    {
        // The value is recorded as received, counted from 0, with 16 standing for all channels.
        mCommands.emplace_back(kMIDIPortCmdSetInputChannel, inChannel);
        mChannel = static_cast<std::int16_t>(inChannel);
        return 0;
    }
    std::int16_t GetMidiInputChannel() const override { return mChannel; }

    std::vector<std::string> mDevices;
    std::int32_t mSelected;
    std::int16_t mChannel = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> mCommands;
};

// A window with the selector's menu button (1), name text (2) and channel
// field (3 with its arrows 4 and 5).
struct PortWindow {
    // The root is the parent of the widgets made below, so it deletes them when the window goes.
    QWidget root;
    // The controls are looked up by object name, built from a signature and an ID, so these names
    // are what ties a widget to its role. No layout is needed because the tests trigger actions
    // and send messages directly.
    PortWindow()
    {
        auto add = [this](OSType inSignature, std::int32_t inID) {
            auto* widget = new QPushButton(&root);
            widget->setObjectName(QString::fromStdString(ControlID{inSignature, inID}.ToObjectName()));
        };
        add(CXMIDIPortGUI::kKind, 1);
        auto* name = new QWidget(&root);
        name->setObjectName(QString::fromStdString(ControlID{CXTextControl::kKind, 2}.ToObjectName()));
        auto* field = new QWidget(&root);
        field->setObjectName(QString::fromStdString(ControlID{CXMidiChannelEditCntrl::kKind, 3}.ToObjectName()));
        add(CXMidiChannelEditCntrl::kKind, 4);
        add(CXMidiChannelEditCntrl::kKind, 5);
    }
};

// Menu items are numbered from 1 while the returned vector counts from 0, so item 3 is found at
// index 2.
std::vector<std::string> Items(const CXBevelController& inMenu)
{
    std::vector<std::string> items;
    for (std::uint16_t i = 1; i <= inMenu.CountMenuItems(); ++i)
        items.push_back(inMenu.GetMenuItemText(i));
    return items;
}

class MidiPortControlsTest : public ::testing::Test {
protected:
    // The manager is attached last, once the controls it will fill are known to exist. A failed
    // ASSERT in here returns to the test body, which goes on running.
    void Bind(FakePort& ioPort)
    {
        ASSERT_EQ(mSelector.FinishCreate(&mWindow.root, 1, 2, 3), 0);
        ASSERT_NE(mSelector.GetChannelField(), nullptr);
        ASSERT_NE(mSelector.GetNameText(), nullptr);
        mSelector.SetManager(&ioPort);
    }
    // The window is declared before the selector, so it is destroyed after it and the selector's
    // widgets outlive the selector.
    PortWindow mWindow;
    CXMIDIPortGUI mSelector;
};

TEST_F(MidiPortControlsTest, PortWithoutDevicesShowsNoneAlone)
{
    FakePort port({});
    Bind(port);
    // Without devices the second entry is missing too, so the menu does not end in an empty
    // section.
    EXPECT_EQ(Items(*mSelector.GetMenu()), std::vector<std::string>{CXMIDIPortGUI::NoDeviceText()});
    EXPECT_EQ(mSelector.GetMenu()->GetCurrentMenuItem(), 1);
}

TEST_F(MidiPortControlsTest, DevicesListedWithTheSelectedOneChosen)
{
    FakePort port({"Synth - Port 1", "Sampler - In", "Keys - Out"}, 1);
    Bind(port);
    const auto items = Items(*mSelector.GetMenu());
    // Three devices make five items, because the none entry and the entry after it come first.
    // Device 0 is therefore item 3, and the selected device 1 is item 4.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[2], "Synth - Port 1");
    EXPECT_EQ(mSelector.GetMenu()->GetCurrentMenuItem(), 4);
    EXPECT_EQ(mSelector.GetNameText()->GetDescriptor(), "Sampler - In");
}

TEST_F(MidiPortControlsTest, ChoicesSendTheDeviceIndex)
{
    FakePort port({"A", "B", "C"}, 1);
    Bind(port);
    // An action is one less than its menu item: action 2 is item 3 and device 0, action 0 is item
    // 1 and device -1. The port starts on device 1, which no case picks, so each choice is a real
    // change.
    struct Case {
        int action; // 0-based action of the menu
        std::int32_t device;
    };
    for (const Case& c : {Case{2, 0}, Case{0, -1}, Case{4, 2}}) {
        port.mCommands.clear();
        mSelector.GetMenu()->GetMacMenuH()->actions().at(c.action)->trigger();
        // Exactly one command shows that the menu's own update after the choice does not send the
        // choice again.
        ASSERT_EQ(port.mCommands.size(), 1u);
        EXPECT_EQ(port.mCommands[0], std::make_pair(kMIDIPortCmdSelectDevice, c.device));
        EXPECT_EQ(mSelector.GetMenu()->GetCurrentMenuItem(), c.device < 0 ? 1 : c.device + 3);
    }
}

TEST_F(MidiPortControlsTest, StoredDeviceThatIsGoneShowsNone)
{
    // Index 5 lies beyond the single device. The selector shows "None" but sends nothing, so the
    // port still holds 5 and a device that comes back could be found again.
    FakePort port({"A"}, 5);
    Bind(port);
    EXPECT_EQ(mSelector.GetMenu()->GetCurrentMenuItem(), 1);
    EXPECT_EQ(mSelector.GetNameText()->GetDescriptor(), "None");
    EXPECT_TRUE(port.mCommands.empty());
}

TEST_F(MidiPortControlsTest, ChannelFieldAllSendsSixteenAndPortChannelShowsWithoutEcho)
{
    FakePort port({"A"}, 0);
    Bind(port);
    CXMidiChannelEditCntrl* field = mSelector.GetChannelField();
    // Anything sent while binding is dropped, so the list shows just what follows.
    port.mCommands.clear();
    std::int32_t four = 4;
    // The channel arrives as a message from the port. Channel 4 is shown as code 5, and an empty
    // list proves that the field did not send the value back, which could otherwise go round in a
    // loop.
    port.DoCommand(kMIDIPortCmdSetOutputChannel, &four);
    EXPECT_EQ(field->GetMidiChannelCode(), 5);
    EXPECT_TRUE(port.mCommands.empty());

    field->SetValue(CXMidiChannelEditCntrl::kAllChannels, true);
    EXPECT_EQ(field->DisplayText(), "ALL");
    mSelector.ListenToMessageFromController(CXMIDIPortGUI::kChannelMessage, nullptr);
    // The list must not be empty before back() is called. Comparing the last entry leaves room for
    // a command that SetValue may already have sent.
    ASSERT_FALSE(port.mCommands.empty());
    EXPECT_EQ(port.mCommands.back(), std::make_pair(kMIDIPortCmdSetInputChannel, 16));
}

TEST(MidiChannelField, CodesOutsideOneToSeventeenAreRefused)
{
    CXMidiChannelEditCntrl field;
    // 0 and 18 are the nearest codes on either side of the valid range. A refused code must leave
    // the field at its starting value of 1, while 17, the upper end, is accepted.
    for (std::uint16_t code : {0, 18})
        EXPECT_EQ(field.SetMidiChannelCode(code), kStatusBadMidiChannelCode) << code;
    EXPECT_EQ(field.GetMidiChannelCode(), 1);
    EXPECT_EQ(field.SetMidiChannelCode(17), 0);
    EXPECT_EQ(field.GetMidiChannelCode(), 17);
}

TEST(MidiPortSelector, NoMenuIDFails)
{
    QWidget root;
    CXMIDIPortGUI selector;
    // ID 0 names no button at all, and ID 7 names one that the empty root does not contain. Both
    // end in the same error.
    EXPECT_EQ(selector.FinishCreate(&root, 0), kStatusNilPointer);
    EXPECT_EQ(selector.FinishCreate(&root, 7), kStatusNilPointer);
}

} // namespace
