/*
 * Loads a plug-in's X11 editor from its shared library, creates it inside a parent window and then
 * carries control values both ways. Open must succeed first; until then SendPortValue and Idle do
 * nothing. Write takes values from the editor and SendPortValue sends values to it, and both
 * record the last value per port in mShown, which stops a value from echoing back. Resize only
 * notes the size asked for, and GetSize or TakeResize hands it on.
 */
#include "CLV2Editor.h"

#include <dlfcn.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <string>

#include "CLV2World.h"
#include "StatusCodes.h"

// The handle is tested as well as the descriptor because a failed instantiate leaves mDescriptor
// set with no handle to clean up.
CLV2Editor::~CLV2Editor()
{
    if (mDescriptor != nullptr && mHandle != nullptr && mDescriptor->cleanup != nullptr)
        mDescriptor->cleanup(mHandle);
}

// The status starts as failure and becomes 0 only once the editor has returned a handle. Every
// path runs through the same end, so the lilv strings and the UI list are freed on failure too.
OSStatus CLV2Editor::Open(const LilvPlugin* inPlugIn, LilvInstance* inInstance, std::uintptr_t inParent,
                          const LV2_Options_Option* inOptions, WriteFunction inWrite)
{
    CLV2World& world = CLV2World::Get();
    LilvUIs* uis = lilv_plugin_get_uis(inPlugIn);
    const LilvUI* ui = nullptr;
    // The first X11 editor listed wins; the null test makes the remaining rounds do nothing.
    LILV_FOREACH (uis, i, uis)
        if (ui == nullptr && lilv_ui_is_a(lilv_uis_get(uis, i), world.GetNodes().x11UI))
            ui = lilv_uis_get(uis, i);
    OSStatus status = kStatusAlreadyReported;
    if (ui != nullptr) {
        char* binary = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        char* bundle = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_bundle_uri(ui)), nullptr);
        const std::string uiURI = lilv_node_as_uri(lilv_ui_get_uri(ui));
        void* library = binary != nullptr ? dlopen(binary, RTLD_NOW | RTLD_LOCAL) : nullptr;
        auto entry = library != nullptr
                         ? reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"))
                         : nullptr;
        // One library may hold several editors. The entry function is asked for index 0, 1, 2 and
        // so on until the URI matches or a null descriptor ends the list.
        for (std::uint32_t index = 0; entry != nullptr; ++index) {
            const LV2UI_Descriptor* descriptor = entry(index);
            if (descriptor == nullptr)
                break;
            if (descriptor->URI != nullptr && uiURI == descriptor->URI) {
                mDescriptor = descriptor;
                break;
            }
        }
        if (mDescriptor != nullptr && mDescriptor->instantiate != nullptr && bundle != nullptr) {
            // This is set before instantiate because an editor may already call Write while it is
            // being made.
            mWrite = std::move(inWrite);
            mFeatures = {
                {LV2_URID__map, world.GetURIDMap()},
                {LV2_URID__unmap, world.GetURIDUnmap()},
                {LV2_OPTIONS__options, const_cast<LV2_Options_Option*>(inOptions)},
                {LV2_UI__parent, reinterpret_cast<void*>(inParent)},
                {LV2_UI__idleInterface, nullptr},
                {LV2_UI__resize, &mResize},
                {LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(inInstance)},
            };
            // Addresses are taken only after mFeatures is complete, since growing that vector
            // would move its elements. Both vectors are members, so the pointers stay valid after
            // Open returns.
            for (const LV2_Feature& feature : mFeatures)
                mFeatureList.push_back(&feature);
            // LV2 feature arrays end with a null pointer.
            mFeatureList.push_back(nullptr);
            std::string bundlePath = bundle;
            // LV2 expects the bundle path to end in a slash, so "/a/b.lv2" becomes "/a/b.lv2/".
            if (!bundlePath.empty() && bundlePath.back() != '/')
                bundlePath += '/';
            mHandle = mDescriptor->instantiate(mDescriptor, lilv_node_as_uri(lilv_plugin_get_uri(inPlugIn)),
                                               bundlePath.c_str(), &CLV2Editor::Write, this, &mWidget,
                                               mFeatureList.data());
            if (mHandle != nullptr) {
                if (mDescriptor->extension_data != nullptr)
                    mIdle = static_cast<const LV2UI_Idle_Interface*>(
                        mDescriptor->extension_data(LV2_UI__idleInterface));
                status = 0;
            }
        }
        lilv_free(binary);
        lilv_free(bundle);
    }
    lilv_uis_free(uis);
    return status;
}

// Protocol 0 means a plain float control value; messages of another protocol or size are ignored.
void CLV2Editor::Write(LV2UI_Controller inController, std::uint32_t inPort, std::uint32_t inSize,
                       std::uint32_t inProtocol, const void* inBuffer)
{
    auto* self = static_cast<CLV2Editor*>(inController);
    if (inProtocol != 0 || inSize != sizeof(float) || inBuffer == nullptr || !self->mWrite)
        return;
    float value = 0.0f;
    std::memcpy(&value, inBuffer, sizeof(value));
    // Recorded before the callback, so that if the same value comes back through SendPortValue it
    // is recognised and not sent to the editor again.
    self->mShown[inPort] = value;
    self->mWrite(inPort, value);
}

void CLV2Editor::SendPortValue(std::uint32_t inPort, float inValue)
{
    if (mHandle == nullptr || mDescriptor->port_event == nullptr)
        return;
    // The first value for a port is sent even though try_emplace has just stored it, hence the
    // test of added. If the editor set port 3 to 0.5, a later 0.5 stops here, while 0.6 goes
    // through.
    auto [it, added] = mShown.try_emplace(inPort, inValue);
    if (!added && it->second == inValue)
        return;
    it->second = inValue;
    mDescriptor->port_event(mHandle, inPort, sizeof(float), 0, &inValue);
}

OSStatus CLV2Editor::Idle()
{
    if (mHandle == nullptr || mIdle == nullptr || mIdle->idle == nullptr)
        return 0;
    return mIdle->idle(mHandle) == 0 ? 0 : kStatusAlreadyReported;
}

// Returns nonzero to refuse a size that is not positive. Several changes before TakeResize merge
// into the last: 400x300 followed by 500x300 is handed out once, as 500x300.
int CLV2Editor::Resize(LV2UI_Feature_Handle inHandle, int inWidth, int inHeight)
{
    auto* self = static_cast<CLV2Editor*>(inHandle);
    if (self == nullptr || inWidth <= 0 || inHeight <= 0)
        return 1;
    if (inWidth != self->mWidth || inHeight != self->mHeight)
        self->mResized = true;
    self->mWidth = inWidth;
    self->mHeight = inHeight;
    return 0;
}

bool CLV2Editor::GetSize(int& outWidth, int& outHeight) const
{
    if (mWidth <= 0 || mHeight <= 0)
        return false;
    outWidth = mWidth;
    outHeight = mHeight;
    return true;
}

bool CLV2Editor::TakeResize(int& outWidth, int& outHeight)
{
    if (!mResized)
        return false;
    // Only the flag is cleared; the size stays available to GetSize.
    mResized = false;
    return GetSize(outWidth, outHeight);
}
