#pragma once
// The drag of a PlayList region from the PlayList's region list: 'PtFv'
// carries the region to receivers of this process only; no file is
// promised. The task holds one reference to the region for its lifetime.

#include <QDrag>

#include "CDragTask.h"
#include "CReferenceable.h"

class CPlayListRegion;

class CPLTrackDragTask : public CDragTask {
public:
    static constexpr OSType kAddressFlavor = TypeCode("PtFv");

    // Region is CPlayListRegion (a CReferenceable); the reference is taken
    // where the type is known.
    template <class Region>
    CPLTrackDragTask(QWidget* inSource, const QRect& inDragRect, Region* inRegion)
        : CDragTask(inSource, inDragRect), mRegion(inRegion), mReference(inRegion)
    {
        if (mReference != nullptr)
            mReference->AddRef(nullptr);
    }
    ~CPLTrackDragTask() override;
    void AddFlavors(CXDragMimeData& ioData) override;

private:
    CPlayListRegion* mRegion;
    CReferenceable* mReference;
};
