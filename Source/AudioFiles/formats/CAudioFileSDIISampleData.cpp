/*
 * Starts the shared sample codec in big-endian order until Initialize runs.
 */
#include "CAudioFileSDIISampleData.h"

#include "CAudioFilePrms.h"

CAudioFileSDIISampleData::CAudioFileSDIISampleData() : CAudioFileSampleData(kByteOrderBigEndian)
{
}
