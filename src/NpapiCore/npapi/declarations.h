#ifndef NPAPICORE_NPAPI_DECLARATIONS_H_
#define NPAPICORE_NPAPI_DECLARATIONS_H_

// Our declarations of the browser plug-in binary interface, all in one
// include, with the layout checks that keep them matched to the browsers.
// The Xlib-dependent records are in x11_callbacks.h and the macOS event
// records in mac_event_records.h; include those only where they are needed.

#include "NpapiCore/npapi/basic_types.h"
#include "NpapiCore/npapi/entry_points.h"
#include "NpapiCore/npapi/function_tables.h"
#include "NpapiCore/npapi/layout_checks.h"
#include "NpapiCore/npapi/platform.h"
#include "NpapiCore/npapi/scripting.h"
#include "NpapiCore/npapi/structs.h"
#include "NpapiCore/npapi/table_layout_checks.h"
#include "NpapiCore/npapi/variables.h"
#include "NpapiCore/npapi/variant_helpers.h"

#endif  // NPAPICORE_NPAPI_DECLARATIONS_H_
