// Sanitizer builds only. QtWebKit opens plug-in libraries with RTLD_DEEPBIND,
// which the address sanitizer's runtime refuses (it aborts the process).
// This dlopen, exported by the executable and so found before the C
// library's, drops that flag and passes the call on. Plain builds keep the
// engine's flags, so plug-ins are tested as the browser really loads them.

#include <dlfcn.h>

extern "C" void* dlopen(const char* file, int mode) {
  typedef void* (*DlopenFunction)(const char*, int);
  static const DlopenFunction next = reinterpret_cast<DlopenFunction>(dlsym(RTLD_NEXT, "dlopen"));
  return next(file, mode & ~RTLD_DEEPBIND);
}
