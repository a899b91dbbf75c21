#pragma once
// The keyboard modifiers held in the current event, as the program's modifier
// bits (Ctrl 0x0100, Shift 0x0200, Alt 0x0800, Meta 0x1000). Models have no
// event stream; the application installs a source that asks the window
// system, and tests install their own. Without a source nothing is held.

#include <cstdint>

constexpr std::uint32_t kModifierCtrl = 0x0100;
constexpr std::uint32_t kModifierShift = 0x0200;
constexpr std::uint32_t kModifierAlt = 0x0800;
constexpr std::uint32_t kModifierMeta = 0x1000;

// The modifier bits held now.
std::uint32_t CurrentKeyModifiers();

class KeyModifiers {
public:
    using Source = std::uint32_t (*)();
    // Replaces the source (null: nothing is held).
    static void SetSource(Source inSource);
};
