#ifndef TESTS_SUPPORT_FAKEBROWSER_FAKE_BROWSER_H_
#define TESTS_SUPPORT_FAKEBROWSER_FAKE_BROWSER_H_

// A deterministic NPAPI browser for tests. It loads a plug-in library with
// dlopen and drives it through its exported entry points, exactly as a Linux
// browser does, and implements the browser function table: identifiers,
// counted objects, tracked memory, a tiny page, script evaluation of the
// host's call delegate, timers and asynchronous calls pumped by the test as
// the main thread, streams from an in-memory URL table, and exception capture.
//
//   FakeBrowser browser;
//   ASSERT_TRUE(browser.load(pluginPath));
//   Page page = browser.openPage("https://www.fennolark.com/x");
//   Instance inst = page.embed("application/x-...", {{"onload", "f"}});
//   inst.setWindow();
//   Outcome r = browser.invoke(inst.scriptableObject(), "echo", {Value(1)});
//   browser.pump();
//   browser.closeAll();
//   EXPECT_EQ("", browser.balanceReport());
//
// Everything runs on the thread that made the browser, except what the
// plug-in's own threads do; of the browser functions only
// NPN_PluginThreadAsyncCall may be called from them, and any other call off
// the main thread is reported as a problem. One browser exists at a time.

#include <stdint.h>

#include <list>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/scoped_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/thread.hpp>

#include "NpapiCore/npapi/declarations.h"
#include "support/fakebrowser/memory_tracker.h"
#include "support/fakebrowser/object_registry.h"
#include "support/fakebrowser/page_model.h"
#include "support/fakebrowser/plugin_library.h"
#include "support/fakebrowser/streams.h"
#include "support/fakebrowser/task_queue.h"
#include "support/fakebrowser/value.h"

namespace fakebrowser {

class FakeBrowser;
struct InstanceModel;

// One name/value pair of the embedding element; a NULL value is passed to
// NPP_New as a NULL argv entry.
struct Param {
  Param(const char* n, const char* v) : name(n), value(v ? v : ""), hasValue(v != NULL) {}
  Param(const std::string& n, const std::string& v) : name(n), value(v), hasValue(true) {}
  std::string name;
  std::string value;
  bool hasValue;
};
typedef std::vector<Param> Params;

// The result of a script operation on an object: whether the callback
// succeeded, what it returned, and the message of any NPN_SetException it
// raised meanwhile.
struct Outcome {
  Outcome() : ok(false) {}
  bool ok;
  Value value;
  std::string exception;
};

struct SetValueRecord {
  NPPVariable variable;
  void* value;
};

// A plug-in instance embedded in a page (a handle; the browser owns it).
class Instance {
 public:
  Instance() : browser_(NULL), model_(NULL) {}

  bool created() const;  // NPP_New returned NPERR_NO_ERROR
  NPError newResult() const;
  NPP npp() const;
  const std::string& mimeType() const;

  // A windowless X11 drawable of the given size at (0, 0), as real browsers
  // give it; the pointer form passes any record as it is.
  NPError setWindow(uint32_t width = 300, uint32_t height = 150);
  NPError setWindow(NPWindow* window);
  NPError clearWindow() { return setWindow(static_cast<NPWindow*>(NULL)); }
  NPError getValue(NPPVariable variable, void* value);
  // The plug-in's scriptable object. Asked once; the element keeps the
  // reference the plug-in gave until the instance is destroyed.
  NPObject* scriptableObject();
  // The embedding element (NPNVPluginElementNPObject).
  NPObject* element() const;
  const std::vector<SetValueRecord>& setValues() const;
  // NPP_HandleEvent with a platform event record (an XEvent on X11).
  int16_t handleEvent(void* event);
  // A stream the browser starts by itself for this instance (as for the
  // element's data URL): no notification, nothing in notifyData.
  NPError openStream(const std::string& url);

  // Ends the instance as a browser does: open streams end with
  // NPRES_USER_BREAK, NPP_Destroy runs, its pending asynchronous calls and
  // timers are dropped, and its objects still referenced are invalidated.
  NPError destroy();
  bool isDestroyed() const;

 private:
  friend class Page;
  friend class FakeBrowser;
  Instance(FakeBrowser* browser, InstanceModel* model) : browser_(browser), model_(model) {}

  FakeBrowser* browser_;
  InstanceModel* model_;
};

// A page open in the browser (a handle; the browser owns it).
class Page {
 public:
  Page() : browser_(NULL), model_(NULL) {}

