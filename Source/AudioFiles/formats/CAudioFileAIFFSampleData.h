#pragma once
// The sample codec of AIFF and AIFC files (big-endian samples). Chosen by the physical
// file from its format type; Initialize then takes the byte order from the
// file's parameters.

#include "CAudioFileSampleData.h"

class CAudioFileAIFFSampleData : public CAudioFileSampleData {
public:
    CAudioFileAIFFSampleData();
};
