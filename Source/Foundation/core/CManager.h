#pragma once
// Base of the system's models: runs commands on the model's data (DoCommand,
// whose overridable step is DoCommandSelf) and tells the views bound to it
// (CManagerGUI) what changed. Each registered view gets an ID that counts up
// from 1 and is never reused; 0 stands for no particular view. A command that
// comes from one view can leave that view out of the notification.
// Main thread only.

#include <cstdint>
#include <memory>

#include "MacTypes.h"
#include "TPPArray.h"

class CManagerGUI;

// Codes of view registration and of commands from views.
constexpr OSStatus kStatusUnknownViewID = -19997;      // DoCommand from a view the model does not know
constexpr OSStatus kStatusNoViewList = -19998;         // the model has no view list
constexpr OSStatus kStatusNoViewRegistered = -19999;   // UnregisterGUI on a model without views
constexpr OSStatus kStatusViewIDNotRegistered = -20000; // UnregisterGUI with an ID not registered

class CManager {
public:
    CManager();
    CManager(const CManager&) = delete;
    CManager& operator=(const CManager&) = delete;
    // Detaches every bound view (without telling them through ListenFromManager).
    virtual ~CManager();

    // Appends the view with the next ID (also a view already registered).
    virtual OSStatus RegisterGUI(CManagerGUI* inView, std::uint32_t& outViewID);
    virtual OSStatus UnregisterGUI(std::uint32_t inViewID);

    // Runs DoCommandSelf; on 0 or kStatusDoneTellViews every view is told.
    // The answer is returned unchanged.
    virtual OSStatus DoCommand(std::int32_t inMessage, void* inParam);
    // A command from view inViewID (0: no particular view). kStatusUnknownViewID
    // when the ID is not valid (nothing runs). On success the views are told
    // when inTellViews is set, the calling view only when inTellCallingView is.
    virtual OSStatus DoCommand(std::uint32_t inViewID, std::int32_t inMessage, void* inParam, std::uint8_t inTellViews,
                               std::uint8_t inTellCallingView);

    // Tells the views in registration order; the view inViewID only when
    // inTellCallingView is set (with ID 0 every view is told).
    virtual void BroadcastMessageToGUI(std::int32_t inMessage, void* inParam, std::uint32_t inViewID,
                                       std::uint8_t inTellCallingView);

    // The command's work on the model; the base does nothing and answers 0.
    virtual OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam);

    // True for 0 and for every registered ID.
    virtual bool IsValidID(std::uint32_t inViewID) const;

    std::uint32_t GetViewCount() const { return mViews ? mViews->GetCount() : 0; }

private:
    struct ViewEntry {
        std::uint32_t mViewID = 0;
        CManagerGUI* mView = nullptr;
        bool operator==(const ViewEntry&) const = default;
    };

    ArrayIndex FindViewID(std::uint32_t inViewID) const;

    std::unique_ptr<TPPArray<ViewEntry>> mViews; // null when making it failed
    std::uint32_t mNextViewID = 1;
};
