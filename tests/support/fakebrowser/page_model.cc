/*
 * Models a minimal script page on top of the object registry. The constructor registers the page
 * with the task queue and builds window, document and location page objects plus the Array and
 * Object constructors. evaluate first looks for a handler registered for the exact script text,
 * then lets defineCallDelegate take it, then reads it as a dotted property path through
 * npn::getProperty, and reports an error otherwise. close, which the destructor also calls, drops
 * timers and handlers, empties every page object and releases the three objects the page holds.
 */
#include "support/fakebrowser/page_model.h"

#include <ctype.h>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/bind/bind.hpp>

#include "support/fakebrowser/browser_functions.h"
#include "support/fakebrowser/call_delegate.h"
#include "support/fakebrowser/identifiers.h"
#include "support/fakebrowser/object_registry.h"
#include "support/fakebrowser/task_queue.h"

namespace fakebrowser {
namespace {

using boost::placeholders::_1;

Value constructArray(PageModel* page, const ValueList& args) {
  // Array(n) makes n empty slots; any other argument list becomes the elements.
  if (args.size() == 1 && args[0].isNumber())
    return Value::adopt(page->newArray(ValueList(static_cast<size_t>(args[0].asInt()))));
  return Value::adopt(page->newArray(args));
}

Value constructObject(PageModel* page, const ValueList&) { return Value::adopt(page->newObject()); }

bool isIdentifierText(const std::string& text) {
  // Empty segments are rejected too, so "window..href" fails the path check; after a non-digit
  // start, letters, digits, '_' and '$' are accepted.
  if (text.empty() || isdigit(static_cast<unsigned char>(text[0]))) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return false;
  }
  return true;
}

}  // namespace

PageModel::PageModel(ObjectRegistry& objects, TaskQueue& tasks, const std::string& url)
    : objects_(objects), tasks_(tasks), url_(url), closed_(false) {
  tasks_.openOwner(this);
  // The page keeps the reference each of these three objects gets from newObject until close
  // releases it.
  window_ = newObject("Window");
  document_ = newObject("HTMLDocument");
  location_ = newObject("Location");
  set(location_, "href", Value(url));
  set(window_, "location", Value(location_));
  set(document_, "location", Value(location_));
  set(window_, "document", Value(document_));
  set(window_, "window", Value(window_));
  set(window_, "Array", Value::adopt(newFunction(boost::bind(&constructArray, this, _1))));
  set(window_, "Object", Value::adopt(newFunction(boost::bind(&constructObject, this, _1))));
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
  // After close, location_ is NULL, so only the stored address changes.
  if (!closed_) set(location_, "href", Value(url));
}

NPObject* PageModel::newObject(const std::string& className) {
  return createPageObject(objects_, this, className);
}

NPObject* PageModel::newArray(const ValueList& elements) {
  NPObject* object = newObject("Array");
  if (object) {
    asPageObject(object)->isArray = true;
    asPageObject(object)->elements = elements;
  }
  return object;
}

NPObject* PageModel::newFunction(const PageFunction& function) {
  NPObject* object = newObject("Function");
  if (object) asPageObject(object)->function = function;
  return object;
}

void PageModel::set(NPObject* object, const std::string& name, const Value& value) {
  PageObject* p = asPageObject(object);
  // Objects that are not page objects are ignored here, just as get returns void for them.
  if (!p) return;
  std::map<std::string, Value>::iterator it = p->properties.find(name);
  if (it == p->properties.end()) {
    p->properties[name] = value;
    // A new name goes to the end of order, while replacing a value keeps its position.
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
  // Every script is recorded, even on a closed page, before the result is reset to void.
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
  if (defineCallDelegate(*this, script) || readPath(script, result)) return true;
  reportError("unsupported script: " + script);
  return false;
}

// A dotted property path such as "window.location.href" or "document".
bool PageModel::readPath(const std::string& script, Value* result) {
  std::string path = boost::trim_copy(script);
  // One trailing semicolon is dropped, so " window.location.href; " splits into window, location
  // and href.
  if (!path.empty() && path[path.size() - 1] == ';') path.resize(path.size() - 1);
  std::vector<std::string> parts;
  boost::split(parts, path, boost::is_any_of("."));
  for (size_t i = 0; i < parts.size(); ++i)
    if (!isIdentifierText(parts[i])) return false;
  Value current(window_);
  // A leading "window" is skipped because the walk starts at the window itself, so "document" and
  // "window.document" read the same property.
  for (size_t i = parts[0] == "window" ? 1 : 0; i < parts.size(); ++i) {
    if (!current.isObject()) return false;
    NPVariant next;
    NPVariantSetVoid(&next);
    // Going through npn::getProperty with no instance exercises the same checks and class
    // callbacks a plug-in call would. A missing property or a non-object step fails the whole
    // path.
    if (!npn::getProperty(NULL, current.asObject(), identifiers::forString(parts[i]), &next))
      return false;
    current = Value::fromVariant(next);
    // The variant from getProperty is released once it has been converted into current.
    npn::releaseVariantValue(&next);
  }
  *result = current;
  return true;
}

void PageModel::close() {
  // A second call, such as the destructor's after an explicit close, returns here.
  if (closed_) return;
  closed_ = true;
  tasks_.closeOwner(this);
  scriptHandlers_.clear();
  // Hold every member while emptying them all, so none is freed half-way.
  std::vector<NPObject*> held(members_.begin(), members_.end());
  for (size_t i = 0; i < held.size(); ++i) objects_.retain(held[i]);
  for (size_t i = 0; i < held.size(); ++i) {
    PageObject* p = asPageObject(held[i]);
    std::map<std::string, Value> properties;
    ValueList elements;
    PageFunction function;
    // Swapping into locals destroys the old contents at the end of this iteration while every
    // member is still retained, so values naming other members cannot free them part-way through
    // the loop.
    properties.swap(p->properties);
    elements.swap(p->elements);
    function.swap(p->function);
    p->order.clear();
    // A member that outlives the page must not reach back into it.
    p->page = NULL;
  }
  members_.clear();
  // Dropping the holds may now free members whose only references were in the emptied properties.
  for (size_t i = 0; i < held.size(); ++i) objects_.release(held[i]);
  NPObject* window = window_;
  NPObject* document = document_;
  NPObject* location = location_;
  // The fields are cleared before the releases, so nothing that runs during deallocation finds the
  // old pointers.
  window_ = document_ = location_ = NULL;
  objects_.release(location);
  objects_.release(document);
  objects_.release(window);
}

}  // namespace fakebrowser
