/*
 * Holds a named frame position whose changes are guarded by an owner token and announced to
 * registered receivers. A setter checks the token, then its own refusal, then stores the value and
 * broadcasts, so receivers find the new value already in place. Reading from a stream bypasses
 * this path: it writes the fields directly, without a token check or a message. Reading and
 * writing must keep the same field order.
 */
#include "CAudioMarker.h"

#include "CXStream.h"
#include "StoredName.h"
#include "StatusCodes.h"

namespace {

// The first byte of each name is its length, for example 0x11 for the 17 characters of "Playback
// Position", and must change with the text. Types without a case, the region boundaries among
// them, get the name in the default branch.
const unsigned char* DefaultNameOf(std::uint32_t inType)
{
    switch (inType) {
    case kMarkerPlayback:
        return reinterpret_cast<const unsigned char*>("\x11Playback Position");
    case kMarkerEdit:
        // The literal is split because a hex escape takes in every hex digit that follows it, and
        // the E would otherwise become part of the length byte. The names starting with C are
        // split for the same reason.
        return reinterpret_cast<const unsigned char*>("\x0D" "Edit Position");
    case kMarkerLoopStart:
        return reinterpret_cast<const unsigned char*>("\x0ALoop Start");
    case kMarkerLoopEnd:
        return reinterpret_cast<const unsigned char*>("\x08Loop End");
    case kMarkerGeneric:
        return reinterpret_cast<const unsigned char*>("\x0EGeneric Marker");
    case kMarkerCDIndex:
        return reinterpret_cast<const unsigned char*>("\x0F" "CD Index Marker");
    case kMarkerCDPause:
        return reinterpret_cast<const unsigned char*>("\x0F" "CD Pause Marker");
    case kMarkerCDSubIndex:
        return reinterpret_cast<const unsigned char*>("\x12" "CD SubIndex Marker");
    default:
        return reinterpret_cast<const unsigned char*>("\x0EUnknown Marker");
    }
}

} // namespace

const unsigned char* CAudioMarker::GetDefaultName(std::uint32_t inType)
{
    return DefaultNameOf(inType);
}

CAudioMarker::CAudioMarker()
{
    mName.Assign(DefaultNameOf(kMarkerUnknown));
}

CAudioMarker::CAudioMarker(std::uint32_t inType, std::uint32_t inPosition, std::int32_t inID, std::uint32_t inChannel,
                           const unsigned char* inName, std::uint8_t inActive, std::uint8_t inFixed,
                           std::uint8_t inSelected)
    : mType(inType),
      mID(inID),
      mActive(inActive),
      mFixed(inFixed),
      mSelected(inSelected),
      mChannel(inChannel),
      mPosition(inPosition)
{
    mName.Assign(inName != nullptr ? inName : DefaultNameOf(inType));
}

// The bases are default-constructed rather than copied, which is what keeps the owner, the
// receivers and the reference count of the source out of the copy.
CAudioMarker::CAudioMarker(const CAudioMarker& inOther)
    : CReferenceable(),
      CSecurable(),
      CStreamUser(),
      CController(),
      mType(inOther.mType),
      mID(inOther.mID),
      mActive(inOther.mActive),
      mFixed(inOther.mFixed),
      mSelected(inOther.mSelected),
      mChannel(inOther.mChannel),
      mPosition(inOther.mPosition),
      mRecordVersion(inOther.mRecordVersion)
{
    mName.Assign(inOther.mName);
}

CAudioMarker::~CAudioMarker() = default;

void CAudioMarker::Changed()
{
    BroadcastMessageToReceivers(kMsgMarkerChanged, this);
}

// The caller works out inRefusal before the token is checked, but a foreign token wins: channel 5
// with a wrong token gives kStatusMarkerForeignCaller, not kStatusMarkerBadChannel. There is no
// test for an unchanged value, so storing the same value again still broadcasts. T is deduced from
// both the field and the value, so their types must match exactly.
template <class T>
OSStatus CAudioMarker::Change(T& ioField, T inValue, void* inOwner, const char* inSetter, OSStatus inRefusal)
{
    if (!CheckOwner(inOwner, inSetter))
        return kStatusMarkerForeignCaller;
    if (inRefusal != kStatusNoErr)
        return inRefusal;
    ioField = inValue;
    Changed();
    return kStatusNoErr;
}

