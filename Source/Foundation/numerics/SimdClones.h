#pragma once
// Marks a hot loop to be built twice, for AVX2 and for any x86-64, the copy
// chosen when the program loads. ThreadSanitizer cannot run that chooser (it
// runs before the sanitizer is set up), so its builds keep the plain copy.

#if defined(__SANITIZE_THREAD__)
#define VELMORA_AVX2_CLONES
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELMORA_AVX2_CLONES
#endif
#endif
#if !defined(VELMORA_AVX2_CLONES)
#define VELMORA_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#endif
