#include "support/fakebrowser/page_model.h"

#include <ctype.h>
#include <algorithm>
#include <string.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/bind/bind.hpp>
#include <boost/lexical_cast.hpp>

#include "support/fakebrowser/browser_functions.h"
#include "support/fakebrowser/identifiers.h"
#include "support/fakebrowser/object_registry.h"
#include "support/fakebrowser/task_queue.h"

namespace fakebrowser {
namespace {

// The page that the next allocation of a page object belongs to; allocate
// has no other way to learn it.
PageModel* g_allocatingFor = NULL;

PageObject* self(NPObject* object) { return static_cast<PageObject*>(object); }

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
  if (!p->function) {
    if (p->page) p->page->reportError("TypeError: " + p->className + " is not a function");
    return false;
  }
  try {
    Value answer = p->function(copyAll(args, count));
    answer.copyOwned(result);
    return true;
  } catch (const ScriptError& e) {
    if (p->page) p->page->reportError(e.what());
    return false;
  }
}

NPObject* allocatePage(NPP, NPClass*) {
  PageObject* p = new PageObject;
  p->page = g_allocatingFor;
  p->isArray = false;
  if (p->page) p->page->adopt(p);
  return p;
}

void deallocatePage(NPObject* object) {
  PageObject* p = self(object);
  if (p->page) p->page->forget(p);
  delete p;
}

bool hasMethodPage(NPObject* object, NPIdentifier name) {
  PageObject* p = self(object);
  std::string key = identifiers::key(name);
  if (p->isArray && key == "push") return true;
  std::map<std::string, Value>::const_iterator it = p->properties.find(key);
  if (it == p->properties.end() || !it->second.isObject()) return false;
  PageObject* target = asPageObject(it->second.asObject());
  return !target || target->function;
}

bool invokeDefaultPage(NPObject* object, const NPVariant* args, uint32_t count,
                       NPVariant* result) {
  return callFunction(self(object), args, count, result);
}

bool invokePage(NPObject* object, NPIdentifier name, const NPVariant* args, uint32_t count,
                NPVariant* result) {
  PageObject* p = self(object);
  std::string key = identifiers::key(name);
  if (p->isArray && key == "push") {
    for (uint32_t i = 0; i < count; ++i) p->elements.push_back(Value::fromVariant(args[i]));
    NPVariantSetInt32(result, static_cast<int32_t>(p->elements.size()));
    return true;
  }
  std::map<std::string, Value>::const_iterator it = p->properties.find(key);
  if (it == p->properties.end() || !it->second.isObject()) {
    if (p->page) p->page->reportError("TypeError: " + key + " is not a function");
    return false;
  }
  Value method = it->second;  // the call may replace the property
  return npn::invokeDefault(NULL, method.asObject(), args, count, result);
}

bool hasPropertyPage(NPObject* object, NPIdentifier name) {
  PageObject* p = self(object);
  size_t index = 0;
  if (isIndex(p, name, &index)) return index < p->elements.size();
  std::string key = identifiers::key(name);
  return (p->isArray && key == "length") || p->properties.count(key) != 0;
}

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

bool enumeratePage(NPObject* object, NPIdentifier** names, uint32_t* count) {
  PageObject* p = self(object);
  std::vector<NPIdentifier> ids;
  for (size_t i = 0; i < p->elements.size(); ++i)
    ids.push_back(identifiers::forInt(static_cast<int32_t>(i)));
  for (size_t i = 0; i < p->order.size(); ++i) ids.push_back(identifiers::forString(p->order[i]));
  *count = static_cast<uint32_t>(ids.size());
  *names = static_cast<NPIdentifier*>(
      npn::memAlloc(static_cast<uint32_t>(ids.size() * sizeof(NPIdentifier))));
  if (!ids.empty()) memcpy(*names, &ids[0], ids.size() * sizeof(NPIdentifier));
  return true;
}

NPClass g_pageClass = {NP_CLASS_STRUCT_VERSION, allocatePage,      deallocatePage,
                       NULL,                    hasMethodPage,     invokePage,
                       invokeDefaultPage,       hasPropertyPage,   getPropertyPage,
                       setPropertyPage,         removePropertyPage, enumeratePage,
                       invokeDefaultPage};

// Takes over a creation reference into a value (which holds its own).
Value adoptValue(NPObject* object) {
  Value held(object);
  npn::releaseObject(object);
  return held;
}

// The elements of an array-like object, read the way Function.apply does.
ValueList elementsOf(const Value& list) {
  ValueList items;
  if (!list.isObject()) return items;
  NPVariant length;
  NPVariantSetVoid(&length);
  npn::getProperty(NULL, list.asObject(), identifiers::forString("length"), &length);
  int32_t n = Value::fromVariant(length).asInt();
  npn::releaseVariantValue(&length);
  for (int32_t i = 0; i < n; ++i) {
    NPVariant item;
    NPVariantSetVoid(&item);
    npn::getProperty(NULL, list.asObject(), identifiers::forInt(i), &item);
    items.push_back(Value::fromVariant(item));
    npn::releaseVariantValue(&item);
  }
  return items;
}

// What the call delegate's timer does: f.apply(null, args), or
// f[fname].apply(f, args) when the delegate got a member name.
void runDelegated(PageModel* page, const Value& f, const Value& list, bool member,
                  const std::string& fname) {
  if (!f.isObject()) {
    page->reportError("TypeError: call delegate target is not an object");
    return;
  }
  ValueList items = elementsOf(list);
  std::vector<NPVariant> args = borrowAll(items);
  NPVariant result;
  NPVariantSetVoid(&result);
  const NPVariant* argv = args.empty() ? NULL : &args[0];
  uint32_t argc = static_cast<uint32_t>(args.size());
  bool ok = member ? npn::invoke(NULL, f.asObject(), identifiers::forString(fname), argv, argc,
                                 &result)
                   : npn::invokeDefault(NULL, f.asObject(), argv, argc, &result);
  npn::releaseVariantValue(&result);
  if (!ok) page->reportError("call delegate: the call of " + (member ? fname : f.describe()) +
                             " failed");
}

Value delegateCall(PageModel* page, const ValueList& args) {
  int32_t delay = args.size() > 0 && args[0].isNumber() ? args[0].asInt() : 0;
  Value f = args.size() > 1 ? args[1] : Value();
  Value list = args.size() > 2 ? args[2] : Value();
  bool member = args.size() != 3;
  std::string fname = args.size() > 3 && args[3].isString() ? args[3].asString() : "undefined";
  uint32_t id = page->tasks().schedule(
      page, delay, boost::bind(&runDelegated, page, f, list, member, fname));
  return Value(static_cast<int32_t>(id));
}

Value constructArray(PageModel* page, const ValueList& args) {
  // Array(n) makes n empty slots; any other argument list becomes the elements.
  if (args.size() == 1 && args[0].isNumber())
    return adoptValue(page->newArray(ValueList(static_cast<size_t>(args[0].asInt()))));
  return adoptValue(page->newArray(args));
}

Value constructObject(PageModel* page, const ValueList&) { return adoptValue(page->newObject()); }

const char kDelegatePrefix[] = "window.__FB_CALL_";
const char kDelegateBody[] =
    " = function(delay, f, args, fname) {   if (arguments.length == 3)       return "
    "setTimeout(function() { f.apply(null, args); }, delay);   else       return "
    "setTimeout(function() { f[fname].apply(f, args); }, delay);};";

bool isIdentifierText(const std::string& text) {
  if (text.empty() || isdigit(static_cast<unsigned char>(text[0]))) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
  }
  return true;
}

}  // namespace

