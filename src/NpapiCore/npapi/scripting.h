#ifndef NPAPICORE_NPAPI_SCRIPTING_H_
#define NPAPICORE_NPAPI_SCRIPTING_H_

// The scripting side of the interface: strings, variants, objects and the
// class record whose callbacks the browser calls on plug-in objects. These
// records keep natural alignment everywhere, 32-bit macOS included.

#include "NpapiCore/npapi/basic_types.h"

// Not necessarily NUL-terminated; UTF8Length counts bytes.
struct NPString {
  const NPUTF8* UTF8Characters;
  uint32_t UTF8Length;
};

enum NPVariantType {
  NPVariantType_Void = 0,
  NPVariantType_Null,
  NPVariantType_Bool,
  NPVariantType_Int32,
  NPVariantType_Double,
  NPVariantType_String,
  NPVariantType_Object
};

struct NPObject;

// A variant handed to the browser owns its value: string storage from
// NPN_MemAlloc, one reference to an object. Script numbers may arrive as
// either Int32 or Double.
struct NPVariant {
  NPVariantType type;
  union {
    bool boolValue;
    int32_t intValue;
    double doubleValue;
    NPString stringValue;
    NPObject* objectValue;
  } value;
};

struct NPClass;

// Plug-in objects put these two fields first and append their own data.
struct NPObject {
  NPClass* _class;
  uint32_t referenceCount;
};

extern "C" {
typedef NPObject* (*NPClassAllocateFn)(NPP npp, NPClass* aClass);
typedef void (*NPClassDeallocateFn)(NPObject* npobj);
typedef void (*NPClassInvalidateFn)(NPObject* npobj);
typedef bool (*NPClassHasMethodFn)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPClassInvokeFn)(NPObject* npobj, NPIdentifier name, const NPVariant* args,
                                uint32_t argCount, NPVariant* result);
typedef bool (*NPClassInvokeDefaultFn)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                       NPVariant* result);
typedef bool (*NPClassHasPropertyFn)(NPObject* npobj, NPIdentifier name);
typedef bool (*NPClassGetPropertyFn)(NPObject* npobj, NPIdentifier name, NPVariant* result);
typedef bool (*NPClassSetPropertyFn)(NPObject* npobj, NPIdentifier name, const NPVariant* value);
typedef bool (*NPClassRemovePropertyFn)(NPObject* npobj, NPIdentifier name);
// The identifier array comes from NPN_MemAlloc; the caller frees it.
typedef bool (*NPClassEnumerateFn)(NPObject* npobj, NPIdentifier** value, uint32_t* count);
typedef bool (*NPClassConstructFn)(NPObject* npobj, const NPVariant* args, uint32_t argCount,
                                   NPVariant* result);
}  // extern "C"

// Browsers call enumerate only from version 2 and construct only from 3.
constexpr uint32_t NP_CLASS_STRUCT_VERSION_ENUM = 2;
constexpr uint32_t NP_CLASS_STRUCT_VERSION_CTOR = 3;
constexpr uint32_t NP_CLASS_STRUCT_VERSION = NP_CLASS_STRUCT_VERSION_CTOR;

struct NPClass {
  uint32_t structVersion;
  NPClassAllocateFn allocate;  // NULL: the browser allocates a bare NPObject
  NPClassDeallocateFn deallocate;
  NPClassInvalidateFn invalidate;  // the object must not be used by script afterwards
  NPClassHasMethodFn hasMethod;
  NPClassInvokeFn invoke;
  NPClassInvokeDefaultFn invokeDefault;
  NPClassHasPropertyFn hasProperty;
  NPClassGetPropertyFn getProperty;
  NPClassSetPropertyFn setProperty;
  NPClassRemovePropertyFn removeProperty;
  NPClassEnumerateFn enumerate;
  NPClassConstructFn construct;
};

#endif  // NPAPICORE_NPAPI_SCRIPTING_H_
