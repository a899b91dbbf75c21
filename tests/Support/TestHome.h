#pragma once
// The folders every test binary runs in: its own VELMORA_HOME in a fresh
// temporary folder (removed at the end), the program's resources from the
// source tree, the loopback MIDI network and the Null audio device, and
// optionally a private XDG_RUNTIME_DIR for Qt.

#include <string>

class TestHome {
public:
    // False from Ok() when the folder could not be made.
    explicit TestHome(bool inPrivateRuntimeDir = false);
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    bool Ok() const { return !mHome.empty(); }
    const std::string& Path() const { return mHome; }

private:
    std::string mHome;
};
