/*
 * Exercises three small base classes: one counts references and deletes itself, one counts nested
 * locks, one admits a single owner. TrackedObject reports its deletion through an int that
 * outlives it, and its hooks show whether a call was accepted. The count tests run on one thread
 * first and then on four, where balanced pairs must bring the count back to its start. The owner
 * test walks one record through claim, refusal and release.
 */
#include "CLockable.h"
#include "CReferenceable.h"
#include "CSecurable.h"
#include "StatusCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts its deletions and hook calls; refuses one caller when asked to.
class TrackedObject : public CReferenceable {
public:
    explicit TrackedObject(int* ioDeleted, void* inRefusedCaller = nullptr)
        : mDeleted(ioDeleted), mRefusedCaller(inRefusedCaller)
    {
    }
    // The count lives outside the object, so a test can still read it after the deletion.
    ~TrackedObject() override { ++*mDeleted; }

    // The hook counters are atomic because the threaded test calls the hooks from four threads at
    // once.
    std::atomic<int> mAddRefSelfCalls{0};
    std::atomic<int> mReleaseSelfCalls{0};

protected:
    void AddRefSelf() override { ++mAddRefSelfCalls; }
    void ReleaseSelf() override { ++mReleaseSelfCalls; }
    // A null caller passes even when no refused caller was set. Without the second test, null
    // would equal the default mRefusedCaller and be turned away.
    bool ValidateAddRefCaller(void* inCaller) override { return inCaller != mRefusedCaller || inCaller == nullptr; }
    bool ValidateReleaseCaller(void* inCaller) override { return inCaller != mRefusedCaller || inCaller == nullptr; }

private:
    int* mDeleted;
    void* mRefusedCaller;
};

} // namespace

TEST(CReferenceable, LastReleaseDeletesTheObject)
{
    int deleted = 0;
    int holder = 0;
    // The object has to come from new, because the last Release deletes it. It starts with one
    // reference, which belongs to its creator.
    auto* object = new TrackedObject(&deleted);
    EXPECT_EQ(object->GetNumOfReferences(), 1);
    EXPECT_TRUE(object->IsReferenced());

    EXPECT_TRUE(object->AddRef(&holder));
    EXPECT_EQ(object->GetNumOfReferences(), 2);
    EXPECT_EQ(object->mAddRefSelfCalls, 1);

    EXPECT_TRUE(object->Release(&holder));
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(object->GetNumOfReferences(), 1);
    EXPECT_EQ(object->mReleaseSelfCalls, 1);

    EXPECT_TRUE(object->Release(nullptr));
    EXPECT_EQ(deleted, 1);
}

// A refused call must leave the count alone and also skip the hook, so an override sees accepted
// calls only.
TEST(CReferenceable, RefusedCallerChangesNothing)
{
    int deleted = 0;
    int stranger = 0;
    auto* object = new TrackedObject(&deleted, &stranger);

    EXPECT_FALSE(object->AddRef(&stranger));
    EXPECT_FALSE(object->Release(&stranger));
    EXPECT_EQ(object->GetNumOfReferences(), 1);
    EXPECT_EQ(object->mAddRefSelfCalls, 0);
    EXPECT_EQ(object->mReleaseSelfCalls, 0);
    EXPECT_EQ(deleted, 0);

    EXPECT_TRUE(object->Release(nullptr));
    EXPECT_EQ(deleted, 1);
}

TEST(CReferenceable, CopyStartsWithItsOwnSingleReference)
{
    // These records live on the stack, so their counts must not be released down to zero. The
    // original reaches 1 + 2 = 3, and the copy takes its value but not its count.
    struct Record : CReferenceable {
        int mValue = 0;
    };
    Record original;
    original.mValue = 7;
    original.AddRef(nullptr);
    original.AddRef(nullptr);
    Record copy(original);
    EXPECT_EQ(copy.mValue, 7);
    EXPECT_EQ(copy.GetNumOfReferences(), 1);
    EXPECT_EQ(original.GetNumOfReferences(), 3);

    copy = original; // assignment keeps the target's own count
    EXPECT_EQ(copy.GetNumOfReferences(), 1);
}

// The creator's reference is held throughout, so the count moves between 1 and 5 and no thread can
// trigger the deletion. A lost update among the 80000 pairs would show in the final count.
TEST(CReferenceable, ConcurrentAddRefAndReleaseKeepTheCount)
{
    int deleted = 0;
    auto* object = new TrackedObject(&deleted);
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([object] {
            for (int i = 0; i < kRounds; ++i) {
                object->AddRef(nullptr);
                object->Release(nullptr);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(object->GetNumOfReferences(), 1);
    object->Release(nullptr);
    EXPECT_EQ(deleted, 1);
}

TEST(CLockable, CountNestsAndNeverGoesBelowZero)
{
    CLockable lockable;
    // An Unlock without a Lock is ignored. If the count fell to -1, the next Lock would only bring
    // it to 0 and the object would not count as locked.
    lockable.Unlock();
    EXPECT_EQ(lockable.GetLocksCount(), 0);
    EXPECT_FALSE(lockable.IsLocked());

    lockable.Lock();
    lockable.Lock();
    lockable.Unlock();
    EXPECT_TRUE(lockable.IsLocked());
    EXPECT_EQ(lockable.GetLocksCount(), 1);

    lockable.Unlock();
    lockable.Unlock();
    EXPECT_EQ(lockable.GetLocksCount(), 0);

    {
        // The locker holds one lock for the length of its scope and gives it back in its
        // destructor.
        StLockableLocker locker(lockable);
        EXPECT_TRUE(lockable.IsLocked());
    }
    EXPECT_FALSE(lockable.IsLocked());
}

TEST(CLockable, ConcurrentPairsBalanceOut)
{
    CLockable lockable;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&lockable] {
            for (int i = 0; i < 20000; ++i) {
                lockable.Lock();
                lockable.Unlock();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(lockable.GetLocksCount(), 0);
}

// The token is just an address used for comparison. A refused claim or release leaves the present
// owner in place, and only after the owner's own release can another token take over.
TEST(CSecurable, OneOwnerAtATime)
{
    CSecurable record;
    int owner = 0;
    int other = 0;

    EXPECT_TRUE(record.ValidateOwner(nullptr)); // unowned: the null token is the owner's
    EXPECT_EQ(record.SetOwner(&owner, true), kStatusNoErr);
    EXPECT_FALSE(record.ValidateOwner(nullptr));
    EXPECT_TRUE(record.ValidateOwner(&owner));

    EXPECT_EQ(record.SetOwner(&other, true), kStatusAlreadyOwned);
    // Pins the numeric value, so a renumbering of the status codes fails here.
    EXPECT_EQ(kStatusAlreadyOwned, -15400);
    EXPECT_TRUE(record.ValidateOwner(&owner));

    EXPECT_EQ(record.ReleaseOwner(&other), kStatusNotOwner);
    EXPECT_EQ(kStatusNotOwner, -15399);
    EXPECT_TRUE(record.ValidateOwner(&owner));

    EXPECT_EQ(record.ReleaseOwner(&owner), kStatusNoErr);
    EXPECT_TRUE(record.ValidateOwner(nullptr));
    EXPECT_EQ(record.SetOwner(&other, true), kStatusNoErr);
    EXPECT_TRUE(record.ValidateOwner(&other));
}
