#pragma once
// CAudioTrack: a buffer user with an insertion point among the items of a
// track, at which its owner inserts. The subclass (PlayList, batch list) tells
// how many items it holds.

#include <cstdint>

#include "CAudioBufferUser.h"

constexpr std::int32_t kTrackCmdSetInsertionID = 154;   // std::int32_t*
constexpr std::int32_t kTrackCmdInsertionIDUp = 155;
constexpr std::int32_t kTrackCmdInsertionIDDown = 156;

class CAudioTrack : public CAudioBufferUser {
public:
    CAudioTrack() = default;
    ~CAudioTrack() override = default;

    virtual std::uint32_t GetTracksCount() const = 0;
    virtual std::int32_t GetInsertionID() const { return mInsertionID; }
    virtual void SetInsertionID(std::int32_t inID) { mInsertionID = inID; }

    OSStatus DoCommandSelf(std::int32_t inMessage, void* inParam) override;

private:
    std::int32_t mInsertionID = 0;
};
