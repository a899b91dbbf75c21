#pragma once
// Interface of every object that takes commands: the application object,
// documents and windows, and whoever an alert sheet reports its pressed button
// to. Commands are signed 32-bit codes with an untyped parameter whose meaning
// the code defines.

#include <cstdint>

class CCommandHandler {
public:
    virtual ~CCommandHandler() = default;

    // True when the command was taken.
    virtual bool ObeyCommand(std::int32_t inCommand, void* ioParam) = 0;
};
