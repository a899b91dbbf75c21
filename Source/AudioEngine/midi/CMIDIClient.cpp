/*
 * Keeps the list of the program's ports and the signed-in state, and answers the device questions
 * as a system without devices would. Initialize has to make the list before a port can attach.
 * Attaching stores the bare pointer, while signing out releases a reference of each port still
 * listed. The current client and the port ID counter belong to the process, not to an instance.
 */
#include "CMIDIClient.h"

#include <atomic>
#include <cstring>
#include <new>

#include "CAppError.h"
#include "CMIDIPort.h"
#include "MidiStatus.h"
#include "StatusCodes.h"

namespace {

CMIDIClient* gCurrentClient = nullptr;
std::atomic<std::uint32_t> gPortIDSeed{0};

} // namespace

CMIDIClient::CMIDIClient()
{
    static const char kDefaultName[] = "myApp";
    // A Str255 starts with its length byte and the terminating zero is not counted, so "myApp"
    // gives 5.
    mName[0] = static_cast<unsigned char>(sizeof kDefaultName - 1);
    std::memcpy(mName + 1, kDefaultName, sizeof kDefaultName - 1);
}

CMIDIClient::~CMIDIClient()
{
    // During destruction virtual calls stay in this class, so the LeaveMidiSystem reached from
    // here is the empty one. A derived class with a system to leave must sign out in its own
    // destructor.
    if (mSignedIn != 0)
        CMIDIClient::SignOutFromMidi();
    if (gCurrentClient == this)
        gCurrentClient = nullptr;
}

OSStatus CMIDIClient::Initialize(OSType inSignature, ConstStringPtr inName)
{
    mSignature = inSignature;
    if (inName != nullptr)
        std::memcpy(mName, inName, static_cast<std::size_t>(inName[0]) + 1);
    mMIDIPortList.reset(new (std::nothrow) TPPArray<CMIDIPort*>);
    if (!mMIDIPortList) {
        DoErrorDebug("CMIDIClient::Initialize failed", kStatusNilPointer);
        return kStatusNilPointer;
    }
    return kStatusNoErr;
}

OSStatus CMIDIClient::SignOutFromMidi()
{
    if (mSignedIn == 0)
        return kStatusNoErr;
    if (!mMIDIPortList) {
        DoErrorDebug("mMIDIPortList is NULL in mMIDIPortList::SignOutFromMidi()", kStatusGeneralFailure);
        return kStatusMissingObject;
    }
    // Each port attached now is released once, whatever the ports do to the
    // list as they go.
    std::vector<CMIDIPort*> ports;
    // List indexes start at 1, so the last valid one equals the count.
    for (ArrayIndex i = 1; i <= mMIDIPortList->GetCount(); ++i) {
        CMIDIPort* port = nullptr;
        if (mMIDIPortList->FetchItemAt(i, port) && port != nullptr)
            ports.push_back(port);
    }
    // A release can end in a port's destructor, which detaches it from the list, so each pointer
    // is checked against the live list before it is used.
    for (CMIDIPort* port : ports)
        if (mMIDIPortList->ContainsItem(port))
            port->Release(this);
    LeaveMidiSystem();
    mSignedIn = 0;
    return kStatusNoErr;
}

std::uint32_t CMIDIClient::MIDIPortGetNumOfDevices(std::int16_t)
{
    return 0;
}

OSStatus CMIDIClient::MIDIPortGetDeviceName(StringPtr, std::uint32_t, std::int16_t)
{
    return kStatusUnsupported;
}

std::int32_t CMIDIClient::MIDIPortGetSelectedDevice(std::int16_t, std::int32_t)
{
    return -1;
}

OSStatus CMIDIClient::MIDIPortSelect(std::int16_t, CMIDIPort*)
{
    return kStatusUnsupported;
}

OSStatus CMIDIClient::MIDISelectDevice(std::int16_t, std::int16_t, CMIDIPort*)
{
    return kStatusUnsupported;
}

OSStatus CMIDIClient::AttachMIDIPort(CMIDIPort* inPort)
{
    if (!mMIDIPortList)
        return kStatusMidiNoPortList;
    mMIDIPortList->AddItem(inPort);
    return kStatusNoErr;
}

OSStatus CMIDIClient::DetachMIDIPort(CMIDIPort* inPort)
{
    if (!mMIDIPortList)
        return kStatusMidiNoPortList;
    if (mMIDIPortList->GetCount() == 0)
        return kStatusMidiPortListEmpty;
    const ArrayIndex index = mMIDIPortList->FetchIndexOf(inPort);
    if (index == kIndex_Bad)
        return kStatusMidiPortNotInList;
    // The first argument is the number of items to remove, the second the position.
    mMIDIPortList->RemoveItemsAt(1, index);
    return kStatusNoErr;
}

CMIDIClient* CMIDIClient::GetCurrentMIDIClient()
{
    return gCurrentClient;
}

void CMIDIClient::SetCurrentMIDIClient(CMIDIClient* inClient)
{
    gCurrentClient = inClient;
}

std::uint32_t CMIDIClient::GetNewMIDIPortID()
{
    return gPortIDSeed.fetch_add(1) + 1;
}
