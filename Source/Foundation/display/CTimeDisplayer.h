#pragma once
// CTimeDisplayer: a time display; it follows the global time setter
// when one exists as it is made, else starts in the default time mode
// without a setter.

#include "CDisplayer.h"

class CTimeDisplayer : public CDisplayer {
public:
    CTimeDisplayer();
};
