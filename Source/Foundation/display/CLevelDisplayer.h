#pragma once
// CLevelDisplayer: a level display; it follows the global level setter
// when one exists as it is made, else starts in the default level mode
// without a setter.

#include "CDisplayer.h"

class CLevelDisplayer : public CDisplayer {
public:
    CLevelDisplayer();
};
