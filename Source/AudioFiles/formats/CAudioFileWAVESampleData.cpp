/*
 * Fixes little-endian as the byte order that the shared codec starts with.
 */
#include "CAudioFileWAVESampleData.h"

#include "CAudioFilePrms.h"

CAudioFileWAVESampleData::CAudioFileWAVESampleData() : CAudioFileSampleData(kByteOrderLittleEndian)
{
}
