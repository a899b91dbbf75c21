/*
 * Forwards each query to one replaceable source function, loaded once per call; without one the
 * answer is 0.
 */
#include "KeyModifiers.h"

#include <atomic>

namespace {
std::atomic<KeyModifiers::Source> sSource{nullptr};
}

std::uint32_t CurrentKeyModifiers()
{
    const KeyModifiers::Source source = sSource.load();
    return source != nullptr ? source() : 0;
}

void KeyModifiers::SetSource(Source inSource)
{
    sSource.store(inSource);
}