OSStatus CAudioMarker::SetMarkerName(const unsigned char* inName, void* inOwner)
{
    if (!CheckOwner(inOwner, "CAudioMarker::SetMarkerName"))
        return kStatusMarkerForeignCaller;
    // The name is filled through Assign from a length-byte string, so this setter repeats the
    // steps of Change instead of calling it.
    mName.Assign(inName);
    Changed();
    return kStatusNoErr;
}

OSStatus CAudioMarker::SetMarkerType(std::uint32_t inType, void* inOwner)
{
    return Change(mType, inType, inOwner, "CAudioMarker::SetMarkerType");
}

OSStatus CAudioMarker::SetMarkerID(std::int32_t inID, void* inOwner)
{
    return Change(mID, inID, inOwner, "CAudioMarker::SetMarkerID");
}

OSStatus CAudioMarker::SetActive(std::uint8_t inActive, void* inOwner)
{
    return Change(mActive, inActive, inOwner, "CAudioMarker::SetActive");
}

// A playback marker refuses the call whatever inFixed is, so clearing the flag is refused as well.
OSStatus CAudioMarker::SetFixed(std::uint8_t inFixed, void* inOwner)
{
    return Change(mFixed, inFixed, inOwner, "CAudioMarker::SetFixed",
                  mType == kMarkerPlayback ? kStatusMarkerPlaybackNotFixable : kStatusNoErr);
}

OSStatus CAudioMarker::SetSelected(std::uint8_t inSelected, void* inOwner)
{
    return Change(mSelected, inSelected, inOwner, "CAudioMarker::SetSelected");
}

OSStatus CAudioMarker::SetChannelCode(std::uint32_t inChannel, void* inOwner)
{
    return Change(mChannel, inChannel, inOwner, "CAudioMarker::SetChannelCode",
                  inChannel > 2 ? kStatusMarkerBadChannel : kStatusNoErr);
}

// A fixed marker at 1000 accepts 1000 again and broadcasts, but refuses 1001 with
// kStatusMarkerFixed.
OSStatus CAudioMarker::SetPosition(std::uint32_t inPosition, void* inOwner)
{
    return Change(mPosition, inPosition, inOwner, "CAudioMarker::SetPosition",
                  mFixed != 0 && inPosition != mPosition ? kStatusMarkerFixed : kStatusNoErr);
}

OSStatus CAudioMarker::ReadFromStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    const std::int64_t before = inStream->GetMarker();
    *inStream >> mRecordVersion;
    // Checked before the rest is read, so a record of another version leaves the name, type and
    // position untouched. The exact float comparison works because 1.0 has an exact binary form.
    if (mRecordVersion != kRecordVersion)
        LException::Throw(kStatusRecordVersion);
    mName = ReadStoredName(*inStream);
    *inStream >> mType >> mID >> mActive >> mFixed >> mSelected >> mChannel;
    // A stored channel code out of range is read as both channels.
    if (mChannel > 2)
        mChannel = 2;
    *inStream >> mPosition;
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}

OSStatus CAudioMarker::WriteToStream(CXStream* inStream, std::uint32_t* outLength)
{
    if (inStream == nullptr)
        return kStatusMissingObject;
    const std::int64_t before = inStream->GetMarker();
    *inStream << mRecordVersion;
    WriteStoredName(*inStream, mName);
    *inStream << mType << mID << mActive << mFixed << mSelected << mChannel << mPosition;
    // Measured from the stream position because the length of the stored name varies from marker
    // to marker.
    if (outLength != nullptr)
        *outLength = static_cast<std::uint32_t>(inStream->GetMarker() - before);
    return kStatusNoErr;
}
