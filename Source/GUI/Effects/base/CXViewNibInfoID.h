#pragma once
// The record that names an effect view in an interface file: the view's kind
// and ID, the window that holds it and the interface file.

#include <cstdint>
#include <string>

#include "MacTypes.h"

struct CXViewNibInfoID {
    OSType kind = 0;
    std::int32_t id = 0;
    std::string window;
    std::string file;
};
