#pragma once
// The tests of the stream layouts write and read through the program's own
// byte-vector stream.

#include "CMemoryStream.h"

using MemoryStream = CMemoryStream;
