#pragma once
// The sample codec of raw sample files (big-endian until the parameters say otherwise). Chosen by the physical
// file from its format type; Initialize then takes the byte order from the
// file's parameters.

#include "CAudioFileSampleData.h"

class CAudioFileRawSampleData : public CAudioFileSampleData {
public:
    CAudioFileRawSampleData();
};
