// A stand-in plug-in library for testing the fake browser's loader and
// browser table. It records every entry-point and plug-in call as one line of
// text (read with zvk_stub_log) and offers a small scriptable object that
// reaches back into the browser: echo, fail (raises an exception), fetch,
// cancel and read (streams), received (the bytes delivered so far), and an
// "answer" property.
//
// Element parameters steer it: "stype" (stream type chosen in
// NPP_NewStream), "writeready" (its NPP_WriteReady answer), "take" (most bytes
// taken per NPP_Write), "failwrite" (NPP_Write returns -1), "windowless"
// (asks for windowless mode in NPP_New), "postonnew" and "postondestroy"
// (queue an asynchronous call, logged when it runs, from NPP_New or
// NPP_Destroy). "call" (name) calls the page's window[name]().

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NpapiCore/npapi/declarations.h"

namespace {

// Implements an NPAPI plug-in whose entry points each append a line to an in-memory log, so tests
// can assert the order of calls a browser makes. NP_Initialize copies the browser's function table
// into g_browser and fills the plug-in table; NPP_New builds a StubInstance from element
// parameters and hangs it on npp->pdata. Stream callbacks follow those settings and collect bytes,
// while the scriptable object, created lazily in NPP_GetValue, calls back through g_browser. Tests
// read and clear the log through the two exported functions.
NPNetscapeFuncs g_browser;
std::vector<std::string> g_log;
// Holds the joined log so the pointer zvk_stub_log returns stays valid until its next call.
std::string g_logText;

void log(const std::string& line) { g_log.push_back(line); }

std::string text(int value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Per-instance settings from NPP_New, owned through npp->pdata and deleted in NPP_Destroy.
struct StubInstance {
  NPP npp;
  int stype;
  int writeReady;
  int take;
  bool failWrite;
  bool postOnDestroy;
  NPObject* scriptable;
  // The most recent stream from NPP_NewStream; cancel and read act on it, and it is reset to NULL
  // when that stream is destroyed.
  NPStream* lastStream;
  std::string received;
};

// NULL for a null npp, and also before NPP_New sets pdata or after NPP_Destroy clears it.
StubInstance* instanceOf(NPP npp) { return npp ? static_cast<StubInstance*>(npp->pdata) : NULL; }

// --- The scriptable object ---

struct StubObject : NPObject {
  // Kept so script calls can find the instance; the object may outlive it, and then instanceOf
  // gives NULL.
  NPP npp;
};

std::string nameOf(NPIdentifier id) {
  // Integer identifiers read as "#" and their number, e.g. "#3"; a string name is copied and the
  // browser's buffer freed, as its caller must.
  if (!g_browser.identifierisstring(id)) return "#" + text(g_browser.intfromidentifier(id));
  NPUTF8* name = g_browser.utf8fromidentifier(id);
  std::string copy = name ? name : "";
  g_browser.memfree(name);
  return copy;
}

void setString(NPVariant* result, const std::string& value) {
  // Allocated with the browser's allocator, NUL included, so the browser can free it with the
  // variant; the NPString length excludes the NUL, e.g. 6 bytes allocated for a length of 5.
  char* chars = static_cast<char*>(g_browser.memalloc(static_cast<uint32_t>(value.size() + 1)));
  memcpy(chars, value.c_str(), value.size() + 1);
  NPVariantSetString(result, chars, static_cast<uint32_t>(value.size()));
}

// A copy the browser owns: strings in its memory, objects with a reference.
void copyOut(const NPVariant& in, NPVariant* out) {
  if (NPVariantIsString(in)) {
    const NPString& s = NPVariantToString(in);
    setString(out, std::string(s.UTF8Characters, s.UTF8Length));
  } else {
    *out = in;
    // The copy holds its own reference to the object, as a returned variant must.
    if (NPVariantIsObject(in)) g_browser.retainobject(NPVariantToObject(in));
  }
}

std::string argText(const NPVariant* args, uint32_t count, uint32_t index) {
  // Missing or non-string arguments read as an empty string.
  if (index >= count || !NPVariantIsString(args[index])) return std::string();
  const NPString& s = NPVariantToString(args[index]);
  return std::string(s.UTF8Characters, s.UTF8Length);
}

int argInt(const NPVariant* args, uint32_t count, uint32_t index) {
  if (index >= count) return 0;
  if (NPVariantIsInt32(args[index])) return NPVariantToInt32(args[index]);
  // Doubles are truncated, e.g. 2.9 gives 2; any other kind gives 0.
  if (NPVariantIsDouble(args[index])) return static_cast<int>(NPVariantToDouble(args[index]));
  return 0;
}

const char* const kMethods[] = {"echo", "fail", "fetch", "cancel", "read", "received", "call"};

void logAsyncCall(void* what) { log(std::string("async ") + static_cast<const char*>(what)); }

NPObject* allocateStub(NPP npp, NPClass*) {
  StubObject* object = new StubObject;
  object->npp = npp;
  return object;
}

void deallocateStub(NPObject* object) {
  log("deallocate");
  delete static_cast<StubObject*>(object);
}

void invalidateStub(NPObject*) { log("invalidate"); }

bool hasMethodStub(NPObject*, NPIdentifier name) {
  std::string n = nameOf(name);
  for (size_t i = 0; i < sizeof(kMethods) / sizeof(kMethods[0]); ++i)
    if (n == kMethods[i]) return true;
  return false;
}

bool invokeStub(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count,
                NPVariant* result) {
  StubObject* self = static_cast<StubObject*>(object);
  StubInstance* instance = instanceOf(self->npp);
  std::string method = nameOf(name);
  if (method == "echo") {
    if (count > 0) copyOut(args[0], result);
    return true;
  }
  if (method == "fail") {
    g_browser.setexception(object, "stub failure");
    return false;
  }
  // echo and fail work without an instance; every other method needs one and fails once it is
  // gone.
  if (!instance) return false;
  if (method == "fetch") {
    // The instance is passed as notify data, and the returned NPError goes back to script.
    NPError e = g_browser.geturlnotify(self->npp, argText(args, count, 0).c_str(), NULL, instance);
    NPVariantSetInt32(result, e);
    return true;
  }
  if (method == "cancel") {
    NPError e = g_browser.destroystream(self->npp, instance->lastStream, NPRES_USER_BREAK);
    NPVariantSetInt32(result, e);
    return true;
  }
  if (method == "read") {
    // The offset may be negative; the length is cast to unsigned, and the range has no next entry.
    NPByteRange range = {argInt(args, count, 0), static_cast<uint32_t>(argInt(args, count, 1)),
                         NULL};
    NPVariantSetInt32(result, g_browser.requestread(instance->lastStream, &range));
    return true;
  }
  if (method == "call") {
    NPObject* window = NULL;
    // The window object comes back with a reference, released after the call.
    if (g_browser.getvalue(self->npp, NPNVWindowNPObject, &window) != NPERR_NO_ERROR) return false;
    NPIdentifier target = g_browser.getstringidentifier(argText(args, count, 0).c_str());
    // No arguments are passed; the page function's return value goes straight into this method's
    // result.
    bool ok = g_browser.invoke(self->npp, window, target, NULL, 0, result);
    g_browser.releaseobject(window);
    log(std::string("call returned ") + (ok ? "true" : "false"));
    return ok;
  }
  if (method == "received") {
    setString(result, instance->received);
    return true;
  }
  return false;
}

bool hasPropertyStub(NPObject*, NPIdentifier name) { return nameOf(name) == "answer"; }

bool getPropertyStub(NPObject*, NPIdentifier name, NPVariant* result) {
  if (nameOf(name) != "answer") return false;
  NPVariantSetInt32(result, 42);
  return true;
}

bool enumerateStub(NPObject*, NPIdentifier** names, uint32_t* count) {
  const char* all[] = {"echo", "fail", "answer"};
  *count = 3;
  *names = static_cast<NPIdentifier*>(g_browser.memalloc(3 * sizeof(NPIdentifier)));
  for (int i = 0; i < 3; ++i) (*names)[i] = g_browser.getstringidentifier(all[i]);
  return true;
}

// The NULL slots are invokeDefault, setProperty, removeProperty and construct, in NPClass field
// order.
NPClass g_stubClass = {NP_CLASS_STRUCT_VERSION,
                       allocateStub,
                       deallocateStub,
                       invalidateStub,
                       hasMethodStub,
                       invokeStub,
                       NULL,
                       hasPropertyStub,
                       getPropertyStub,
                       NULL,
                       NULL,
                       enumerateStub,
                       NULL};

// --- Plug-in entries ---

NPError stubNew(NPMIMEType type, NPP npp, uint16_t mode, int16_t argc, char** argn, char** argv,
                NPSavedData*) {
  // Value-initialised, so the flags start false and scriptable and lastStream start NULL.
  StubInstance* instance = new StubInstance();
  instance->npp = npp;
  instance->stype = NP_NORMAL;
  // NP_MAXREADY for both sets no practical limit on how much a write carries or how much is taken.
  instance->writeReady = NP_MAXREADY;
  instance->take = NP_MAXREADY;
  std::string line = std::string("NPP_New ") + type + " mode=" + text(mode);
  for (int i = 0; i < argc; ++i) {
    std::string name = argn[i];
    // Every parameter is logged, a missing value as "(null)", but only those with values change
    // settings.
    line += " " + name + "=" + (argv[i] ? argv[i] : "(null)");
    if (!argv[i]) continue;
    if (name == "stype") instance->stype = atoi(argv[i]);
    if (name == "writeready") instance->writeReady = atoi(argv[i]);
    if (name == "take") instance->take = atoi(argv[i]);
    if (name == "failwrite") instance->failWrite = true;
    if (name == "windowless") g_browser.setvalue(npp, NPPVpluginWindowBool, NULL);
    if (name == "postondestroy") instance->postOnDestroy = true;
    if (name == "postonnew")
      g_browser.pluginthreadasynccall(npp, logAsyncCall, const_cast<char*>("from NPP_New"));
  }
  log(line);
  // Set last, so browser calls made in the loop above still find no instance.
  npp->pdata = instance;
  return NPERR_NO_ERROR;
}

NPError stubDestroy(NPP npp, NPSavedData**) {
  log("NPP_Destroy");
  StubInstance* instance = instanceOf(npp);
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  // Queued before the instance is freed; its data is a string literal, not the instance.
  if (instance->postOnDestroy)
    g_browser.pluginthreadasynccall(npp, logAsyncCall, const_cast<char*>("from NPP_Destroy"));
  // Drops the reference kept since NPP_GetValue created the object.
  if (instance->scriptable) g_browser.releaseobject(instance->scriptable);
  delete instance;
  npp->pdata = NULL;
  return NPERR_NO_ERROR;
}

NPError stubSetWindow(NPP, NPWindow* window) {
  if (!window) {
    log("NPP_SetWindow null");
    return NPERR_NO_ERROR;
  }
  log("NPP_SetWindow " + text(window->width) + "x" + text(window->height) +
      " type=" + text(window->type) + (window->ws_info ? " ws_info" : ""));
  return NPERR_NO_ERROR;
}

NPError stubNewStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool seekable,
                      uint16_t* stype) {
  StubInstance* instance = instanceOf(npp);
  log(std::string("NPP_NewStream ") + type + " " + stream->url + " end=" + text(stream->end) +
      " seekable=" + text(seekable) + (stream->headers ? " headers" : ""));
  instance->lastStream = stream;
  *stype = static_cast<uint16_t>(instance->stype);
  return NPERR_NO_ERROR;
}

NPError stubDestroyStream(NPP npp, NPStream* stream, NPReason reason) {
  log(std::string("NPP_DestroyStream ") + stream->url + " reason=" + text(reason));
  StubInstance* instance = instanceOf(npp);
  // Only clears lastStream if it is this stream, so ending an older stream leaves a newer one
  // reachable.
  if (instance && instance->lastStream == stream) instance->lastStream = NULL;
  return NPERR_NO_ERROR;
}

int32_t stubWriteReady(NPP npp, NPStream*) { return instanceOf(npp)->writeReady; }

int32_t stubWrite(NPP npp, NPStream*, int32_t offset, int32_t len, void* buffer) {
  StubInstance* instance = instanceOf(npp);
  if (instance->failWrite) return -1;
  // Takes the smaller of len and the take limit: offered 10 with take=4, it takes 4 and appends
  // only those bytes.
  int32_t taken = len < instance->take ? len : instance->take;
  log("NPP_Write " + text(offset) + "+" + text(len) + " took " + text(taken));
  instance->received.append(static_cast<const char*>(buffer), taken);
  return taken;
}

void stubStreamAsFile(NPP, NPStream* stream, const char* fname) {
  std::ifstream in(fname, std::ios::binary);
  // Reads the whole cached file so its contents appear in the log line.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  log(std::string("NPP_StreamAsFile ") + stream->url + " " + content);
}

void stubURLNotify(NPP, const char* url, NPReason reason, void*) {
  log(std::string("NPP_URLNotify ") + url + " reason=" + text(reason));
}

NPError stubGetValue(NPP npp, NPPVariable variable, void* value) {
  StubInstance* instance = instanceOf(npp);
  // Only the scriptable object is offered; any other variable, or no instance, is an error.
  if (variable != NPPVpluginScriptableNPObject || !instance) return NPERR_GENERIC_ERROR;
  log("NPP_GetValue scriptable");
  // Created once per instance; each query hands out an extra reference for the caller to release.
  if (!instance->scriptable) instance->scriptable = g_browser.createobject(npp, &g_stubClass);
  *static_cast<NPObject**>(value) = g_browser.retainobject(instance->scriptable);
  return NPERR_NO_ERROR;
}

}  // namespace

