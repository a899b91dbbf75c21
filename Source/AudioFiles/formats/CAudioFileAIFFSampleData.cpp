/*
 * Starts the shared sample codec with big-endian as its byte order.
 */
#include "CAudioFileAIFFSampleData.h"

#include "CAudioFilePrms.h"

CAudioFileAIFFSampleData::CAudioFileAIFFSampleData() : CAudioFileSampleData(kByteOrderBigEndian)
{
}
