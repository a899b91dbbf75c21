#pragma once
// The drag of the selected region of the marker manager's region list:
// 'RgeD' carries the audio object, 'phfs' promises the region as a file
// ('RgSD').

#include "CAudioPartDragTask.h"

class CRegionDragTask : public CAudioPartDragTask<TypeCode("RgeD"), TypeCode("RgSD")> {
public:
    using CAudioPartDragTask::CAudioPartDragTask;
};
