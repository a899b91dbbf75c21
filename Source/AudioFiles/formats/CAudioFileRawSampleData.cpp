/*
 * Starts the raw sample codec with big-endian byte order.
 */
#include "CAudioFileRawSampleData.h"

#include "CAudioFilePrms.h"

CAudioFileRawSampleData::CAudioFileRawSampleData() : CAudioFileSampleData(kByteOrderBigEndian)
{
}