  NPObject* window() const;
  NPObject* document() const;
  const std::string& url() const;
  void setUrl(const std::string& url);  // what location.href then reads

  Instance embed(const std::string& mimeType, const Params& params = Params());

  Value newObject();
  Value newArray(const ValueList& elements = ValueList());
  Value newFunction(const PageFunction& function);
  // window[name] = a page function.
  void defineFunction(const std::string& name, const PageFunction& function);
  void setGlobal(const std::string& name, const Value& value);
  Value global(const std::string& name) const;

  // Answers for scripts the plug-in evaluates beyond the built-in ones (the
  // call delegate and dotted property paths such as "window.location.href").
  void handleScript(const std::string& script, const boost::function<Value()>& handler);
  const std::vector<std::string>& evaluatedScripts() const;
  // Uncaught page errors, e.g. a delegated call that failed.
  const std::vector<std::string>& errors() const;

  // Leaves the page as navigation does: its instances are destroyed first.
  void close();
  PageModel* model() const { return model_; }

 private:
  friend class FakeBrowser;
  Page(FakeBrowser* browser, PageModel* model) : browser_(browser), model_(model) {}

  FakeBrowser* browser_;
  PageModel* model_;
};

class FakeBrowser {
 public:
  FakeBrowser();
  ~FakeBrowser();

  // The browser alive now, or NULL.
  static FakeBrowser* current();

  // --- The plug-in library ---
  // dlopen, look up the entry points and read NP_GetMIMEDescription.
  bool open(const std::string& path);
  const std::string& loadError() const { return library_.error(); }
  const std::string& mimeDescription() const { return mimeDescription_; }
  // The bare MIME types the description announces.
  std::vector<std::string> announcedTypes();
  // NP_GetValue for NPPVpluginNameString / NPPVpluginDescriptionString.
  NPError pluginText(NPPVariable variable, std::string* text);
  // NP_Initialize with browserTable() and a zeroed plug-in table whose size
  // and version are set, as browsers do.
  NPError initialize();
  bool load(const std::string& path);  // open, then initialize
  NPError shutdown();                  // NP_Shutdown, once
  void unload();                       // dlclose
  void* symbol(const char* name) { return library_.symbol(name); }
  // The table NP_Initialize receives; a test may shorten it or lower its
  // version before initialize(). fullBrowserTable() stays complete.
  NPNetscapeFuncs& browserTable() { return browserTable_; }
  const NPNetscapeFuncs& fullBrowserTable() const { return fullTable_; }
  const NPPluginFuncs& pluginTable() const { return pluginTable_; }

  // --- Pages ---
  Page openPage(const std::string& url);

  // --- The page's script engine, acting on any object ---
  Outcome invoke(NPObject* object, const std::string& method, const ValueList& args = ValueList());
  Outcome invokeDefault(NPObject* object, const ValueList& args = ValueList());
  Outcome construct(NPObject* object, const ValueList& args = ValueList());
  Outcome getProperty(NPObject* object, const std::string& name);
  Outcome getProperty(NPObject* object, int32_t index);
  Outcome setProperty(NPObject* object, const std::string& name, const Value& value);
  Outcome removeProperty(NPObject* object, const std::string& name);
  bool hasMethod(NPObject* object, const std::string& name);
  bool hasProperty(NPObject* object, const std::string& name);
  // Property names (int identifiers as decimal text); false when refused.
  bool enumerate(NPObject* object, std::vector<std::string>* names);
  // Every NPN_SetException message so far, oldest first.
  const std::vector<std::string>& exceptions() const { return exceptions_; }
  // Forgets them (for a long run, such as a fuzzer's).
  void clearExceptions() { exceptions_.clear(); }

  // --- The main thread ---
  // Runs everything due now: asynchronous calls, zero-delay timers, stream
  // steps, including what they queue in turn. Returns how many ran.
  size_t pump();
  // Runs the next due task only (one stream step, one call, one timer), for
  // tests that act between the steps; false when nothing is due.
  bool pumpOne() { return tasks_.runOne(); }
  // Moves the virtual clock, running timers in order on the way.
  size_t advance(int64_t ms);
  // Pumps until done() holds, waiting in real time (at most timeoutMs) for
  // the plug-in's threads to post calls.
  bool pumpUntil(const boost::function<bool()>& done, int64_t timeoutMs = 5000);
  int64_t now() const { return tasks_.now(); }
  size_t asyncCallsPosted() const { return tasks_.postedCount(); }
  // Asynchronous calls refused or discarded because their instance was gone.
  size_t asyncCallsDropped() const { return tasks_.droppedCount(); }

