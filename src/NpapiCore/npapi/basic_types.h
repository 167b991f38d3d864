#ifndef NPAPICORE_NPAPI_BASIC_TYPES_H_
#define NPAPICORE_NPAPI_BASIC_TYPES_H_

// Scalar types, result codes and version numbers shared by both sides of the
// plug-in interface. Widths are part of the binary contract: a result code is
// 16 bits, a boolean of the plug-in API one byte, every enum a plain int.

#include <stddef.h>
#include <stdint.h>

#include "NpapiCore/npapi/platform.h"

typedef int16_t NPError;
typedef int16_t NPReason;
typedef unsigned char NPBool;
typedef char* NPMIMEType;
typedef char NPUTF8;

// Opaque handle of a scripting identifier; equal names give equal pointers,
// and the browser owns them.
typedef void* NPIdentifier;

// The per-instance handle; the record itself is in structs.h.
struct NPP_t;
typedef NPP_t* NPP;

constexpr NPError NPERR_BASE = 0;
constexpr NPError NPERR_NO_ERROR = 0;
constexpr NPError NPERR_GENERIC_ERROR = 1;
constexpr NPError NPERR_INVALID_INSTANCE_ERROR = 2;
constexpr NPError NPERR_INVALID_FUNCTABLE_ERROR = 3;
constexpr NPError NPERR_MODULE_LOAD_FAILED_ERROR = 4;
constexpr NPError NPERR_OUT_OF_MEMORY_ERROR = 5;
constexpr NPError NPERR_INVALID_PLUGIN_ERROR = 6;
constexpr NPError NPERR_INVALID_PLUGIN_DIR_ERROR = 7;
constexpr NPError NPERR_INCOMPATIBLE_VERSION_ERROR = 8;
constexpr NPError NPERR_INVALID_PARAM = 9;
constexpr NPError NPERR_INVALID_URL = 10;
constexpr NPError NPERR_FILE_NOT_FOUND = 11;
constexpr NPError NPERR_NO_DATA = 12;
constexpr NPError NPERR_STREAM_NOT_SEEKABLE = 13;
constexpr NPError NPERR_TIME_RANGE_NOT_SUPPORTED = 14;
constexpr NPError NPERR_MALFORMED_SITE = 15;

constexpr NPReason NPRES_BASE = 0;
constexpr NPReason NPRES_DONE = 0;
constexpr NPReason NPRES_NETWORK_ERR = 1;
constexpr NPReason NPRES_USER_BREAK = 2;

// The mode argument of NPP_New.
constexpr uint16_t NP_EMBED = 1;
constexpr uint16_t NP_FULL = 2;

// Stream delivery types the plug-in chooses in NPP_NewStream.
constexpr uint16_t NP_NORMAL = 1;
constexpr uint16_t NP_SEEK = 2;
constexpr uint16_t NP_ASFILE = 3;
constexpr uint16_t NP_ASFILEONLY = 4;

// NPP_WriteReady's way of saying "send as much as you like".
constexpr int32_t NP_MAXREADY = 0x7FFFFFFF;

// Results of NPP_HandleEvent. StartIME is only meaningful for a Cocoa key-down.
constexpr int16_t kNPEventNotHandled = 0;
constexpr int16_t kNPEventHandled = 1;
constexpr int16_t kNPEventStartIME = 2;

// Flags of NPP_ClearSiteData.
constexpr uint64_t NP_CLEAR_ALL = 0;
constexpr uint64_t NP_CLEAR_CACHE = 1;

// Both function tables carry version = (major << 8) + minor.
constexpr int NP_VERSION_MAJOR = 0;
constexpr int NP_VERSION_MINOR = 29;
constexpr uint16_t NP_VERSION = (NP_VERSION_MAJOR << 8) + NP_VERSION_MINOR;

inline constexpr int NPVersionMajor(uint16_t version) { return version >> 8; }
inline constexpr int NPVersionMinor(uint16_t version) { return version & 0xFF; }

// Minor versions from which a feature exists. Entries without a number of
// their own (construct, timers, context menu, point conversion, async
// surfaces) must be detected by table size and a non-NULL pointer instead.
constexpr int NPVERS_HAS_STREAMOUTPUT = 8;
constexpr int NPVERS_HAS_NOTIFICATION = 9;
constexpr int NPVERS_HAS_LIVECONNECT = 9;
constexpr int NPVERS_68K_HAS_LIVECONNECT = 11;
constexpr int NPVERS_HAS_WINDOWLESS = 11;
constexpr int NPVERS_HAS_XPCONNECT_SCRIPTING = 13;
constexpr int NPVERS_HAS_NPRUNTIME_SCRIPTING = 14;
constexpr int NPVERS_HAS_FORM_VALUES = 15;
constexpr int NPVERS_HAS_POPUPS_ENABLED_STATE = 16;
constexpr int NPVERS_HAS_RESPONSE_HEADERS = 17;
constexpr int NPVERS_HAS_NPOBJECT_ENUM = 18;
constexpr int NPVERS_HAS_PLUGIN_THREAD_ASYNC_CALL = 19;
constexpr int NPVERS_HAS_ALL_NETWORK_STREAMS = 20;
constexpr int NPVERS_HAS_URL_AND_AUTH_INFO = 21;
constexpr int NPVERS_HAS_PRIVATE_MODE = 22;
constexpr int NPVERS_MACOSX_HAS_COCOA_EVENTS = 23;
constexpr int NPVERS_HAS_ADVANCED_KEY_HANDLING = 25;
constexpr int NPVERS_HAS_URL_REDIRECT_HANDLING = 26;
constexpr int NPVERS_HAS_CLEAR_SITE_DATA = 27;

#endif  // NPAPICORE_NPAPI_BASIC_TYPES_H_
