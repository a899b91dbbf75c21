#pragma once
// Makes every file dialog application-modal for the life of a scope (batch
// runs, quitting); nested setters restore the flag they found.

#include <cstdint>

class NavDLGModalOnlySetter {
public:
    NavDLGModalOnlySetter();
    virtual ~NavDLGModalOnlySetter();
    NavDLGModalOnlySetter(const NavDLGModalOnlySetter&) = delete;
    NavDLGModalOnlySetter& operator=(const NavDLGModalOnlySetter&) = delete;

private:
    std::uint8_t mPrevious;
};
