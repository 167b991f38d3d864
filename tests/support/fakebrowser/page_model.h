#ifndef TESTS_SUPPORT_FAKEBROWSER_PAGE_MODEL_H_
#define TESTS_SUPPORT_FAKEBROWSER_PAGE_MODEL_H_

// A tiny page: a window with location.href and document, the Array and
// Object constructors, arrays with push and length, plain objects with
// properties, and page functions that are C++ callables. Page objects are
// ordinary NPObjects of the fake browser, counted like every other object.
//
// Closing the page empties every page object (so reference cycles between
// them cannot keep anything alive), drops the page's timers and releases
// the window; whatever is still alive after that is held by someone else.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "support/fakebrowser/value.h"

namespace fakebrowser {

class ObjectRegistry;
class TaskQueue;
class PageModel;

// Thrown by a page function to make the call fail as a script exception.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

typedef boost::function<Value(const ValueList& args)> PageFunction;

struct PageObject : NPObject {
  PageModel* page;
  std::string className;  // "Window", "Object", "Array", "Function", ...
  std::map<std::string, Value> properties;
  std::vector<std::string> order;  // property names in the order they were added
  bool isArray;
  ValueList elements;
  PageFunction function;
};

// The page object behind an NPObject, or NULL for anyone else's object.
PageObject* asPageObject(NPObject* object);
// A new, empty page object of the page; the caller gets its one reference.
NPObject* createPageObject(ObjectRegistry& objects, PageModel* page, const std::string& className);

class PageModel {
 public:
  PageModel(ObjectRegistry& objects, TaskQueue& tasks, const std::string& url);
  ~PageModel();

  NPObject* window() const { return window_; }
  NPObject* document() const { return document_; }
  const std::string& url() const { return url_; }
  // scheme://host[:port] of the page address.
  std::string origin() const;
  void setUrl(const std::string& url);

  // New page objects; the caller receives their one reference.
  NPObject* newObject(const std::string& className = "Object");
  NPObject* newArray(const ValueList& elements = ValueList());
  NPObject* newFunction(const PageFunction& function);

  // Direct access to page object properties (no plug-in involved).
  static void set(NPObject* object, const std::string& name, const Value& value);
  static Value get(NPObject* object, const std::string& name);

  // Script evaluation as NPN_Evaluate sees it; false when the text is not a
  // script this page understands or it failed.
  bool evaluate(const std::string& script, Value* result);
  void handleScript(const std::string& script, const boost::function<Value()>& handler);
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

  // Uncaught script errors: failed timer callbacks, throwing page functions.
  void reportError(const std::string& message) { errors_.push_back(message); }
  const std::vector<std::string>& errors() const { return errors_; }

  TaskQueue& tasks() { return tasks_; }
  ObjectRegistry& objects() { return objects_; }

  void close();
  bool isClosed() const { return closed_; }

  // Bookkeeping of PageObject allocation.
  void adopt(PageObject* object) { members_.insert(object); }
  void forget(PageObject* object) { members_.erase(object); }

 private:
  PageModel(const PageModel&);
  void operator=(const PageModel&);

  bool readPath(const std::string& script, Value* result);

  ObjectRegistry& objects_;
  TaskQueue& tasks_;
  std::string url_;
  NPObject* window_;
  NPObject* document_;
  NPObject* location_;
  std::set<PageObject*> members_;
  std::map<std::string, boost::function<Value()> > scriptHandlers_;
  std::vector<std::string> scripts_;
  std::vector<std::string> errors_;
  bool closed_;
};

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_PAGE_MODEL_H_
