#pragma once
// Base of every object that several owners share (streams and files, audio and
// physical files, parameter records, managers, effects, players). It counts
// references; the release that brings the count to 0 deletes the object.
// Taking and dropping a reference names the caller, and a subclass may refuse
// callers through the two validation hooks. Objects that are released must
// have been made with new.
//
// The count is atomic so that a reference may be dropped on another thread
// than the one that took it; the hooks run on the thread that calls.

#include <atomic>
#include <cstdint>

class CReferenceable {
public:
    CReferenceable() = default;
    // A copy is a new object: it starts with a count of 1.
    CReferenceable(const CReferenceable&) noexcept {}
    // Assignment copies no count: each object keeps its own holders.
    CReferenceable& operator=(const CReferenceable&) noexcept { return *this; }

    // Takes a reference for inCaller; false (nothing changes) when the caller
    // is refused by ValidateAddRefCaller.
    virtual bool AddRef(void* inCaller);
    // Drops inCaller's reference; false (nothing changes) when the caller is
    // refused. The release that brings the count to 0 deletes the object.
    virtual bool Release(void* inCaller);
    virtual bool IsReferenced() const;
    virtual std::int32_t GetNumOfReferences() const;

    virtual ~CReferenceable();

protected:
    // Hook after a reference is taken.
    virtual void AddRefSelf() {}
    // Hook after a reference is dropped, before a deletion.
    virtual void ReleaseSelf() {}
    // Answer false to refuse a caller; the base accepts every caller.
    virtual bool ValidateAddRefCaller(void* inCaller);
    virtual bool ValidateReleaseCaller(void* inCaller);

private:
    std::atomic<std::int32_t> mRefCount{1};
};
