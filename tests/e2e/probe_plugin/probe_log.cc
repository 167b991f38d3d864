#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "tests/e2e/probe_plugin/probe.h"

namespace probe {

void log(const char* format, ...) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[1024];
  int used = snprintf(line, sizeof line, "[%.3f] probe: ", now.tv_sec * 1000.0 + now.tv_nsec / 1e6);
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line + used, sizeof line - used - 1, format, arguments);
  va_end(arguments);
  strcat(line, "\n");
  fputs(line, stderr);
  fflush(stderr);
}

// Load and unload of the library itself: the browser loads it once to read
// its MIME types, again for the first instance, and unloads it some time
// after the last instance is gone.
__attribute__((constructor)) static void onLoad() { log("library loaded"); }
__attribute__((destructor)) static void onUnload() { log("library unloaded"); }

}  // namespace probe
