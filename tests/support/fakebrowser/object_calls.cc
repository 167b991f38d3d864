// The object calls of the browser table (NPN_Invoke and the rest), as the
// page's script engine performs them on any object: the target must be alive
// and not invalidated, and is kept alive across the call into its class.

#include "support/fakebrowser/browser_access.h"
#include "support/fakebrowser/browser_functions.h"
#include "support/fakebrowser/fake_browser.h"

namespace fakebrowser {
namespace {

// An object the script engine may call: alive and not invalidated.
bool callable(FakeBrowser* browser, NPObject* object, const char* entry) {
  // A null browser or object is refused without a notice, while an object missing from the
  // registry is both noticed and refused.
  if (!browser || !object) return false;
  if (!browser->objects().isAlive(object)) {
    browser->notice(std::string(entry) + " on an object that is not alive");
    return false;
  }
  // A live object with no class, or one invalidated when its instance went away, is refused
  // silently.
  return object->_class && !browser->objects().isInvalidated(object);
}

// Keeps an object alive across a call into its class.
class Hold {
 public:
  // The object is retained on construction and released on destruction, so a class callback that
  // drops the last other reference cannot deallocate the object while the call is still running
  // inside it.
  explicit Hold(NPObject* object) : object_(object) { npn::retainObject(object_); }
  ~Hold() { npn::releaseObject(object_); }

 private:
  NPObject* object_;
};

}  // namespace

namespace npn {

void* memAlloc(uint32_t size) {
  FakeBrowser* browser = browserForMemory("NPN_MemAlloc");
  // With no browser to ask, allocation fails with NULL.
  return browser ? browser->memory().allocate(size) : NULL;
}

void memFree(void* block) {
  FakeBrowser* browser = browserForMemory("NPN_MemFree");
  if (browser) browser->memory().free(block);
}

NPObject* createObject(NPP npp, NPClass* aClass) {
  FakeBrowser* browser = browserFor("NPN_CreateObject");
  return browser ? browser->objects().create(npp, aClass) : NULL;
}

NPObject* retainObject(NPObject* object) {
  FakeBrowser* browser = browserFor("NPN_RetainObject");
  // Without a browser the pointer comes back unchanged and no count moves.
  return browser ? browser->objects().retain(object) : object;
}

void releaseObject(NPObject* object) {
  FakeBrowser* browser = browserFor("NPN_ReleaseObject");
  if (browser) browser->objects().release(object);
}

void releaseVariantValue(NPVariant* variant) {
  FakeBrowser* browser = browserFor("NPN_ReleaseVariantValue");
  if (!browser || !variant) return;
  // Only strings and objects own anything: string characters go back through the memory tracker
  // and objects through the registry.
  if (variant->type == NPVariantType_String) {
    // A string the browser never allocated is noted by the free.
    void* chars = const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters);
    if (chars) browser->memory().free(chars);
  } else if (variant->type == NPVariantType_Object) {
    browser->objects().release(variant->value.objectValue);
  }
  // The variant is reset to void, so releasing the same variant a second time does nothing
  // further.
  NPVariantSetVoid(variant);
}

bool invoke(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count,
            NPVariant* result) {
  FakeBrowser* browser = browserFor("NPN_Invoke");
  // The result is voided before any check, so on every failure the caller holds a void variant
  // that it may release.
  if (result) NPVariantSetVoid(result);
  if (!result || !callable(browser, object, "NPN_Invoke") || !object->_class->invoke) return false;
  Hold hold(object);
  return object->_class->invoke(object, name, args, count, result);
}

bool invokeDefault(NPP npp, NPObject* object, const NPVariant* args, uint32_t count,
                   NPVariant* result) {
  FakeBrowser* browser = browserFor("NPN_InvokeDefault");
  if (result) NPVariantSetVoid(result);
  if (!result || !callable(browser, object, "NPN_InvokeDefault") || !object->_class->invokeDefault)
    return false;
  Hold hold(object);
  return object->_class->invokeDefault(object, args, count, result);
}

bool construct(NPP npp, NPObject* object, const NPVariant* args, uint32_t count,
               NPVariant* result) {
  FakeBrowser* browser = browserFor("NPN_Construct");
  if (result) NPVariantSetVoid(result);
  // A class struct older than NP_CLASS_STRUCT_VERSION_CTOR has no construct field, so the version
  // is checked before that pointer is read.
  if (!result || !callable(browser, object, "NPN_Construct") ||
      object->_class->structVersion < NP_CLASS_STRUCT_VERSION_CTOR || !object->_class->construct)
    return false;
  Hold hold(object);
  return object->_class->construct(object, args, count, result);
}

bool getProperty(NPP npp, NPObject* object, NPIdentifier name, NPVariant* result) {
  FakeBrowser* browser = browserFor("NPN_GetProperty");
  if (result) NPVariantSetVoid(result);
  if (!result || !callable(browser, object, "NPN_GetProperty") || !object->_class->getProperty)
    return false;
  Hold hold(object);
  return object->_class->getProperty(object, name, result);
}

bool setProperty(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* value) {
  FakeBrowser* browser = browserFor("NPN_SetProperty");
  // There is no result to void here, and a null value is refused before the target is checked.
  if (!value || !callable(browser, object, "NPN_SetProperty") || !object->_class->setProperty)
    return false;
  Hold hold(object);
  return object->_class->setProperty(object, name, value);
}

bool removeProperty(NPP npp, NPObject* object, NPIdentifier name) {
  FakeBrowser* browser = browserFor("NPN_RemoveProperty");
  // As with hasProperty and hasMethod, a class without the callback simply answers false.
  if (!callable(browser, object, "NPN_RemoveProperty") || !object->_class->removeProperty)
    return false;
  Hold hold(object);
  return object->_class->removeProperty(object, name);
}

bool hasProperty(NPP npp, NPObject* object, NPIdentifier name) {
  FakeBrowser* browser = browserFor("NPN_HasProperty");
  if (!callable(browser, object, "NPN_HasProperty") || !object->_class->hasProperty) return false;
  Hold hold(object);
  return object->_class->hasProperty(object, name);
}

bool hasMethod(NPP npp, NPObject* object, NPIdentifier name) {
  FakeBrowser* browser = browserFor("NPN_HasMethod");
  if (!callable(browser, object, "NPN_HasMethod") || !object->_class->hasMethod) return false;
  Hold hold(object);
  return object->_class->hasMethod(object, name);
}

bool enumerate(NPP npp, NPObject* object, NPIdentifier** names, uint32_t* count) {
  FakeBrowser* browser = browserFor("NPN_Enumerate");
  // Both outputs are cleared first, so a failing or empty enumeration leaves NULL and 0 behind.
  if (names) *names = NULL;
  if (count) *count = 0;
  if (!names || !count || !callable(browser, object, "NPN_Enumerate")) return false;
  // The version guard works as it does for construct, since older class structs have no enumerate
  // field.
  if (object->_class->structVersion < NP_CLASS_STRUCT_VERSION_ENUM || !object->_class->enumerate)
    return true;  // no enumerate callback: an object without enumerable names
  Hold hold(object);
  return object->_class->enumerate(object, names, count);
}

}  // namespace npn
}  // namespace fakebrowser
