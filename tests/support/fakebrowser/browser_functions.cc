// The entries of the browser function table, apart from the object calls
// (object_calls.cc).

#include "support/fakebrowser/browser_functions.h"

#include <string.h>

#include "support/fakebrowser/browser_access.h"
#include "support/fakebrowser/fake_browser.h"
#include "support/fakebrowser/identifiers.h"
#include "support/fakebrowser/instance_model.h"

namespace fakebrowser {

// Returns NULL both when no browser is alive and when checkThread, which notes the entry name,
// refuses the calling thread.
FakeBrowser* browserFor(const char* entry) {
  FakeBrowser* browser = FakeBrowser::current();
  return browser && browser->checkThread(entry) ? browser : NULL;
}

// The thread check's result is ignored, so other threads are served. The result is still NULL when
// no browser exists.
FakeBrowser* browserForMemory(const char* entry) {
  FakeBrowser* browser = FakeBrowser::current();
  if (browser) browser->checkThread(entry);
  return browser;
}

namespace {

// Browser calls that name an instance need a live one. A NULL instance is
// refused quietly, as browsers do; a dead one is also noted as a problem.
FakeBrowser* browserForInstance(const char* entry, NPP npp) {
  FakeBrowser* browser = browserFor(entry);
  if (!browser || !npp) return NULL;
  // liveInstance fails for destroyed instances. The note text is what tests search for, e.g.
  // "NPN_CreateObject called for an instance that is gone".
  if (!browser->liveInstance(npp)) {
    browser->notice(std::string(entry) + " called for an instance that is gone");
    return NULL;
  }
  return browser;
}

// --- Streams and URLs ---

NPError requestUrl(NPP npp, const char* url, const char* target, const char* method,
                   const char* data, uint32_t length, bool notify, void* notifyData,
                   const char* entry) {
  // Shared by the four URL entries. Checks run in order: instance first (INVALID_INSTANCE), then
  // url. A target only records a navigation and returns at once, so no stream or notification
  // follows; otherwise the request goes to the stream model.
  FakeBrowser* browser = browserForInstance(entry, npp);
  if (!browser) return NPERR_INVALID_INSTANCE_ERROR;
  if (!url) return NPERR_INVALID_URL;
  if (target) {
    browser->navigate(target, url);
    return NPERR_NO_ERROR;
  }
  StreamRequest request;
  request.npp = npp;
  request.url = url;
  request.method = method;
  // The body is copied with its explicit length, so bytes after a NUL are kept; NULL data gives an
  // empty body whatever the length.
  request.postData = data ? std::string(data, length) : std::string();
  request.notify = notify;
  request.notifyData = notifyData;
  return browser->streams().request(request);
}

// GET with no body and no notification.
NPError getUrl(NPP npp, const char* url, const char* target) {
  return requestUrl(npp, url, target, "GET", NULL, 0, false, NULL, "NPN_GetURL");
}

NPError getUrlNotify(NPP npp, const char* url, const char* target, void* notifyData) {
  return requestUrl(npp, url, target, "GET", NULL, 0, true, notifyData, "NPN_GetURLNotify");
}

// POST without notification; buf and len become the request body.
NPError postUrl(NPP npp, const char* url, const char* target, uint32_t len, const char* buf,
                NPBool file) {
  return requestUrl(npp, url, target, "POST", buf, len, false, NULL, "NPN_PostURL");
}

NPError postUrlNotify(NPP npp, const char* url, const char* target, uint32_t len, const char* buf,
                      NPBool file, void* notifyData) {
  return requestUrl(npp, url, target, "POST", buf, len, true, notifyData, "NPN_PostURLNotify");
}

// A read request names no instance, so only the thread is checked before the stream model takes
// it.
NPError requestRead(NPStream* stream, NPByteRange* ranges) {
  FakeBrowser* browser = browserFor("NPN_RequestRead");
  return browser ? browser->streams().requestRead(stream, ranges) : NPERR_GENERIC_ERROR;
}

NPError newStream(NPP npp, NPMIMEType type, const char* target, NPStream** stream) {
  // Called only so misuse gets noted; its result is ignored.
  browserForInstance("NPN_NewStream", npp);
  return NPERR_GENERIC_ERROR;  // streams from the plug-in to the page are not offered
}

// Writing to the page is not offered, so every call fails with -1 after the instance check.
int32_t writeStream(NPP npp, NPStream* stream, int32_t len, void* buffer) {
  browserForInstance("NPN_Write", npp);
  return -1;
}

// A stream the plug-in ends goes to the stream model with the plug-in's reason.
NPError destroyStream(NPP npp, NPStream* stream, NPReason reason) {
  FakeBrowser* browser = browserForInstance("NPN_DestroyStream", npp);
  if (!browser) return NPERR_INVALID_INSTANCE_ERROR;
  return browser->streams().destroyByPlugin(npp, stream, reason);
}

// --- Small browser services ---

void status(NPP npp, const char* message) { browserForInstance("NPN_Status", npp); }

// The thread check only notes misuse; the same fixed string is returned either way.
const char* userAgent(NPP npp) {
  browserFor("NPN_UserAgent");
  return "Mozilla/5.0 (X11; Linux x86_64) FakeBrowser/1.0";
}

// Nothing is freed; 0 bytes is always reported.
uint32_t memFlush(uint32_t size) {
  browserFor("NPN_MemFlush");
  return 0;
}

void reloadPlugins(NPBool reloadPages) { browserFor("NPN_ReloadPlugins"); }

// Uses browserFor rather than browserForInstance because getValue also answers variables that need
// no instance (npp may be NULL there).
NPError getValue(NPP npp, NPNVariable variable, void* value) {
  FakeBrowser* browser = browserFor("NPN_GetValue");
  return browser ? browser->getValue(npp, variable, value) : NPERR_GENERIC_ERROR;
}

// Setting a value needs a live instance, which FakeBrowser::setValue looks up again to record the
// call.
NPError setValue(NPP npp, NPPVariable variable, void* value) {
  FakeBrowser* browser = browserForInstance("NPN_SetValue", npp);
  return browser ? browser->setValue(npp, variable, value) : NPERR_INVALID_INSTANCE_ERROR;
}

// The drawing entries do nothing beyond the instance check.
void invalidateRect(NPP npp, NPRect* rect) { browserForInstance("NPN_InvalidateRect", npp); }
void invalidateRegion(NPP npp, NPRegion region) { browserForInstance("NPN_InvalidateRegion", npp); }
void forceRedraw(NPP npp) { browserForInstance("NPN_ForceRedraw", npp); }

// --- Identifiers ---

NPIdentifier getStringIdentifier(const NPUTF8* name) {
  // A NULL name gives a NULL id without interning anything.
  return browserFor("NPN_GetStringIdentifier") && name ? identifiers::forString(name) : NULL;
}

void getStringIdentifiers(const NPUTF8** names, int32_t count, NPIdentifier* ids) {
  if (!browserFor("NPN_GetStringIdentifiers")) return;
  // A NULL names or ids array, or a count of zero or less, does nothing; a NULL name in the list
  // yields a NULL id in its slot.
  for (int32_t i = 0; names && ids && i < count; ++i)
    ids[i] = names[i] ? identifiers::forString(names[i]) : NULL;
}

NPIdentifier getIntIdentifier(int32_t value) {
  return browserFor("NPN_GetIntIdentifier") ? identifiers::forInt(value) : NULL;
}

// Gives false without a browser, as it does for integer identifiers.
bool identifierIsString(NPIdentifier id) {
  return browserFor("NPN_IdentifierIsString") && identifiers::isString(id);
}

// The copy comes from the browser allocator, so the plug-in frees it with memfree: "echo" takes 5
// bytes with the terminator. A failed allocation gives NULL.
NPUTF8* utf8FromIdentifier(NPIdentifier id) {
  if (!browserFor("NPN_UTF8FromIdentifier") || !identifiers::isString(id)) return NULL;
  std::string name = identifiers::name(id);
  char* copy = static_cast<char*>(npn::memAlloc(static_cast<uint32_t>(name.size() + 1)));
  if (copy) memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

// Gives 0 without a browser.
int32_t intFromIdentifier(NPIdentifier id) {
  return browserFor("NPN_IntFromIdentifier") ? identifiers::intValue(id) : 0;
}

// --- Objects, as the plug-in reaches them ---

NPObject* tableCreateObject(NPP npp, NPClass* aClass) {
  // A dead or NULL instance yields NULL before the class's allocate hook is reached.
  return browserForInstance("NPN_CreateObject", npp) ? npn::createObject(npp, aClass) : NULL;
}

bool tableInvoke(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* args,
                 uint32_t count, NPVariant* result) {
  // The && short-circuits, so a refused instance never reaches the object model.
  return browserForInstance("NPN_Invoke", npp) &&
         npn::invoke(npp, object, name, args, count, result);
}

bool tableInvokeDefault(NPP npp, NPObject* object, const NPVariant* args, uint32_t count,
                        NPVariant* result) {
  return browserForInstance("NPN_InvokeDefault", npp) &&
         npn::invokeDefault(npp, object, args, count, result);
}

bool tableConstruct(NPP npp, NPObject* object, const NPVariant* args, uint32_t count,
                    NPVariant* result) {
  return browserForInstance("NPN_Construct", npp) &&
         npn::construct(npp, object, args, count, result);
}

bool tableEvaluate(NPP npp, NPObject* object, NPString* script, NPVariant* result) {
  // The result is made void before any check, so the caller finds a defined variant even when the
  // call fails.
  FakeBrowser* browser = browserForInstance("NPN_Evaluate", npp);
  if (result) NPVariantSetVoid(result);
  // The target object must still be alive in the browser's object registry.
  if (!browser || !script || !result || !browser->objects().isAlive(object)) return false;
  return browser->evaluate(npp, script, result);
}

bool tableGetProperty(NPP npp, NPObject* object, NPIdentifier name, NPVariant* result) {
  return browserForInstance("NPN_GetProperty", npp) && npn::getProperty(npp, object, name, result);
}

bool tableSetProperty(NPP npp, NPObject* object, NPIdentifier name, const NPVariant* value) {
  return browserForInstance("NPN_SetProperty", npp) && npn::setProperty(npp, object, name, value);
}

bool tableRemoveProperty(NPP npp, NPObject* object, NPIdentifier name) {
  return browserForInstance("NPN_RemoveProperty", npp) && npn::removeProperty(npp, object, name);
}

bool tableHasProperty(NPP npp, NPObject* object, NPIdentifier name) {
  return browserForInstance("NPN_HasProperty", npp) && npn::hasProperty(npp, object, name);
}

bool tableHasMethod(NPP npp, NPObject* object, NPIdentifier name) {
  return browserForInstance("NPN_HasMethod", npp) && npn::hasMethod(npp, object, name);
}

bool tableEnumerate(NPP npp, NPObject* object, NPIdentifier** names, uint32_t* count) {
  return browserForInstance("NPN_Enumerate", npp) && npn::enumerate(npp, object, names, count);
}

// The object argument is not used; the exception is recorded only by its message, and a NULL
// message is noted instead.
void setException(NPObject* object, const NPUTF8* message) {
  FakeBrowser* browser = browserFor("NPN_SetException");
  if (!browser) return;
  if (!message) {
    browser->notice("NPN_SetException with a NULL message");
    return;
  }
  browser->recordException(message);
}

void pushPopupsEnabledState(NPP npp, NPBool enabled) {
  browserForInstance("NPN_PushPopupsEnabledState", npp);
}
void popPopupsEnabledState(NPP npp) { browserForInstance("NPN_PopPopupsEnabledState", npp); }

// The one entry for any thread: no thread check, and safe against the
// browser going away meanwhile.
void pluginThreadAsyncCall(NPP npp, NPN_AsyncCallbackFn function, void* data) {
  FakeBrowser::postAsyncCall(npp, function, data);
}

// The URL value entries are not offered: noted for misuse, then refused.
NPError getValueForUrl(NPP npp, NPNURLVariable variable, const char* url, char** value,
                       uint32_t* len) {
  browserForInstance("NPN_GetValueForURL", npp);
  return NPERR_GENERIC_ERROR;
}

NPError setValueForUrl(NPP npp, NPNURLVariable variable, const char* url, const char* value,
                       uint32_t len) {
  browserForInstance("NPN_SetValueForURL", npp);
  return NPERR_GENERIC_ERROR;
}

NPError getAuthenticationInfo(NPP npp, const char* protocol, const char* host, int32_t port,
                              const char* scheme, const char* realm, char** username,
                              uint32_t* ulen, char** password, uint32_t* plen) {
  browserForInstance("NPN_GetAuthenticationInfo", npp);
  return NPERR_GENERIC_ERROR;
}

// A NULL callback gives 0, the same id the browser returns when scheduling fails.
uint32_t scheduleTimer(NPP npp, uint32_t interval, NPBool repeat, NPN_TimerCallbackFn function) {
  FakeBrowser* browser = browserForInstance("NPN_ScheduleTimer", npp);
  return browser && function ? browser->scheduleTimer(npp, interval, repeat != 0, function) : 0;
}

// Ids that are unknown or already finished are ignored by the browser.
void unscheduleTimer(NPP npp, uint32_t id) {
  FakeBrowser* browser = browserForInstance("NPN_UnscheduleTimer", npp);
  if (browser) browser->unscheduleTimer(npp, id);
}

NPError popUpContextMenu(NPP npp, NPMenu* menu) {
  browserForInstance("NPN_PopUpContextMenu", npp);
  return NPERR_GENERIC_ERROR;
}

NPBool convertPoint(NPP npp, double sourceX, double sourceY, NPCoordinateSpace sourceSpace,
                    double* destX, double* destY, NPCoordinateSpace destSpace) {
  browserForInstance("NPN_ConvertPoint", npp);
  return false;
}

// Event, focus and redirect entries only check the instance and report nothing handled.
NPBool handleEvent(NPP npp, void* event, NPBool handled) {
  browserForInstance("NPN_HandleEvent", npp);
  return false;
}

NPBool unfocusInstance(NPP npp, NPFocusDirection direction) {
  browserForInstance("NPN_UnfocusInstance", npp);
  return false;
}

void urlRedirectResponse(NPP npp, void* notifyData, NPBool allow) {
  browserForInstance("NPN_URLRedirectResponse", npp);
}

// Asynchronous surfaces are not offered.
NPError initAsyncSurface(NPP npp, NPSize* size, NPImageFormat format, void* initData,
                         NPAsyncSurface* surface) {
  browserForInstance("NPN_InitAsyncSurface", npp);
  return NPERR_GENERIC_ERROR;
}

NPError finalizeAsyncSurface(NPP npp, NPAsyncSurface* surface) {
  browserForInstance("NPN_FinalizeAsyncSurface", npp);
  return NPERR_GENERIC_ERROR;
}

void setCurrentAsyncSurface(NPP npp, NPAsyncSurface* surface, NPRect* changed) {
  browserForInstance("NPN_SetCurrentAsyncSurface", npp);
}

// Takes no instance, so only the thread is checked.
void* getJavaEnv() {
  browserFor("NPN_GetJavaEnv");
  return NULL;
}

void* getJavaPeer(NPP npp) {
  browserForInstance("NPN_GetJavaPeer", npp);
  return NULL;
}

// The memory and reference entries name no instance, so they go straight to npn without an
// instance check and keep working after an instance is destroyed.
void tableMemFree(void* block) { npn::memFree(block); }
void* tableMemAlloc(uint32_t size) { return npn::memAlloc(size); }
NPObject* tableRetain(NPObject* object) { return npn::retainObject(object); }
void tableRelease(NPObject* object) { npn::releaseObject(object); }
void tableReleaseVariant(NPVariant* variant) { npn::releaseVariantValue(variant); }

}  // namespace

// Zeroing first leaves any entry not assigned below NULL. TableIsCompleteForThisVersion fails on
// such a NULL slot, so a field added to NPNetscapeFuncs must be assigned here.
void fillBrowserTable(NPNetscapeFuncs* t) {
  memset(t, 0, sizeof(*t));
  t->size = sizeof(*t);
  t->version = NP_VERSION;
  t->geturl = getUrl;
  t->posturl = postUrl;
  t->requestread = requestRead;
  t->newstream = newStream;
  t->write = writeStream;
  t->destroystream = destroyStream;
  t->status = status;
  t->uagent = userAgent;
  t->memalloc = tableMemAlloc;
  t->memfree = tableMemFree;
  t->memflush = memFlush;
  t->reloadplugins = reloadPlugins;
  t->getJavaEnv = getJavaEnv;
  t->getJavaPeer = getJavaPeer;
  t->geturlnotify = getUrlNotify;
  t->posturlnotify = postUrlNotify;
  t->getvalue = getValue;
  t->setvalue = setValue;
  t->invalidaterect = invalidateRect;
  t->invalidateregion = invalidateRegion;
  t->forceredraw = forceRedraw;
  t->getstringidentifier = getStringIdentifier;
  t->getstringidentifiers = getStringIdentifiers;
  t->getintidentifier = getIntIdentifier;
  t->identifierisstring = identifierIsString;
  t->utf8fromidentifier = utf8FromIdentifier;
  t->intfromidentifier = intFromIdentifier;
  t->createobject = tableCreateObject;
  t->retainobject = tableRetain;
  t->releaseobject = tableRelease;
  t->invoke = tableInvoke;
  t->invokeDefault = tableInvokeDefault;
  t->evaluate = tableEvaluate;
  t->getproperty = tableGetProperty;
  t->setproperty = tableSetProperty;
  t->removeproperty = tableRemoveProperty;
  t->hasproperty = tableHasProperty;
  t->hasmethod = tableHasMethod;
  t->releasevariantvalue = tableReleaseVariant;
  t->setexception = setException;
  t->pushpopupsenabledstate = pushPopupsEnabledState;
  t->poppopupsenabledstate = popPopupsEnabledState;
  t->enumerate = tableEnumerate;
  // The only entry installed with no thread check.
  t->pluginthreadasynccall = pluginThreadAsyncCall;
  t->construct = tableConstruct;
  t->getvalueforurl = getValueForUrl;
  t->setvalueforurl = setValueForUrl;
  t->getauthenticationinfo = getAuthenticationInfo;
  t->scheduletimer = scheduleTimer;
  t->unscheduletimer = unscheduleTimer;
  t->popupcontextmenu = popUpContextMenu;
  t->convertpoint = convertPoint;
  t->handleevent = handleEvent;
  t->unfocusinstance = unfocusInstance;
  t->urlredirectresponse = urlRedirectResponse;
  t->initasyncsurface = initAsyncSurface;
  t->finalizeasyncsurface = finalizeAsyncSurface;
  t->setcurrentasyncsurface = setCurrentAsyncSurface;
}

}  // namespace fakebrowser
