#pragma once
// The sample codec of WAVE files (little-endian samples). Chosen by the physical
// file from its format type; Initialize then takes the byte order from the
// file's parameters.

#include "CAudioFileSampleData.h"

class CAudioFileWAVESampleData : public CAudioFileSampleData {
public:
    CAudioFileWAVESampleData();
};
