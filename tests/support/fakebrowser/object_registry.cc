/*
 * Tracks every NPObject the fake browser creates in a map from the object to a record of its
 * owning instance, creation serial and invalidated flag. The reference count stays in the object
 * itself. create enters an object with count 1, and retain and release act only on objects found
 * in the map, otherwise adding a message to the misuse list. A release that reaches zero removes
 * the entry and deallocates the object, and invalidateObjectsOf marks an instance's objects and
 * calls their class's invalidate.
 */
#include "support/fakebrowser/object_registry.h"

#include <stdlib.h>

#include <boost/format.hpp>

namespace fakebrowser {

ObjectRegistry::~ObjectRegistry() {
  // Leaked objects were reported by problems(); their memory may belong to a
  // library that is gone by now, so they are deliberately not deallocated.
}

NPObject* ObjectRegistry::create(NPP npp, NPClass* aClass) {
  if (!aClass) return NULL;
  NPObject* object = aClass->allocate ? aClass->allocate(npp, aClass)
                                      : static_cast<NPObject*>(::malloc(sizeof(NPObject)));
  if (!object) return NULL;
  object->_class = aClass;
  // These fields are set after allocate, so whatever the class's allocate wrote to them is
  // overridden; the serial starts at 1 for the first object.
  object->referenceCount = 1;
  Record record = {npp, ++serial_, false};
  live_[object] = record;
  return object;
}

NPObject* ObjectRegistry::retain(NPObject* object) {
  if (!object) return NULL;
  if (!isAlive(object)) {
    note("NPN_RetainObject of an object that is not alive", object);
    return object;
  }
  ++object->referenceCount;
  return object;
}

void ObjectRegistry::release(NPObject* object) {
  if (!object) return;
  if (!isAlive(object)) {
    note("NPN_ReleaseObject of an object that is not alive (double release?)", object);
    return;
  }
  // A count of 2 drops to 1 and the object stays; only the drop to 0 destroys it.
  if (--object->referenceCount > 0) return;
  // Forget it first: its deallocate may release further objects.
  live_.erase(object);
  NPClass* aClass = object->_class;
  if (aClass && aClass->deallocate)
    aClass->deallocate(object);
  else
    ::free(object);
}

bool ObjectRegistry::isInvalidated(const NPObject* object) const {
  std::map<const NPObject*, Record>::const_iterator it = live_.find(object);
  return it != live_.end() && it->second.invalidated;
}

NPP ObjectRegistry::ownerOf(const NPObject* object) const {
  std::map<const NPObject*, Record>::const_iterator it = live_.find(object);
  return it == live_.end() ? NULL : it->second.npp;
}

void ObjectRegistry::invalidateObjectsOf(NPP npp) {
  if (!npp) return;
  std::vector<NPObject*> targets;
  for (std::map<const NPObject*, Record>::iterator it = live_.begin(); it != live_.end(); ++it) {
    // Marking and collecting before any callback keeps the map from being iterated while
    // invalidate or release erases entries. A second call for the same instance skips objects
    // already marked.
    if (it->second.npp == npp && !it->second.invalidated) {
      it->second.invalidated = true;
      targets.push_back(const_cast<NPObject*>(it->first));
    }
  }
  // Keep each one alive across its own invalidate, which may release others.
  for (size_t i = 0; i < targets.size(); ++i) {
    // An earlier target's invalidate may already have destroyed this one.
    if (!isAlive(targets[i])) continue;
    retain(targets[i]);
    if (targets[i]->_class && targets[i]->_class->invalidate)
      targets[i]->_class->invalidate(targets[i]);
    release(targets[i]);
  }
}

std::vector<std::string> ObjectRegistry::leaks() const {
  std::vector<std::string> found;
  for (std::map<const NPObject*, Record>::const_iterator it = live_.begin(); it != live_.end();
       ++it) {
    found.push_back(
        (boost::format("object %1% (#%2%, class %3%) still alive with %4% reference(s)") %
         it->first % it->second.serial % it->first->_class % it->first->referenceCount)
            .str());
  }
  return found;
}

void ObjectRegistry::note(const char* what, const NPObject* object) {
  problems_.push_back((boost::format("%1%: %2%") % what % object).str());
}

}  // namespace fakebrowser
