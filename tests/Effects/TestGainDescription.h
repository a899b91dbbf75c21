#pragma once
// The description a scan must give of the tests' gain plug-in, written out
// by hand, with the file's dates where the scan reads them.

#include "VSTPlugInDescription.h"

inline VSTPlugInDescription TestGainDescription(const UTCDateTime& inCreateDate, const UTCDateTime& inModDate)
{
    VSTPlugInDescription expected;
    expected.numPrograms = 2;
    expected.numParameters = 1;
    expected.numInputs = 2;
    expected.numOutputs = 2;
    expected.uniqueID = TypeCode("VgaN");
    expected.version = 3;
    expected.vstVersion = 2400;
    expected.isInstrument = 1;
    expected.described = 1;
    expected.createDate = inCreateDate;
    expected.modDate = inModDate;
    expected.effectName = "Test Gain";
    expected.vendor = "Velmora Tests";
    expected.product = "Gain";
    return expected;
}
