#pragma once
// Within its scope, a folder of LV2 bundles comes first on the plug-in
// search path (the system's bundles after it, unless left out; the folder
// may then be several, ':'-separated) and the LV2 world is loaded again over
// it; the old path and world come back at the end. Only while no host holds
// a plug-in of the world.

#include <cstdlib>
#include <string>

#include "CLV2World.h"

class StLV2SearchPath {
public:
    enum class System { kAfter, kLeftOut };

    explicit StLV2SearchPath(const std::string& inFolder, System inSystem = System::kAfter)
    {
        if (const char* before = std::getenv("LV2_PATH"); before != nullptr) {
            mHadPath = true;
            mPrevious = before;
        }
        const std::string path = inSystem == System::kAfter ? inFolder + ":/usr/lib/lv2" : inFolder;
        ::setenv("LV2_PATH", path.c_str(), 1);
        CLV2World::Reload();
    }
    ~StLV2SearchPath()
    {
        if (mHadPath)
            ::setenv("LV2_PATH", mPrevious.c_str(), 1);
        else
            ::unsetenv("LV2_PATH");
        CLV2World::Reload();
    }
    StLV2SearchPath(const StLV2SearchPath&) = delete;
    StLV2SearchPath& operator=(const StLV2SearchPath&) = delete;

private:
    bool mHadPath = false;
    std::string mPrevious;
};
