#ifndef TESTS_E2E_PROBE_PLUGIN_PROBE_H_
#define TESTS_E2E_PROBE_PLUGIN_PROBE_H_

// A raw plug-in on nothing but our interface declarations, with its own MIME
// type, that lets test pages check the declarations and the browser tool in
// the real browser: value passing both ways, exceptions, window access,
// streams through the domain mapping, and what the browser does around
// windows and unloading (printed on standard error with the monotonic clock).

#include <string>

#include "NpapiCore/npapi/declarations.h"

namespace probe {

extern NPNetscapeFuncs* browser;

// Per instance: pdata of its NPP.
struct Instance {
  NPP npp = nullptr;
  NPObject* scriptable = nullptr;  // created on the first request, one reference ours
  NPError windowlessResult = NPERR_GENERIC_ERROR;
  int setWindowCount = 0;
  std::string lastSetWindow;
  int eventCount = 0;
  std::string fetchLog;  // one line per finished stream or notification
};

NPClass* scriptableClass();

// "[<CLOCK_MONOTONIC ms>] probe: <text>" on standard error, one write.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A string result in browser-allocated storage, as results must be.
void setStringResult(NPVariant* result, const std::string& text);
std::string toStdString(const NPString& text);

}  // namespace probe

#endif  // TESTS_E2E_PROBE_PLUGIN_PROBE_H_
