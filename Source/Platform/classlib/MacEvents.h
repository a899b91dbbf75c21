#pragma once
// The event and command records that the model passes around: the event
// record the application timer hands to its receivers, and the menu or
// control command record that controllers broadcast to receivers.

#include <cstdint>

// An event as the timer's receivers see it. The timer's ticks are null events
// (kind 0) whose message field holds the application command that carried
// them.
struct EventRecord {
    std::uint16_t what = 0;      // event kind; 0 for a null event
    std::uint32_t message = 0;   // meaning depends on the kind
    std::uint32_t when = 0;      // ticks of 1/60 s
    std::uint16_t modifiers = 0; // modifier keys held
};

constexpr std::uint16_t kNullEvent = 0;

// A command from a menu item or a control: a number or a four-character code
// with its attributes and, where one exists, the object it came from.
struct HICommandExtended {
    std::uint32_t attributes = 0;
    std::uint32_t commandID = 0;
    void* source = nullptr; // the menu, control or window that sent it, when known
};
