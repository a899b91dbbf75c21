#include "CFileAccessImp.h"
