#pragma once
// The sample codec of Sound Designer II files (big-endian samples). Chosen by the physical
// file from its format type; Initialize then takes the byte order from the
// file's parameters.

#include "CAudioFileSampleData.h"

class CAudioFileSDIISampleData : public CAudioFileSampleData {
public:
    CAudioFileSDIISampleData();
};
