/*
 * Keeps two lists of receivers and passes commands and messages to those that are receiving, as
 * long as broadcasting is on. Links are two-sided: adding or removing a receiver also tells the
 * receiver about this controller. The main list is walked with an iterator that follows changes.
 * The interrupt-time list is read without waiting, so whoever changes it locks first and then
 * waits for the readers inside to leave.
 */
#include "CController.h"

#include "CReceiver.h"

CController::~CController()
{
    Lock(); // for good: interrupt-time broadcasts stop here
    WaitForReadersToLeave();
    mReceivers.Lock();
    mIRQReceivers.Lock();
    for (TPPArray<CReceiver*>* list : {&mReceivers, &mIRQReceivers}) {
        for (CReceiver* receiver : *list) {
            // A receiver that is in both lists gets this call twice, because each list is checked
            // for duplicates on its own.
            if (receiver != nullptr)
                receiver->RemoveController(this);
        }
    }
    mIRQReceivers.Unlock();
    mReceivers.Unlock();
    Unlock();
}

void CController::AddListener(CReceiver* inReceiver)
{
    AddReceiver(inReceiver);
}

bool CController::BroadcastCommand(const HICommandExtended& inCommand)
{
    return BroadcastCommandToReceivers(inCommand);
}

void CController::BroadcastMessage(std::int32_t inMessage, void* inParam)
{
    BroadcastMessageToReceivers(inMessage, inParam);
}

void CController::AddReceiver(CReceiver* inReceiver)
{
    if (inReceiver == nullptr)
        return;
    StLockableLocker locker(*this);
    // The duplicate test comes first, so adding a receiver twice leaves one entry and one link.
    // When the append fails, the receiver is not told.
    if (!HasReceiver(inReceiver, 0) && mReceivers.AddItem(inReceiver) != kIndex_Bad) {
        inReceiver->AddController(this);
        AddReceiverSelf(inReceiver);
    }
}

void CController::RemoveReceiver(CReceiver* inReceiver)
{
    if (inReceiver == nullptr)
        return;
    StLockableLocker locker(*this);
    // The hook runs while the receiver is still in the list and linked, the mirror image of
    // AddReceiver, where it runs last.
    RemoveReceiverSelf(inReceiver);
    mReceivers.Remove(inReceiver);
    inReceiver->RemoveController(this);
}

void CController::AddIRQReceiver(CReceiver* inReceiver)
{
    if (inReceiver == nullptr)
        return;
    StLockableLocker locker(*this);
    // The lock keeps new readers out and the wait lets those inside finish. In the opposite order
    // a reader could enter between the two steps.
    WaitForReadersToLeave();
    if (!HasReceiver(inReceiver, 1) && mIRQReceivers.AddItem(inReceiver) != kIndex_Bad) {
        inReceiver->AddController(this);
        AddIRQReceiverSelf(inReceiver);
    }
}

void CController::RemoveIRQReceiver(CReceiver* inReceiver)
{
    if (inReceiver == nullptr)
        return;
    StLockableLocker locker(*this);
    WaitForReadersToLeave();
    RemoveIRQReceiverSelf(inReceiver);
    mIRQReceivers.Remove(inReceiver);
    inReceiver->RemoveController(this);
}

bool CController::BroadcastCommandToReceivers(const HICommandExtended& inCommand)
{
    if (!IsBroadcasting())
        return false;
    bool taken = false;
    TPPArrayIterator<CReceiver*> iterator(mReceivers);
    CReceiver* receiver = nullptr;
    while (iterator.Next(receiver)) {
        // There is no early exit: later receivers hear the command even after one has taken it.
        if (receiver != nullptr && receiver->IsReceiving() && receiver->ListenToCommandFromController(inCommand))
            taken = true;
    }
    return taken;
}

void CController::BroadcastMessageToReceivers(std::int32_t inMessage, void* inParam)
{
    if (!IsBroadcasting())
        return;
    // The iterator follows removals and appends made by the receivers told;
    // it also ends the walk should a receiver destroy this controller.
    TPPArrayIterator<CReceiver*> iterator(mReceivers);
    CReceiver* receiver = nullptr;
    while (iterator.Next(receiver)) {
        if (receiver != nullptr && receiver->IsReceiving())
            receiver->ListenToMessageFromController(inMessage, inParam);
    }
}

OSStatus CController::BroadcastMessageToReceiversWErr(std::int32_t inMessage, void* inParam)
{
    if (!IsBroadcasting())
        return 0;
    TPPArrayIterator<CReceiver*> iterator(mReceivers);
    CReceiver* receiver = nullptr;
    while (iterator.Next(receiver)) {
        if (receiver == nullptr || !receiver->IsReceiving())
            continue;
        const OSStatus answer = receiver->ListenToMessageFromController(inMessage, inParam);
        // The first non-zero answer ends the walk: with answers 0, -50 and 0, the third receiver
        // is not told.
        if (answer != 0)
            return answer;
    }
    return 0;
}

void CController::BroadcastIRQMessageToReceivers(std::int32_t inMessage, void* inParam)
{
    if (!IsBroadcasting())
        return;

    // Enter first, then test the lock count: a main-thread change raises the
    // count first and then waits for the readers inside, so one of the two
    // always sees the other.
    StRealTimeTryReader inside(GetGuard());
    // The message is dropped, not postponed, since this thread must not wait.
    if (!inside.Entered())
        return;

    // Only receivers told here, on this thread, can change the list now.
    ArrayIndex count = mIRQReceivers.GetCount();
    ArrayIndex index = 1;
    while (index <= count) {
        CReceiver* receiver = nullptr;
        // When a receiver further on has left, count is still too high and the fetch fails near
        // the end; stepping on lets the loop finish.
        if (!mIRQReceivers.FetchItemAt(index, receiver)) {
            ++index;
            continue;
        }
        if (receiver != nullptr && receiver->IsReceiving())
            receiver->ListenToMessageFromController(inMessage, inParam);
        // A receiver that left (itself or one before it) shifts the rest down.
        CReceiver* now = nullptr;
        // With A, B, C and B leaving during its turn at index 2, C is found there: index stays 2,
        // count drops from 3 to 2, and C is told next.
        if (mIRQReceivers.FetchItemAt(index, now) && now == receiver)
            ++index;
        else if (count > 0)
            --count;
    }
}

bool CController::HasReceiver(CReceiver* inReceiver, std::uint8_t inIRQ) const
{
    return (inIRQ != 0 ? mIRQReceivers : mReceivers).ContainsItem(inReceiver);
}

void CController::StartBroadcasting()
{
    mBroadcasting.store(1);
}

bool CController::StopBroadcasting()
{
    // Reads and clears the flag in one step, so of two simultaneous stops only one can answer
    // true.
    return mBroadcasting.exchange(0) != 0;
}

bool CController::IsBroadcasting() const
{
    return mBroadcasting.load() != 0;
}
