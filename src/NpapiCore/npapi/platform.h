#ifndef NPAPICORE_NPAPI_PLATFORM_H_
#define NPAPICORE_NPAPI_PLATFORM_H_

// Which binary variant of the browser plug-in interface this build speaks.
// Browsers on Linux and other X11 systems were built for the X11 variant
// (extra ws_info in NPWindow, XEvent as the event record); macOS browsers for
// the macOS variant, whose 32-bit build lays out the basic structures with the
// mac68k rule. Everything else in npapi/ keys on the macros defined here.

#if defined(__APPLE__)
#define ZVK_NPAPI_MAC 1
#if !defined(__LP64__)
#define ZVK_NPAPI_MAC68K 1
#endif
#elif defined(_WIN32)
#error "The plug-in interface declarations cover X11 systems and macOS only."
#else
#define ZVK_NPAPI_X11 1
#endif

// Brackets around the structures that 32-bit macOS browsers lay out with the
// mac68k rule (2-byte alignment for everything wider than a byte).
#if defined(ZVK_NPAPI_MAC68K)
#define ZVK_NP_BEGIN_MAC68K _Pragma("options align=mac68k")
#define ZVK_NP_END_MAC68K _Pragma("options align=reset")
#else
#define ZVK_NP_BEGIN_MAC68K
#define ZVK_NP_END_MAC68K
#endif

// Exported entry points must keep their plain C names and stay visible from
// the shared library even when the build hides symbols by default.
#define ZVK_NP_EXPORT __attribute__((visibility("default")))

// Selectors dating from the XPCOM era carry a compiler/object-format mask,
// computed the same way by the browser and by us: GCC-compatible X11 builds
// set the GCC3 bit, Mach-O builds the Mach-O bit.
#define NP_ABI_GCC3_MASK 0x10000000
#define NP_ABI_MACHO_MASK 0x01000000
#if defined(ZVK_NPAPI_MAC)
#define NP_ABI_MASK NP_ABI_MACHO_MASK
#else
#define NP_ABI_MASK NP_ABI_GCC3_MASK
#endif

#endif  // NPAPICORE_NPAPI_PLATFORM_H_
