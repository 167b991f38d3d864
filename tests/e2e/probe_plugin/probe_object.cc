// The probe's scriptable object. Members are one table each for methods and
// properties; every handler checks its arguments and fails by reporting.

#include <stdlib.h>
#include <string.h>

#include <boost/thread/thread.hpp>
#include <string>

#include "tests/e2e/probe_plugin/probe.h"

namespace probe {

namespace {

struct ProbeObject {
  NPObject header;  // first, as the browser sees it
  NPP npp;
  int32_t counter;
};

Instance* instanceOf(NPObject* object) {
  NPP npp = reinterpret_cast<ProbeObject*>(object)->npp;
  return npp ? static_cast<Instance*>(npp->pdata) : nullptr;
}

const char* typeName(const NPVariant& value) {
  static const char* const kNames[] = {"void",   "null",   "bool",  "int32",
                                       "double", "string", "object"};
  const unsigned type = static_cast<unsigned>(value.type);
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "unknown";
}

// A copy the browser may own: its own string storage, its own reference.
void copyVariant(const NPVariant& from, NPVariant* to) {
  if (NPVariantIsString(from)) {
    setStringResult(to, toStdString(NPVariantToString(from)));
  } else if (NPVariantIsObject(from)) {
    NPVariantSetObject(to, browser->retainobject(NPVariantToObject(from)));
  } else {
    *to = from;
  }
}

typedef bool (*Method)(NPObject* self, const NPVariant* args, uint32_t count, NPVariant* result);

bool echo(NPObject*, const NPVariant* args, uint32_t count, NPVariant* result) {
  if (count != 1) return false;
  copyVariant(args[0], result);
  return true;
}

bool typeOf(NPObject*, const NPVariant* args, uint32_t count, NPVariant* result) {
  if (count != 1) return false;
  setStringResult(result, typeName(args[0]));
  return true;
}

// The exception is set and the call still reports success: the page should
// see exactly the message.
bool throwError(NPObject* self, const NPVariant* args, uint32_t count, NPVariant* result) {
  if (count != 1 || !NPVariantIsString(args[0])) return false;
  browser->setexception(self, toStdString(NPVariantToString(args[0])).c_str());
  NPVariantSetVoid(result);
  return true;
}

// The same, but the call also reports failure: which message wins?
bool throwErrorAndFail(NPObject* self, const NPVariant* args, uint32_t count, NPVariant* result) {
  throwError(self, args, count, result);
  return false;
}

bool failSilently(NPObject*, const NPVariant*, uint32_t, NPVariant*) { return false; }

bool getObjectProperty(NPP npp, NPObject* object, const char* name, NPVariant* value) {
  return browser->getproperty(npp, object, browser->getstringidentifier(name), value);
}

// window.location.href through the window object and two property reads.
bool windowHref(NPObject* self, const NPVariant*, uint32_t, NPVariant* result) {
  NPP npp = reinterpret_cast<ProbeObject*>(self)->npp;
  NPObject* window = nullptr;
  if (browser->getvalue(npp, NPNVWindowNPObject, &window) != NPERR_NO_ERROR || !window)
    return false;
  NPVariant location;
  NPVariantSetVoid(&location);
  // On success the href variant goes to the caller, who then owns it.
  const bool ok = getObjectProperty(npp, window, "location", &location) &&
                  NPVariantIsObject(location) &&
                  getObjectProperty(npp, NPVariantToObject(location), "href", result);
  browser->releasevariantvalue(&location);
  browser->releaseobject(window);
  return ok;
}

// The browser's answer, or null when it does not give one.
bool documentOrigin(NPObject* self, const NPVariant*, uint32_t, NPVariant* result) {
  char* origin = nullptr;
  NPP npp = reinterpret_cast<ProbeObject*>(self)->npp;
  if (browser->getvalue(npp, NPNVdocumentOrigin, &origin) != NPERR_NO_ERROR || !origin) {
    NPVariantSetNull(result);
    return true;
  }
  setStringResult(result, origin);
  browser->memfree(origin);
  return true;
}

// fn(arg) through NPN_InvokeDefault; returns what the page function returned.
bool callFunction(NPObject* self, const NPVariant* args, uint32_t count, NPVariant* result) {
  if (count < 1 || !NPVariantIsObject(args[0])) return false;
  NPP npp = reinterpret_cast<ProbeObject*>(self)->npp;
  return browser->invokeDefault(npp, NPVariantToObject(args[0]), args + 1, count - 1, result);
}

// Starts a stream of url to this instance; its outcome lands in fetchLog.
bool fetch(NPObject* self, const NPVariant* args, uint32_t count, NPVariant* result) {
  if (count != 1 || !NPVariantIsString(args[0])) return false;
  NPP npp = reinterpret_cast<ProbeObject*>(self)->npp;
  const std::string url = toStdString(NPVariantToString(args[0]));
  NPVariantSetInt32(result, browser->geturlnotify(npp, url.c_str(), nullptr, nullptr));
  return true;
}

struct AsyncCall {
  NPP npp;
  NPObject* function;
  boost::thread::id caller;
};

void runAsyncCall(void* data) {
  AsyncCall* call = static_cast<AsyncCall*>(data);
  NPVariant argument, ignored;
  const bool onCallerThread = boost::this_thread::get_id() == call->caller;
  NPVariantSetCString(&argument, onCallerThread ? "main thread" : "other thread");
  if (browser->invokeDefault(call->npp, call->function, &argument, 1, &ignored))
    browser->releasevariantvalue(&ignored);
  browser->releaseobject(call->function);
  delete call;
}

// Calls fn("main thread") later through NPN_PluginThreadAsyncCall, asked from
// a worker thread. The worker is joined before returning: only the hand-over
// is under test, and nothing of ours may run on after the instance is gone.
bool callFromThread(NPObject* self, const NPVariant* args, uint32_t count, NPVariant* result) {
  if (count != 1 || !NPVariantIsObject(args[0])) return false;
  AsyncCall* call = new AsyncCall{reinterpret_cast<ProbeObject*>(self)->npp,
                                  browser->retainobject(NPVariantToObject(args[0])),
                                  boost::this_thread::get_id()};
  boost::thread worker([call] { browser->pluginthreadasynccall(call->npp, runAsyncCall, call); });
  worker.join();
  NPVariantSetVoid(result);
  return true;
}

const struct {
  const char* name;
  Method method;
} kMethods[] = {
    {"echo", echo},
    {"typeOf", typeOf},
    {"throwError", throwError},
    {"throwErrorAndFail", throwErrorAndFail},
    {"failSilently", failSilently},
    {"windowHref", windowHref},
    {"documentOrigin", documentOrigin},
    {"callFunction", callFunction},
    {"fetch", fetch},
    {"callFromThread", callFromThread},
};

Method findMethod(NPIdentifier name) {
  for (const auto& entry : kMethods) {
    if (browser->getstringidentifier(entry.name) == name) return entry.method;
  }
  return nullptr;
}

// Properties: read-only facts about the instance, and one read/write counter.
bool readProperty(NPObject* self, const std::string& name, NPVariant* result) {
  Instance* instance = instanceOf(self);
  if (name == "counter") {
    NPVariantSetInt32(result, reinterpret_cast<ProbeObject*>(self)->counter);
  } else if (!instance) {
    return false;
  } else if (name == "setWindowCount") {
    NPVariantSetInt32(result, instance->setWindowCount);
  } else if (name == "lastSetWindow") {
    setStringResult(result, instance->lastSetWindow);
  } else if (name == "windowlessResult") {
    NPVariantSetInt32(result, instance->windowlessResult);
  } else if (name == "fetchLog") {
    setStringResult(result, instance->fetchLog);
  } else if (name == "browserTable") {
    setStringResult(result, "version=" + std::to_string(browser->version) +
                                " size=" + std::to_string(browser->size));
  } else {
    return false;
  }
  return true;
}

std::string identifierName(NPIdentifier name) {
  if (!browser->identifierisstring(name)) return std::string();
  NPUTF8* text = browser->utf8fromidentifier(name);
  std::string result = text ? text : "";
  browser->memfree(text);
  return result;
}

NPObject* allocate(NPP npp, NPClass*) {
  ProbeObject* object = static_cast<ProbeObject*>(calloc(1, sizeof(ProbeObject)));
  object->npp = npp;
  return &object->header;
}

void deallocate(NPObject* object) { free(object); }

void invalidate(NPObject* object) { reinterpret_cast<ProbeObject*>(object)->npp = nullptr; }

bool hasMethod(NPObject*, NPIdentifier name) { return findMethod(name) != nullptr; }

bool invoke(NPObject* self, NPIdentifier name, const NPVariant* args, uint32_t count,
            NPVariant* result) {
  Method method = findMethod(name);
  return method && reinterpret_cast<ProbeObject*>(self)->npp && method(self, args, count, result);
}

bool hasProperty(NPObject* self, NPIdentifier name) {
  NPVariant value;
  if (!readProperty(self, identifierName(name), &value)) return false;
  browser->releasevariantvalue(&value);
  return true;
}

bool getProperty(NPObject* self, NPIdentifier name, NPVariant* result) {
  return readProperty(self, identifierName(name), result);
}

bool setProperty(NPObject* self, NPIdentifier name, const NPVariant* value) {
  if (identifierName(name) != "counter") return false;
  if (NPVariantIsInt32(*value)) {
    reinterpret_cast<ProbeObject*>(self)->counter = NPVariantToInt32(*value);
  } else if (NPVariantIsDouble(*value)) {
    reinterpret_cast<ProbeObject*>(self)->counter = static_cast<int32_t>(NPVariantToDouble(*value));
  } else {
    return false;
  }
  return true;
}

NPClass gClass = {
    NP_CLASS_STRUCT_VERSION,
    allocate,
    deallocate,
    invalidate,
    hasMethod,
    invoke,
    nullptr,  // invokeDefault
    hasProperty,
    getProperty,
    setProperty,
    nullptr,  // removeProperty
    nullptr,  // enumerate
    nullptr,  // construct
};

}  // namespace

NPClass* scriptableClass() { return &gClass; }

void setStringResult(NPVariant* result, const std::string& text) {
  char* storage = static_cast<char*>(browser->memalloc(text.size() + 1));
  memcpy(storage, text.c_str(), text.size() + 1);
  NPVariantSetString(result, storage, static_cast<uint32_t>(text.size()));
}

std::string toStdString(const NPString& text) {
  return std::string(text.UTF8Characters, text.UTF8Length);
}

}  // namespace probe