  // --- NPN_GetValue answers ---
  void answerWindow(bool answer) { answerWindow_ = answer; }
  void answerDocumentOrigin(bool answer) { answerOrigin_ = answer; }
  void setBoolAnswer(NPNVariable variable, bool value);
  void refuseVariable(NPNVariable variable);
  // NPN_SetValue of `variable` is recorded but answered with an error.
  void refuseSetValue(NPPVariable variable) { refusedSets_.push_back(variable); }

  // --- Streams ---
  void serve(const std::string& url, const Resource& resource) { streams_->serve(url, resource); }
  const std::vector<StreamRequest>& streamRequests() const { return streams_->requests(); }
  const std::vector<std::string>& readRequests() const { return streams_->readRequests(); }
  // Transfers opened and not yet ended.
  size_t openStreams() const { return streams_->openStreams(); }
  // Browser-side navigations (NPN_GetURL with a target), as "target url".
  const std::vector<std::string>& navigations() const { return navigations_; }

  // --- End-of-test checks ---
  // Destroys every instance, closes every page and calls NP_Shutdown.
  void closeAll();
  // Misuse seen so far, valid at any time: retains and releases of objects
  // that are not alive (double releases), frees of memory the browser did
  // not hand out, browser calls off the main thread or for a dead instance,
  // and the like.
  std::vector<std::string> misuse() const;
  std::string misuseReport() const;
  // misuse() plus every object still alive and every block not freed;
  // meaningful once closeAll() has run.
  std::vector<std::string> problems() const;
  // problems() joined one per line; empty when all is well.
  std::string balanceReport() const;
  // Forgets the problems noted so far (for tests that provoke one).
  void clearProblems();

  // --- Used by the browser function table ---
  ObjectRegistry& objects() { return objects_; }
  MemoryTracker& memory() { return memory_; }
  TaskQueue& tasks() { return tasks_; }
  StreamServer& streams() { return *streams_; }
  InstanceModel* liveInstance(NPP npp);
  bool onMainThread() const { return boost::this_thread::get_id() == mainThread_; }
  // Notes a browser call made off the main thread; true when on it.
  bool checkThread(const char* entry);
  void notice(const std::string& problem);
  void recordException(const std::string& message) { exceptions_.push_back(message); }
  NPError getValue(NPP npp, NPNVariable variable, void* value);
  NPError setValue(NPP npp, NPPVariable variable, void* value);
  bool evaluate(NPP npp, const NPString* script, NPVariant* result);
  // NPN_PluginThreadAsyncCall from any thread; dropped when no browser exists.
  static void postAsyncCall(NPP npp, void (*function)(void*), void* data);
  uint32_t scheduleTimer(NPP npp, uint32_t interval, bool repeat, void (*function)(NPP, uint32_t));
  void unscheduleTimer(NPP npp, uint32_t id);
  void navigate(const std::string& target, const std::string& url);

  NPError destroyInstance(InstanceModel* instance);
  void closePage(PageModel* page);
  Instance embed(PageModel* page, const std::string& mimeType, const Params& params);

 private:
  FakeBrowser(const FakeBrowser&);
  void operator=(const FakeBrowser&);

  template <class Call>
  Outcome scriptCall(const Call& call);
  void runTimer(NPP npp, uint32_t id, uint32_t interval, bool repeat,
                void (*function)(NPP, uint32_t));

  boost::thread::id mainThread_;
  PluginLibrary library_;
  std::string mimeDescription_;
  NPNetscapeFuncs fullTable_;
  NPNetscapeFuncs browserTable_;
  NPPluginFuncs pluginTable_;
  bool initialized_;

  MemoryTracker memory_;
  ObjectRegistry objects_;
  TaskQueue tasks_;
  boost::scoped_ptr<StreamServer> streams_;
  std::list<boost::shared_ptr<PageModel> > pages_;
  std::list<boost::shared_ptr<InstanceModel> > instances_;

  bool answerWindow_;
  bool answerOrigin_;
  std::vector<std::pair<NPNVariable, bool> > boolAnswers_;
  std::vector<NPNVariable> refused_;
  std::vector<NPPVariable> refusedSets_;

  std::vector<std::string> exceptions_;
  std::vector<std::string> navigations_;
  mutable boost::mutex noticeMutex_;
  std::vector<std::string> notices_;
  // Timer ids of NPN_ScheduleTimer mapped to their current queue entries.
  std::map<uint32_t, uint32_t> pluginTimers_;
  uint32_t nextPluginTimer_;
};

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_FAKE_BROWSER_H_
