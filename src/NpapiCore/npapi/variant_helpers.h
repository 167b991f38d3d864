#ifndef NPAPICORE_NPAPI_VARIANT_HELPERS_H_
#define NPAPICORE_NPAPI_VARIANT_HELPERS_H_

// Small accessors for NPVariant. Tests and reads take the variant itself (the
// way arguments arrive, as an array); setters take a pointer (the way results
// arrive). Reading a value does not check its type: test first.
//
// Setters neither copy nor take ownership. A string set here borrows the
// caller's characters, so a variant that goes to the browser must be given
// NPN_MemAlloc storage, and an object set here must carry a reference.

#include <string.h>

#include "NpapiCore/npapi/scripting.h"

inline bool NPVariantIsVoid(const NPVariant& v) { return v.type == NPVariantType_Void; }
inline bool NPVariantIsNull(const NPVariant& v) { return v.type == NPVariantType_Null; }
inline bool NPVariantIsBool(const NPVariant& v) { return v.type == NPVariantType_Bool; }
inline bool NPVariantIsInt32(const NPVariant& v) { return v.type == NPVariantType_Int32; }
inline bool NPVariantIsDouble(const NPVariant& v) { return v.type == NPVariantType_Double; }
inline bool NPVariantIsString(const NPVariant& v) { return v.type == NPVariantType_String; }
inline bool NPVariantIsObject(const NPVariant& v) { return v.type == NPVariantType_Object; }

inline bool NPVariantToBool(const NPVariant& v) { return v.value.boolValue; }
inline int32_t NPVariantToInt32(const NPVariant& v) { return v.value.intValue; }
inline double NPVariantToDouble(const NPVariant& v) { return v.value.doubleValue; }
inline const NPString& NPVariantToString(const NPVariant& v) { return v.value.stringValue; }
inline NPObject* NPVariantToObject(const NPVariant& v) { return v.value.objectValue; }

inline void NPVariantSetVoid(NPVariant* v) {
  v->type = NPVariantType_Void;
  v->value.objectValue = NULL;
}

inline void NPVariantSetNull(NPVariant* v) {
  v->type = NPVariantType_Null;
  v->value.objectValue = NULL;
}

inline void NPVariantSetBool(NPVariant* v, bool value) {
  v->type = NPVariantType_Bool;
  v->value.boolValue = value;
}

inline void NPVariantSetInt32(NPVariant* v, int32_t value) {
  v->type = NPVariantType_Int32;
  v->value.intValue = value;
}

inline void NPVariantSetDouble(NPVariant* v, double value) {
  v->type = NPVariantType_Double;
  v->value.doubleValue = value;
}

inline void NPVariantSetString(NPVariant* v, const NPUTF8* chars, uint32_t length) {
  v->type = NPVariantType_String;
  v->value.stringValue.UTF8Characters = chars;
  v->value.stringValue.UTF8Length = length;
}

// NUL-terminated text; NULL gives the empty string rather than a crash.
inline void NPVariantSetCString(NPVariant* v, const char* text) {
  NPVariantSetString(v, text, text ? static_cast<uint32_t>(strlen(text)) : 0);
}

inline void NPVariantSetObject(NPVariant* v, NPObject* object) {
  v->type = NPVariantType_Object;
  v->value.objectValue = object;
}

#endif  // NPAPICORE_NPAPI_VARIANT_HELPERS_H_
