#ifndef NPAPICORE_NPAPI_LAYOUT_EXPECT_H_
#define NPAPICORE_NPAPI_LAYOUT_EXPECT_H_

// Compile-time layout checks against the numbers real browsers were built
// with. Each check lists its expectation in four columns, in this order:
// Linux i386, Linux x86_64, macOS i386, macOS x86_64. On any other target
// the numeric checks are skipped; the slot checks hold on every target whose
// pointers are naturally aligned.

#include <stddef.h>

#if defined(__APPLE__) && defined(__x86_64__)
#define ZVK_NP_EXPECT(linux_i386, linux_x86_64, mac_i386, mac_x86_64) (mac_x86_64)
#elif defined(__APPLE__) && defined(__i386__)
#define ZVK_NP_EXPECT(linux_i386, linux_x86_64, mac_i386, mac_x86_64) (mac_i386)
#elif !defined(__APPLE__) && defined(__x86_64__)
#define ZVK_NP_EXPECT(linux_i386, linux_x86_64, mac_i386, mac_x86_64) (linux_x86_64)
#elif !defined(__APPLE__) && defined(__i386__)
#define ZVK_NP_EXPECT(linux_i386, linux_x86_64, mac_i386, mac_x86_64) (linux_i386)
#endif

#if defined(ZVK_NP_EXPECT)
#define ZVK_NP_SIZE(T, ...) static_assert(sizeof(T) == ZVK_NP_EXPECT(__VA_ARGS__), "size of " #T)
#define ZVK_NP_ALIGN(T, ...) \
  static_assert(alignof(T) == ZVK_NP_EXPECT(__VA_ARGS__), "alignment of " #T)
#define ZVK_NP_OFFSET(T, field, ...) \
  static_assert(offsetof(T, field) == ZVK_NP_EXPECT(__VA_ARGS__), "offset of " #T "." #field)
#else
#define ZVK_NP_SIZE(T, ...) static_assert(true, "")
#define ZVK_NP_ALIGN(T, ...) static_assert(true, "")
#define ZVK_NP_OFFSET(T, field, ...) static_assert(true, "")
#endif

// Pointer slot number n of a table or class record whose head (two 16-bit
// fields, or one 32-bit field) takes slot 1, as numbered in the layout tables.
#define ZVK_NP_SLOT(T, field, n) \
  static_assert(offsetof(T, field) == ((n)-1) * sizeof(void*), "slot of " #T "." #field)

#endif  // NPAPICORE_NPAPI_LAYOUT_EXPECT_H_
