#pragma once
// Sets an environment variable for a scope and puts back what it was (or
// removes it when it was not set), so that a test choosing a backend leaves
// the next test the choice the test main made.

#include <cstdlib>
#include <optional>
#include <string>

class StEnvironmentVariable {
public:
    StEnvironmentVariable(const char* inName, const char* inValue) : mName(inName)
    {
        if (const char* previous = std::getenv(inName); previous != nullptr)
            mPrevious = previous;
        ::setenv(inName, inValue, 1);
    }
    ~StEnvironmentVariable()
    {
        if (mPrevious)
            ::setenv(mName.c_str(), mPrevious->c_str(), 1);
        else
            ::unsetenv(mName.c_str());
    }
    StEnvironmentVariable(const StEnvironmentVariable&) = delete;
    StEnvironmentVariable& operator=(const StEnvironmentVariable&) = delete;

private:
    std::string mName;
    std::optional<std::string> mPrevious;
};
