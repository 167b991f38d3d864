#ifndef TESTS_SUPPORT_FAKEBROWSER_PLUGIN_LIBRARY_H_
#define TESTS_SUPPORT_FAKEBROWSER_PLUGIN_LIBRARY_H_

// A plug-in library opened with dlopen and its exported Linux entry points,
// looked up by their plain names as browsers do.

#include <string>

#include "NpapiCore/npapi/declarations.h"

// A plug-in table entry, or NULL when the plug-in left it empty or the table
// it was given does not reach it.
#define FAKEBROWSER_PLUGIN_ENTRY(table, member) \
  (NP_TABLE_COVERS(&(table), member) ? (table).member : NULL)

namespace fakebrowser {

class PluginLibrary {
 public:
  PluginLibrary();
  ~PluginLibrary();

  // Opens the library; false (with error()) when it cannot be opened or
  // lacks NP_Initialize or NP_Shutdown.
  bool open(const std::string& path);
  void close();
  bool isOpen() const { return handle_ != NULL; }
  void* symbol(const char* name) const;
  const std::string& error() const { return error_; }

  NP_GetMIMEDescriptionFn getMIMEDescription;  // optional
  NP_GetValueFn getValue;                      // optional
  NP_InitializeFn initialize;
  NP_ShutdownFn shutdown;

 private:
  PluginLibrary(const PluginLibrary&);
  void operator=(const PluginLibrary&);

  void* handle_;
  std::string error_;
};

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_PLUGIN_LIBRARY_H_
