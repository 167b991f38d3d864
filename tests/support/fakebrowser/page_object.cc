// The NPClass of page objects: plain objects, arrays with push and length,
// and functions that run a C++ callable.

#include "support/fakebrowser/page_model.h"

#include <string.h>

#include <algorithm>

#include "support/fakebrowser/browser_functions.h"
#include "support/fakebrowser/identifiers.h"
#include "support/fakebrowser/object_registry.h"

namespace fakebrowser {
namespace {

// The page that the next allocation of a page object belongs to; allocate
// has no other way to learn it.
PageModel* g_allocatingFor = NULL;

// Unchecked downcast; each caller is either a g_pageClass callback or asPageObject after its class
// check, so the object really is a PageObject.
PageObject* self(NPObject* object) { return static_cast<PageObject*>(object); }

// An identifier is an element index only on arrays, and only when it is an integer identifier with
// a non-negative value. -1 on an array, or any integer on a plain object, falls through to the
// named-property path. On false *index is left untouched.
bool isIndex(const PageObject* p, NPIdentifier name, size_t* index) {
  if (!p->isArray || identifiers::isString(name)) return false;
  int32_t i = identifiers::intValue(name);
  if (i < 0) return false;
  *index = static_cast<size_t>(i);
  return true;
}

// Runs a page function the way a script engine would: a throw becomes a
// failed call and an error the page reports.
bool callFunction(PageObject* p, const NPVariant* args, uint32_t count, NPVariant* result) {
  // No callable means a plain object or an array, so calling it fails with a TypeError naming its
  // className. The error is reported only when the object belongs to a page.
  if (!p->function) {
    if (p->page) p->page->reportError("TypeError: " + p->className + " is not a function");
    return false;
  }
  // Only ScriptError is turned into a failed call; any other exception propagates to the caller.
  try {
    Value answer = p->function(copyAll(args, count));
    answer.copyOwned(result);
    return true;
  } catch (const ScriptError& e) {
    if (p->page) p->page->reportError(e.what());
    return false;
  }
}

// g_allocatingFor is set only while createPageObject runs, so an object allocated any other way
// gets no page and is not adopted.
NPObject* allocatePage(NPP, NPClass*) {
  PageObject* p = new PageObject;
  p->page = g_allocatingFor;
  p->isArray = false;
  if (p->page) p->page->adopt(p);
  return p;
}

// forget undoes allocatePage's adopt before the memory goes, so the page keeps no pointer to a
// freed object.
void deallocatePage(NPObject* object) {
  PageObject* p = self(object);
  if (p->page) p->page->forget(p);
  delete p;
}

// push is a method on arrays. Otherwise a property is a method when it holds an object that is not
// a page object, or a page object with a function. A page object without one, or any non-object
// value, is not a method.
bool hasMethodPage(NPObject* object, NPIdentifier name) {
  PageObject* p = self(object);
  std::string key = identifiers::key(name);
  if (p->isArray && key == "push") return true;
  std::map<std::string, Value>::const_iterator it = p->properties.find(key);
  if (it == p->properties.end() || !it->second.isObject()) return false;
  PageObject* target = asPageObject(it->second.asObject());
  return !target || target->function;
}

// This function is also the class's construct entry, so constructing a page object behaves exactly
// like calling it.
bool invokeDefaultPage(NPObject* object, const NPVariant* args, uint32_t count, NPVariant* result) {
  return callFunction(self(object), args, count, result);
}

bool invokePage(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count,
                NPVariant* result) {
  PageObject* p = self(object);
  std::string key = identifiers::key(name);
  // push appends the arguments in order and answers with the new length; pushing 2 values onto 3
  // elements returns 5.
  if (p->isArray && key == "push") {
    for (uint32_t i = 0; i < count; ++i) p->elements.push_back(Value::fromVariant(args[i]));
    NPVariantSetInt32(result, static_cast<int32_t>(p->elements.size()));
    return true;
  }
  std::map<std::string, Value>::const_iterator it = p->properties.find(key);
  // A missing key and a non-object value both fail with a TypeError. An object value is called
  // through npn::invokeDefault, so a plug-in object stored on the page is reached through its own
  // class.
  if (it == p->properties.end() || !it->second.isObject()) {
    if (p->page) p->page->reportError("TypeError: " + key + " is not a function");
    return false;
  }
  Value method = it->second;  // the call may replace the property
  return npn::invokeDefault(NULL, method.asObject(), args, count, result);
}

// Elements exist only below elements.size(), so index 5 of a 3-element array is absent even though
// setPropertyPage could create it. length exists only on arrays.
bool hasPropertyPage(NPObject* object, NPIdentifier name) {
  PageObject* p = self(object);
  size_t index = 0;
  if (isIndex(p, name, &index)) return index < p->elements.size();
  std::string key = identifiers::key(name);
  return (p->isArray && key == "length") || p->properties.count(key) != 0;
}

// Always succeeds: a missing element or property yields a default-constructed Value rather than an
// error.
bool getPropertyPage(NPObject* object, NPIdentifier name, NPVariant* result) {
  PageObject* p = self(object);
  size_t index = 0;
  std::string key = identifiers::key(name);
  if (isIndex(p, name, &index)) {
    Value element = index < p->elements.size() ? p->elements[index] : Value();
    element.copyOwned(result);
  } else if (p->isArray && key == "length") {
    NPVariantSetInt32(result, static_cast<int32_t>(p->elements.size()));
  } else {
    std::map<std::string, Value>::const_iterator it = p->properties.find(key);
    Value found = it == p->properties.end() ? Value() : it->second;
    found.copyOwned(result);
  }
  return true;
}

// Writing past the end grows elements to index + 1 and fills the gap with default Values; index 4
// on a 2-element array gives 5 elements. Named properties go through PageModel::set rather than
// this object's maps.
bool setPropertyPage(NPObject* object, NPIdentifier name, const NPVariant* value) {
  PageObject* p = self(object);
  size_t index = 0;
  if (isIndex(p, name, &index)) {
    if (index >= p->elements.size()) p->elements.resize(index + 1);
    p->elements[index] = Value::fromVariant(*value);
    return true;
  }
  PageModel::set(object, identifiers::key(name), Value::fromVariant(*value));
  return true;
}

// Removing a key that is not there still succeeds. properties and order are updated together so
// that enumeration sees the same keys as lookup.
bool removePropertyPage(NPObject* object, NPIdentifier name) {
  PageObject* p = self(object);
  std::string key = identifiers::key(name);
  Value removed;  // released after the maps are consistent again
  std::map<std::string, Value>::iterator it = p->properties.find(key);
  if (it != p->properties.end()) {
    removed = it->second;
    p->properties.erase(it);
    p->order.erase(std::find(p->order.begin(), p->order.end(), key));
  }
  return true;
}

// Element indices come first, 0 up to size - 1, then named properties in the sequence of order;
// length is not listed. The array comes from npn::memAlloc, so the caller frees it with memFree,
// as FakeBrowser::enumerate does.
bool enumeratePage(NPObject* object, NPIdentifier** names, uint32_t* count) {
  PageObject* p = self(object);
  std::vector<NPIdentifier> ids;
  for (size_t i = 0; i < p->elements.size(); ++i)
    ids.push_back(identifiers::forInt(static_cast<int32_t>(i)));
  for (size_t i = 0; i < p->order.size(); ++i) ids.push_back(identifiers::forString(p->order[i]));
  *count = static_cast<uint32_t>(ids.size());
  *names = static_cast<NPIdentifier*>(
      npn::memAlloc(static_cast<uint32_t>(ids.size() * sizeof(NPIdentifier))));
  // The copy is skipped when there are no identifiers, because &ids[0] is invalid on an empty
  // vector.
  if (!ids.empty()) memcpy(*names, &ids[0], ids.size() * sizeof(NPIdentifier));
  return true;
}

// Fields in NPClass order: structVersion, allocate, deallocate, invalidate (none), hasMethod,
// invoke, invokeDefault, hasProperty, getProperty, setProperty, removeProperty, enumerate,
// construct.
NPClass g_pageClass = {
    NP_CLASS_STRUCT_VERSION, allocatePage,    deallocatePage,     NULL,
    hasMethodPage,           invokePage,      invokeDefaultPage,  hasPropertyPage,
    getPropertyPage,         setPropertyPage, removePropertyPage, enumeratePage,
    invokeDefaultPage};

}  // namespace

// Recognises page objects by their class pointer; returns NULL for NULL and for objects of any
// other class, such as a plug-in's.
PageObject* asPageObject(NPObject* object) {
  return object && object->_class == &g_pageClass ? self(object) : NULL;
}

// Restoring the previous value, instead of clearing it, keeps nested creation from leaving the
// global pointing at the wrong page.
NPObject* createPageObject(ObjectRegistry& objects, PageModel* page, const std::string& className) {
  PageModel* previous = g_allocatingFor;
  g_allocatingFor = page;
  NPObject* object = objects.create(NULL, &g_pageClass);
  g_allocatingFor = previous;
  // className is set after allocation because allocatePage has no way to receive it; callFunction
  // uses it in its TypeError message.
  if (object) self(object)->className = className;
  return object;
}

}  // namespace fakebrowser
