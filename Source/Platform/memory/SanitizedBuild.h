#pragma once
// VELMORA_SANITIZED is defined in builds with an address, thread or memory
// sanitizer, whose allocators must see every block the program uses.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VELMORA_SANITIZED 1
#endif
#endif