PageObject* asPageObject(NPObject* object) {
  return object && object->_class == &g_pageClass ? self(object) : NULL;
}

PageModel::PageModel(ObjectRegistry& objects, TaskQueue& tasks, const std::string& url)
    : objects_(objects), tasks_(tasks), url_(url), closed_(false) {
  tasks_.openOwner(this);
  window_ = newObject("Window");
  document_ = newObject("HTMLDocument");
  location_ = newObject("Location");
  set(location_, "href", Value(url));
  set(window_, "location", Value(location_));
  set(document_, "location", Value(location_));
  set(window_, "document", Value(document_));
  set(window_, "window", Value(window_));
  set(window_, "Array", adoptValue(newFunction(boost::bind(&constructArray, this, boost::placeholders::_1))));
  set(window_, "Object", adoptValue(newFunction(boost::bind(&constructObject, this, boost::placeholders::_1))));
}

PageModel::~PageModel() { close(); }

std::string PageModel::origin() const {
  size_t scheme = url_.find("://");
  if (scheme == std::string::npos) return std::string();
  size_t end = url_.find_first_of("/?#", scheme + 3);
  return url_.substr(0, end);
}

void PageModel::setUrl(const std::string& url) {
  url_ = url;
  if (!closed_) set(location_, "href", Value(url));
}

NPObject* PageModel::newObject(const std::string& className) {
  PageModel* previous = g_allocatingFor;
  g_allocatingFor = this;
  NPObject* object = objects_.create(NULL, &g_pageClass);
  g_allocatingFor = previous;
  if (object) self(object)->className = className;
  return object;
}

