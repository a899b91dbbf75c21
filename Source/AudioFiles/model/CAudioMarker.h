#pragma once
// One named frame position of an audio file: the playback and edit positions,
// the loop points, a region's boundaries, CD index and pause points and the
// user's generic markers. A marker is shared by reference count, owned by the
// marker list or region that made it (every setter takes the caller's owner
// token), and tells the views registered with it after every change (message
// kMsgMarkerChanged with the marker). MarkerPositionParams carries a marker's
// ID, channel, position and name through marker commands and the application
// data of audio files.
//
// The name is kept as a length-byte string of UTF-8 bytes (at most 255, cut on
// a code-point boundary); the stored record holds it in Mac Roman.

#include <cstdint>

#include "CController.h"
#include "CReferenceable.h"
#include "CSecurable.h"
#include "CStreamUser.h"
#include "LString.h"
#include "MacTypes.h"

class CXStream;

// Status codes of the marker setters.
constexpr OSStatus kStatusMarkerPlaybackNotFixable = -13997; // SetFixed on a playback marker
constexpr OSStatus kStatusMarkerBadChannel = -14000;         // SetChannelCode above 2
// A stored marker or region record of a version this program does not read
// (thrown).
constexpr OSStatus kStatusRecordVersion = 2416;

// Sent to the marker's receivers after every successful setter; the parameter
// is the marker.
constexpr std::int32_t kMsgMarkerChanged = 27483;

// Marker types.
constexpr std::uint32_t kMarkerPlayback = 1;
constexpr std::uint32_t kMarkerEdit = 2;
constexpr std::uint32_t kMarkerLoopStart = 3;
constexpr std::uint32_t kMarkerLoopEnd = 4;
constexpr std::uint32_t kMarkerGeneric = 5;
constexpr std::uint32_t kMarkerRegionStart = 6;
constexpr std::uint32_t kMarkerRegionEnd = 7;
constexpr std::uint32_t kMarkerCDIndex = 8;
constexpr std::uint32_t kMarkerCDPause = 9;
constexpr std::uint32_t kMarkerCDSubIndex = 10;
constexpr std::uint32_t kMarkerUnknown = 11;

class CAudioMarker;

// A marker's ID, channel, position and name as marker commands carry them.
struct MarkerPositionParams {
    std::int32_t markerID = 0;
    std::uint32_t channelCode = 2;
    std::uint32_t position = 0;
    const unsigned char* name = nullptr; // length-byte string; null asks for the default name
    CAudioMarker* marker = nullptr;      // result: the marker made or changed
};

class CAudioMarker : public CReferenceable, public CSecurable, public CStreamUser, public CController {
public:
    static constexpr float kRecordVersion = 1.0f;
    // Stored record size without the name's characters.
    static constexpr std::uint32_t kStoredSizeWithoutName = 24;

    CAudioMarker();
    // Stored without checks; a null name takes the type's default name.
    CAudioMarker(std::uint32_t inType, std::uint32_t inPosition, std::int32_t inID, std::uint32_t inChannel,
                 const unsigned char* inName, std::uint8_t inActive, std::uint8_t inFixed, std::uint8_t inSelected);
    // Copies every field, the ID included; the copy has no owner, no receivers
    // and one reference.
    CAudioMarker(const CAudioMarker& inOther);
    CAudioMarker& operator=(const CAudioMarker&) = delete;
    ~CAudioMarker() override;

    // The name a marker of this type takes when it is made without one
    // (a length-byte string).
    static const unsigned char* GetDefaultName(std::uint32_t inType);

    virtual ConstStringPtr GetMarkerName() const { return mName.GetStringPtr(); }
    virtual std::uint32_t GetMarkerType() const { return mType; }
    virtual std::int32_t GetMarkerID() const { return mID; }
    virtual std::uint8_t IsActive() const { return mActive; }
    virtual std::uint8_t IsFixed() const { return mFixed; }
    virtual std::uint8_t IsSelected() const { return mSelected; }
    virtual std::uint32_t GetChannelCode() const { return mChannel; }
    virtual std::uint32_t GetPosition() const { return mPosition; }

    // Each answers 0, or kStatusMarkerForeignCaller for a token that is not the
    // owner's, or the setter's own refusal; a refused call changes nothing.
    virtual OSStatus SetMarkerName(const unsigned char* inName, void* inOwner);
    virtual OSStatus SetMarkerType(std::uint32_t inType, void* inOwner);
    virtual OSStatus SetMarkerID(std::int32_t inID, void* inOwner);
    virtual OSStatus SetActive(std::uint8_t inActive, void* inOwner);
    virtual OSStatus SetFixed(std::uint8_t inFixed, void* inOwner);
    virtual OSStatus SetSelected(std::uint8_t inSelected, void* inOwner);
    virtual OSStatus SetChannelCode(std::uint32_t inChannel, void* inOwner);
    virtual OSStatus SetPosition(std::uint32_t inPosition, void* inOwner);

    // The stored record: version, name (Mac Roman), type, ID, flags, channel,
    // position. Reading a version other than 1.0 throws kStatusRecordVersion.
    OSStatus ReadFromStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;
    OSStatus WriteToStream(CXStream* inStream, std::uint32_t* outLength = nullptr) override;

    float GetRecordVersion() const { return mRecordVersion; }

private:
    // The body of the plain setters: refuses a foreign token, then
    // inRefusal when it is not 0, else stores the value and tells the views.
    template <class T>
    OSStatus Change(T& ioField, T inValue, void* inOwner, const char* inSetter, OSStatus inRefusal = 0);
    void Changed();

    LStr255 mName;
    std::uint32_t mType = kMarkerUnknown;
    std::int32_t mID = 0;
    std::uint8_t mActive = 1;
    std::uint8_t mFixed = 0;
    std::uint8_t mSelected = 0;
    std::uint32_t mChannel = 2;
    std::uint32_t mPosition = 0;
    float mRecordVersion = kRecordVersion;
};
