#ifndef TESTS_SUPPORT_FAKEBROWSER_OBJECT_REGISTRY_H_
#define TESTS_SUPPORT_FAKEBROWSER_OBJECT_REGISTRY_H_

// Every NPObject the fake browser created (for the plug-in or for its own
// page), with its reference count kept in the object as browsers do. A
// retain or release of an object that is not alive is noted, never acted on,
// so a double release is reported instead of touching freed memory.

#include <stddef.h>

#include <map>
#include <string>
#include <vector>

#include "NpapiCore/npapi/declarations.h"

namespace fakebrowser {

class ObjectRegistry {
 public:
  ObjectRegistry() : serial_(0) {}
  ~ObjectRegistry();

  // NPN_CreateObject: the class's allocate (or a bare NPObject), count 1.
  NPObject* create(NPP npp, NPClass* aClass);
  NPObject* retain(NPObject* object);
  void release(NPObject* object);

  bool isAlive(const NPObject* object) const { return live_.count(object) != 0; }
  bool isInvalidated(const NPObject* object) const;
  // The instance an object was created for (NULL for the page's own).
  NPP ownerOf(const NPObject* object) const;
  size_t liveCount() const { return live_.size(); }

  // What browsers do when an instance goes: every object created for it that
  // is still referenced gets its class's invalidate once; later script
  // calls on it are refused.
  void invalidateObjectsOf(NPP npp);

  // Retains and releases of objects that were not alive.
  const std::vector<std::string>& misuse() const { return problems_; }
  // One line per object still alive.
  std::vector<std::string> leaks() const;
  void clearProblems() { problems_.clear(); }

 private:
  ObjectRegistry(const ObjectRegistry&);
  void operator=(const ObjectRegistry&);

  struct Record {
    NPP npp;
    unsigned long serial;
    bool invalidated;
  };

  void note(const char* what, const NPObject* object);

  std::map<const NPObject*, Record> live_;
  std::vector<std::string> problems_;
  unsigned long serial_;
};

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_OBJECT_REGISTRY_H_
