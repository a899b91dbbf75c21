#pragma once
// The drag of a waveform view's selection: 'SSeD' carries the audio object,
// 'phfs' promises the selection as a file ('SeSD').

#include "CAudioPartDragTask.h"

class CSelectionDragTask : public CAudioPartDragTask<TypeCode("SSeD"), TypeCode("SeSD")> {
public:
    using CAudioPartDragTask::CAudioPartDragTask;
};
