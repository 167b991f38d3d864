/*
 * Picks the services in force: a test's replacement, stored atomically, wins; otherwise the
 * platform's own from platformOsServices.
 */
#include "common/OsServices.h"

#include <atomic>

namespace zvk {

OsServices& platformOsServices();  // the platform's file

namespace {
std::atomic<OsServices*> g_replacement{nullptr};
}

OsServices& osServices() {
  OsServices* replacement = g_replacement.load();
  return replacement ? *replacement : platformOsServices();
}

void setOsServices(OsServices* services) { g_replacement.store(services); }

}  // namespace zvk