extern "C" {

ZVK_NP_EXPORT const char* NP_GetMIMEDescription(void) {
  log("NP_GetMIMEDescription");
  // Two MIME types separated by ';', each as type:extensions:description; the first has no
  // extensions.
  return "application/x-zvk-stub::Stub test plug-in;application/x-zvk-stub-other:stb:Other";
}

ZVK_NP_EXPORT NPError NP_GetValue(void*, NPPVariable variable, void* value) {
  log("NP_GetValue " + text(variable));
  if (variable == NPPVpluginNameString) {
    *static_cast<const char**>(value) = "Stub Plugin";
    return NPERR_NO_ERROR;
  }
  if (variable == NPPVpluginDescriptionString) {
    *static_cast<const char**>(value) = "Records the calls it gets";
    return NPERR_NO_ERROR;
  }
  return NPERR_INVALID_PARAM;
}

ZVK_NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browser, NPPluginFuncs* plugin) {
  log("NP_Initialize browser=" + text(browser->size) + "/" + text(browser->version) +
      " plugin=" + text(plugin->size) + "/" + text(plugin->version));
  memset(&g_browser, 0, sizeof(g_browser));
  // Copies no more than the browser's table holds; entries past its size stay zero.
  size_t size = browser->size < sizeof(g_browser) ? browser->size : sizeof(g_browser);
  memcpy(&g_browser, browser, size);
  plugin->newp = stubNew;
  plugin->destroy = stubDestroy;
  plugin->setwindow = stubSetWindow;
  plugin->newstream = stubNewStream;
  plugin->destroystream = stubDestroyStream;
  plugin->asfile = stubStreamAsFile;
  plugin->writeready = stubWriteReady;
  plugin->write = stubWrite;
  plugin->urlnotify = stubURLNotify;
  plugin->getvalue = stubGetValue;
  return NPERR_NO_ERROR;
}

ZVK_NP_EXPORT NPError NP_Shutdown(void) {
  log("NP_Shutdown");
  return NPERR_NO_ERROR;
}

// The recorded calls, one per line, and a way to start afresh.
ZVK_NP_EXPORT const char* zvk_stub_log(void) {
  // Rebuilt from g_log on each call, every entry ending in a newline.
  g_logText.clear();
  for (size_t i = 0; i < g_log.size(); ++i) g_logText += g_log[i] + "\n";
  return g_logText.c_str();
}

ZVK_NP_EXPORT void zvk_stub_clear_log(void) { g_log.clear(); }

}  // extern "C"
