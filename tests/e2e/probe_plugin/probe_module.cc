// Entry points and instance callbacks of the probe plug-in.

#include <string.h>

#include <string>

#include "NpapiCore/npapi/x11_callbacks.h"
#include "tests/e2e/probe_plugin/probe.h"

namespace probe {

// Declared in probe.h because the scriptable object's code calls through it too. Set by
// NP_Initialize and cleared by NP_Shutdown.
NPNetscapeFuncs* browser = nullptr;

namespace {

// Unlike the minimal plug-in, this one also registers the extension zvkprobe in the middle field.
const char kMimeDescription[] = "application/x-zvk-probe:zvkprobe:Interface probe for tests";
const char kName[] = "zvk interface probe";
const char kDescription[] = "Checks the plug-in interface in a real browser (tests only).";

// A null npp, as NP_GetValue passes, gives no instance. So does a destroyed one, because
// destroyInstance clears pdata.
Instance* instanceOf(NPP npp) { return npp ? static_cast<Instance*>(npp->pdata) : nullptr; }

std::string describeWindow(const NPWindow* window) {
  char text[512];
  // Pointers appear only as set or null, never as addresses. The X11 callback struct's fields are
  // appended only when ws_info is present.
  snprintf(text, sizeof text,
           "window=%s x=%d y=%d width=%u height=%u clip=%u,%u,%u,%u type=%d ws_info=%s",
           window->window ? "set" : "null", window->x, window->y, window->width, window->height,
           window->clipRect.left, window->clipRect.top, window->clipRect.right,
           window->clipRect.bottom, static_cast<int>(window->type),
           window->ws_info ? "set" : "null");
  std::string description = text;
  const NPSetWindowCallbackStruct* info =
      static_cast<const NPSetWindowCallbackStruct*>(window->ws_info);
  if (info) {
    snprintf(text, sizeof text, " tag=%d display=%s visual=%s depth=%u", info->type,
             info->display ? "set" : "null", info->visual ? "set" : "null", info->depth);
    description += text;
  }
  return description;
}

NPError newInstance(NPMIMEType type, NPP npp, uint16_t mode, int16_t argc, char** argn, char** argv,
                    NPSavedData*) {
  // The Instance lives in pdata from here until destroyInstance deletes it. Every other callback
  // finds it through instanceOf.
  Instance* instance = new Instance;
  instance->npp = npp;
  npp->pdata = instance;
  // Windowless: the pointer value itself is the flag, NULL meaning "no window".
  instance->windowlessResult = browser->setvalue(npp, NPPVpluginWindowBool, nullptr);
  // windowless is printed as the NPError number that setvalue returned, where 0 means the browser
  // accepted it.
  log("NPP_New type=%s mode=%u argc=%d windowless=%d", type, mode, argc,
      instance->windowlessResult);
  // Each parameter of the embedding element gets its own log line. A missing value prints as
  // (null).
  for (int16_t i = 0; i < argc; ++i) log("  param %s=%s", argn[i], argv[i] ? argv[i] : "(null)");
  return NPERR_NO_ERROR;
}

NPError destroyInstance(NPP npp, NPSavedData**) {
  Instance* instance = instanceOf(npp);
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  log("NPP_Destroy after %d NPP_SetWindow and %d events", instance->setWindowCount,
      instance->eventCount);
  // Releases the reference getValue kept when it first created the scriptable object.
  if (instance->scriptable) browser->releaseobject(instance->scriptable);
  delete instance;
  // Cleared so that later callbacks on this npp find no instance and return early.
  npp->pdata = nullptr;
  return NPERR_NO_ERROR;
}

NPError setWindow(NPP npp, NPWindow* window) {
  Instance* instance = instanceOf(npp);
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  ++instance->setWindowCount;
  // A null window is recorded as the text null, so the page can tell it from a described window.
  instance->lastSetWindow = window ? describeWindow(window) : "null";
  log("NPP_SetWindow #%d %s", instance->setWindowCount, instance->lastSetWindow.c_str());
  return NPERR_NO_ERROR;
}

NPError newStream(NPP npp, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype) {
  log("NPP_NewStream url=%s type=%s end=%u seekable=%d", stream->url, type, stream->end, seekable);
  // Each stream gets its own byte counter, which destroyStream frees. NP_NORMAL takes the data
  // through writeReady and write.
  stream->pdata = new size_t(0);
  *stype = NP_NORMAL;
  return NPERR_NO_ERROR;
}

// Offers room for up to 65536 bytes per write call.
int32_t writeReady(NPP, NPStream*) { return 64 * 1024; }

int32_t write(NPP, NPStream* stream, int32_t, int32_t length, void*) {
  *static_cast<size_t*>(stream->pdata) += length;
  return length;
}

// One line per stream: "stream <url> bytes=N end=N reason=R status=<line>".
NPError destroyStream(NPP npp, NPStream* stream, NPReason reason) {
  size_t* bytes = static_cast<size_t*>(stream->pdata);
  std::string status = stream->headers ? stream->headers : "";
  // Only the status line is kept. When there is no newline, find returns npos and substr keeps the
  // whole text. For "HTTP/1.1 200 OK\nServer: x" the result is "HTTP/1.1 200 OK"; with no headers
  // it is empty.
  status = status.substr(0, status.find('\n'));
  char line[1024];
  snprintf(line, sizeof line, "stream %s bytes=%zu end=%u reason=%d status=%s\n", stream->url,
           bytes ? *bytes : 0, stream->end, reason, status.c_str());
  log("NPP_DestroyStream %s", line);
  // The line is always logged, but fetchLog grows only while the instance lives.
  if (Instance* instance = instanceOf(npp)) instance->fetchLog += line;
  delete bytes;
  stream->pdata = nullptr;
  return NPERR_NO_ERROR;
}

// Called when a request made through geturlnotify ends. reason is the browser's outcome code.
void urlNotify(NPP npp, const char* url, NPReason reason, void*) {
  char line[1024];
  snprintf(line, sizeof line, "notify %s reason=%d\n", url, reason);
  log("NPP_URLNotify %s", line);
  if (Instance* instance = instanceOf(npp)) instance->fetchLog += line;
}

int16_t handleEvent(NPP npp, void*) {
  // Events are only counted. Returning 0 reports them as not handled.
  if (Instance* instance = instanceOf(npp)) ++instance->eventCount;
  return 0;
}

NPError getValue(NPP npp, NPPVariable variable, void* value) {
  Instance* instance = instanceOf(npp);
  switch (variable) {
    case NPPVpluginNameString: *static_cast<const char**>(value) = kName; return NPERR_NO_ERROR;
    case NPPVpluginDescriptionString:
      *static_cast<const char**>(value) = kDescription;
      return NPERR_NO_ERROR;
    case NPPVpluginNeedsXEmbed: *static_cast<NPBool*>(value) = false; return NPERR_NO_ERROR;
    case NPPVpluginScriptableNPObject:
      // Through NP_GetValue there is no instance, so the scriptable object is available only per
      // instance.
      if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
      // Created once and kept by the instance. Each request returns a new reference that the
      // caller owns.
      if (!instance->scriptable)
        instance->scriptable = browser->createobject(npp, scriptableClass());
      *static_cast<NPObject**>(value) = browser->retainobject(instance->scriptable);
      return NPERR_NO_ERROR;
    default: return NPERR_GENERIC_ERROR;
  }
}

// Every entry we call must be inside the browser's table.
bool browserTableUsable(const NPNetscapeFuncs* table) {
  // The major version must match, the table must reach at least pluginthreadasynccall, and each
  // listed entry must be filled in.
  return table && (table->version >> 8) == NP_VERSION_MAJOR &&
         NP_TABLE_COVERS(table, pluginthreadasynccall) && table->setexception && table->getvalue &&
         table->setvalue && table->createobject && table->geturlnotify;
}

}  // namespace
}  // namespace probe