NPObject* PageModel::newArray(const ValueList& elements) {
  NPObject* object = newObject("Array");
  if (object) {
    self(object)->isArray = true;
    self(object)->elements = elements;
  }
  return object;
}

NPObject* PageModel::newFunction(const PageFunction& function) {
  NPObject* object = newObject("Function");
  if (object) self(object)->function = function;
  return object;
}

void PageModel::set(NPObject* object, const std::string& name, const Value& value) {
  PageObject* p = asPageObject(object);
  if (!p) return;
  std::map<std::string, Value>::iterator it = p->properties.find(name);
  if (it == p->properties.end()) {
    p->properties[name] = value;
    p->order.push_back(name);
  } else {
    Value previous = it->second;  // released once the new value is in place
    it->second = value;
  }
}

Value PageModel::get(NPObject* object, const std::string& name) {
  PageObject* p = asPageObject(object);
  if (!p) return Value();
  std::map<std::string, Value>::const_iterator it = p->properties.find(name);
  return it == p->properties.end() ? Value() : it->second;
}

void PageModel::handleScript(const std::string& script, const boost::function<Value()>& handler) {
  scriptHandlers_[script] = handler;
}

bool PageModel::evaluate(const std::string& script, Value* result) {
  scripts_.push_back(script);
  *result = Value();
  if (closed_) return false;
  std::map<std::string, boost::function<Value()> >::const_iterator handler =
      scriptHandlers_.find(script);
  if (handler != scriptHandlers_.end()) {
    try {
      *result = handler->second();
      return true;
    } catch (const ScriptError& e) {
      reportError(e.what());
      return false;
    }
  }
  if (defineCallDelegate(script) || readPath(script, result)) return true;
  reportError("unsupported script: " + script);
  return false;
}

// Recognises the host's call-delegate definition, byte for byte, and puts a
// native function with the same behaviour under its name.
bool PageModel::defineCallDelegate(const std::string& script) {
  if (!boost::starts_with(script, kDelegatePrefix)) return false;
  size_t digits = strlen(kDelegatePrefix);
  size_t end = digits;
  while (end < script.size() && isdigit(static_cast<unsigned char>(script[end]))) ++end;
  if (end == digits || script.compare(end, std::string::npos, kDelegateBody) != 0) return false;
  std::string name = script.substr(strlen("window."), end - strlen("window."));
  set(window_, name,
      adoptValue(newFunction(boost::bind(&delegateCall, this, boost::placeholders::_1))));
  return true;
}

// A dotted property path such as "window.location.href" or "document".
bool PageModel::readPath(const std::string& script, Value* result) {
  std::string path = boost::trim_copy(script);
  if (!path.empty() && path[path.size() - 1] == ';') path.resize(path.size() - 1);
  std::vector<std::string> parts;
  boost::split(parts, path, boost::is_any_of("."));
  for (size_t i = 0; i < parts.size(); ++i)
    if (!isIdentifierText(parts[i])) return false;
  Value current(window_);
  for (size_t i = parts[0] == "window" ? 1 : 0; i < parts.size(); ++i) {
    if (!current.isObject()) return false;
    NPVariant next;
    NPVariantSetVoid(&next);
    if (!npn::getProperty(NULL, current.asObject(), identifiers::forString(parts[i]), &next))
      return false;
    current = Value::fromVariant(next);
    npn::releaseVariantValue(&next);
  }
  *result = current;
  return true;
}

void PageModel::close() {
  if (closed_) return;
  closed_ = true;
  tasks_.closeOwner(this);
  scriptHandlers_.clear();
  // Hold every member while emptying them all, so none is freed half-way.
  std::vector<NPObject*> held(members_.begin(), members_.end());
  for (size_t i = 0; i < held.size(); ++i) objects_.retain(held[i]);
  for (size_t i = 0; i < held.size(); ++i) {
    PageObject* p = self(held[i]);
    std::map<std::string, Value> properties;
    ValueList elements;
    PageFunction function;
    properties.swap(p->properties);
    elements.swap(p->elements);
    function.swap(p->function);
    p->order.clear();
    // A member that outlives the page must not reach back into it.
    p->page = NULL;
  }
  members_.clear();
  for (size_t i = 0; i < held.size(); ++i) objects_.release(held[i]);
  NPObject* window = window_;
  NPObject* document = document_;
  NPObject* location = location_;
  window_ = document_ = location_ = NULL;
  objects_.release(location);
  objects_.release(document);
  objects_.release(window);
}

}  // namespace fakebrowser
