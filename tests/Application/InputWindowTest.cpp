// The live input document's window on a synchronous duplex Null device: the
// channel selector lists the device's inputs and routes the input as the
// user chooses; Return neither closes the window nor reaches the
// application.
#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "CAudioInput.h"
#include "CAudioInputDoc.h"
#include "CAudioInputManager.h"
#include "CXAudioBusSetterGUI.h"
#include "CXAudioInputManagerGUI.h"
#include "CXAudioInputWnd.h"
#include "CXMenuController.h"
#include "DocumentTestSupport.h"
#include "MasterMixOnNullDevice.h"

namespace {

using namespace doctest;

class InputWindowTest : public DocumentTest {
protected:
    ~InputWindowTest() override
    {
        for (CAudioGeneratorDoc* document :
             std::vector<CAudioGeneratorDoc*>(CAudioGeneratorDoc::GetAudioGeneratorDocList()))
            delete document;
    }

    MasterMixOnNullDevice mAudio{*mManager, 256, 48000.0};
};

TEST_F(InputWindowTest, TheChannelSelectorRoutesTheInputAndReturnKeepsTheWindow)
{
    CAudioGeneratorDoc* opened = nullptr;
    ASSERT_EQ(mManager->DoCommand(kAGMgrCmdOpenLiveInput, &opened), 0);
    auto* document = dynamic_cast<CAudioInputDoc*>(opened);
    ASSERT_NE(document, nullptr);
    auto* window = dynamic_cast<CXAudioInputWnd*>(document->GetDocWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetChannelSelector(), nullptr);
    ASSERT_NE(window->GetBusView(), nullptr);
    CAudioInputManager* inputs = document->GetAudioInput()->GetInputManager();
    ASSERT_NE(inputs, nullptr);

    // The right channel from the device's first input, as the user picks it.
    CXBevelController* right = window->GetChannelSelector()->GetButton(1);
    ASSERT_NE(right, nullptr);
    QMenu* menu = right->GetMacMenuH();
    ASSERT_NE(menu, nullptr);
    const int item = CAudioIOManagerGUI::ItemOfDeviceChannel(0);
    ASSERT_GE(menu->actions().size(), item);
    menu->actions().at(item - 1)->trigger();
    std::int32_t source = -2;
    ASSERT_EQ(inputs->GetInputRedirection(1, &source), 0);
    EXPECT_EQ(source, 0);
    EXPECT_EQ(right->GetCurrentMenuItem(), item);

    EXPECT_TRUE(window->HandleCommand(static_cast<std::int32_t>(TypeCode("ok  "))));
    QCoreApplication::processEvents();
    EXPECT_FALSE(document->IsClosed());
    EXPECT_TRUE(window->isVisible());
}

} // namespace