using namespace probe;

extern "C" {

ZVK_NP_EXPORT const char* NP_GetMIMEDescription(void) { return kMimeDescription; }

ZVK_NP_EXPORT NPError NP_GetValue(void*, NPPVariable variable, void* value) {
  return getValue(nullptr, variable, value);
}

ZVK_NP_EXPORT NPError NP_Initialize(NPNetscapeFuncs* browserFuncs, NPPluginFuncs* pluginFuncs) {
  // Logged before any check, so rejected tables still leave a trace. A null table prints as 0.
  log("NP_Initialize browser table version=%u size=%u, plug-in table size=%u",
      browserFuncs ? browserFuncs->version : 0, browserFuncs ? browserFuncs->size : 0,
      pluginFuncs ? pluginFuncs->size : 0);
  if (!browserTableUsable(browserFuncs)) return NPERR_INCOMPATIBLE_VERSION_ERROR;
  if (!pluginFuncs || !NP_TABLE_COVERS(pluginFuncs, getvalue)) return NPERR_INVALID_FUNCTABLE_ERROR;
  browser = browserFuncs;
  pluginFuncs->newp = newInstance;
  pluginFuncs->destroy = destroyInstance;
  pluginFuncs->setwindow = setWindow;
  pluginFuncs->newstream = newStream;
  pluginFuncs->destroystream = destroyStream;
  // asfile and print stay null because streams are NP_NORMAL and printing is not handled.
  pluginFuncs->asfile = nullptr;
  pluginFuncs->writeready = writeReady;
  pluginFuncs->write = write;
  pluginFuncs->print = nullptr;
  pluginFuncs->event = handleEvent;
  pluginFuncs->urlnotify = urlNotify;
  pluginFuncs->getvalue = getValue;
  // setvalue is written only when the browser's plug-in table is long enough to hold it.
  if (NP_TABLE_COVERS(pluginFuncs, setvalue)) pluginFuncs->setvalue = nullptr;
  return NPERR_NO_ERROR;
}

ZVK_NP_EXPORT NPError NP_Shutdown(void) {
  // Logged so the page's run can see when shutdown comes relative to library unload.
  log("NP_Shutdown");
  browser = nullptr;
  return NPERR_NO_ERROR;
}

}  // extern "C"
