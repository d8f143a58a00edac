#pragma once

// Marks a loop-heavy function to be built twice, for AVX2 and for any x86-64, the copy that the
// processor runs being picked when the program is loaded.
//
// Not under ThreadSanitizer: the copy is picked by a resolver that runs while the program is being
// loaded, before ThreadSanitizer's runtime is up, and its instrumented resolver would crash there.
// Not under clang: version 14 (the fuzz build) emits no symbol for cloned member functions called
// from other files.
#if defined(__SANITIZE_THREAD__) || defined(__clang__)
#define DODARIR_WIDEST_VECTORS
#else
#define DODARIR_WIDEST_VECTORS __attribute__ ((target_clones ("avx2", "default")))
#endif
