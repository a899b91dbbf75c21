#pragma once
// CLV2Editor: a plug-in's own X11 editor, made inside an X11 window of the
// caller (the editor becomes its child). The editor's binary is loaded with
// dlopen and never unloaded. Values the editor sets reach the plug-in through
// the write function; values that change elsewhere are sent to the editor.
// The editor tells its size through the host's resize feature: the size is
// kept, and a change is handed out once to the one who sizes the window.
// Main thread only.

#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "MacTypes.h"

class CLV2Editor {
public:
    using WriteFunction = std::function<void(std::uint32_t inPort, float inValue)>;

    CLV2Editor() = default;
    ~CLV2Editor();
    CLV2Editor(const CLV2Editor&) = delete;
    CLV2Editor& operator=(const CLV2Editor&) = delete;

    // 2415 when the plug-in has no X11 editor or it cannot be made.
    OSStatus Open(const LilvPlugin* inPlugIn, LilvInstance* inInstance, std::uintptr_t inParent,
                  const LV2_Options_Option* inOptions, WriteFunction inWrite);
    // Sends a control value the editor has not seen yet.
    void SendPortValue(std::uint32_t inPort, float inValue);
    // The editor's idle call: 0, or 2415 once the editor asks to be closed.
    OSStatus Idle();
    // The size the editor asked for; false while it has asked none.
    bool GetSize(int& outWidth, int& outHeight) const;
    // The size asked for since the last call, once; false when none.
    bool TakeResize(int& outWidth, int& outHeight);

private:
    static void Write(LV2UI_Controller inController, std::uint32_t inPort, std::uint32_t inSize,
                      std::uint32_t inProtocol, const void* inBuffer);
    static int Resize(LV2UI_Feature_Handle inHandle, int inWidth, int inHeight);

    const LV2UI_Descriptor* mDescriptor = nullptr;
    LV2UI_Handle mHandle = nullptr;
    LV2UI_Widget mWidget = nullptr;
    const LV2UI_Idle_Interface* mIdle = nullptr;
    LV2UI_Resize mResize{this, &CLV2Editor::Resize};
    int mWidth = 0;
    int mHeight = 0;
    bool mResized = false;
    WriteFunction mWrite;
    std::unordered_map<std::uint32_t, float> mShown;
    std::vector<LV2_Feature> mFeatures;
    std::vector<const LV2_Feature*> mFeatureList;
};
