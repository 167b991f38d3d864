/*
 * Holds one fake browser: the loaded plug-in library and its function tables, pages, instance
 * records, object and memory trackers, and the task queue that stands for the main thread. A
 * process-wide pointer is set at construction and cleared at destruction under g_currentMutex.
 * That pointer is how postAsyncCall, called from plug-in threads, reaches the queue, and only
 * while a browser exists. The library is used in the order open, initialize, then shutdown and
 * unload. closeAll destroys instances and closes pages before NP_Shutdown. The end-of-test reports
 * join notices gathered under noticeMutex_ with the misuse and leak lists of the object and memory
 * trackers.
 */
#include "support/fakebrowser/fake_browser.h"

#include <string.h>

#include <stdexcept>

#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/bind/bind.hpp>
#include <boost/chrono.hpp>
#include <boost/thread/mutex.hpp>

#include "support/fakebrowser/browser_functions.h"
#include "support/fakebrowser/instance_model.h"

namespace fakebrowser {
namespace {

// Other threads reach the browser only through postAsyncCall, under this
// lock, so the browser cannot go away under them.
boost::mutex g_currentMutex;
FakeBrowser* g_current = NULL;

}  // namespace

FakeBrowser* FakeBrowser::current() { return g_current; }

void FakeBrowser::postAsyncCall(NPP npp, void (*function)(void*), void* data) {
  boost::mutex::scoped_lock lock(g_currentMutex);
  // A NULL function is dropped. Otherwise the call is queued for npp, to run when the test pumps.
  if (g_current && function) g_current->tasks_.post(npp, boost::bind(function, data));
}

FakeBrowser::FakeBrowser()
    : mainThread_(boost::this_thread::get_id()),
      initialized_(false),
      answerWindow_(true),
      answerOrigin_(true),
      nextPluginTimer_(1) {
  // A second browser throws here, before g_current changes, so the first browser stays current.
  if (g_current) throw std::logic_error("only one FakeBrowser may exist at a time");
  fillBrowserTable(&fullTable_);
  // The table the plug-in receives is a copy; a test may shorten it while fullTable_ stays
  // complete.
  browserTable_ = fullTable_;
  // Zeroed so that no plug-in entry is read before initialize fills it.
  memset(&pluginTable_, 0, sizeof(pluginTable_));
  streams_.reset(new StreamServer(*this));
  boost::mutex::scoped_lock lock(g_currentMutex);
  // Set last, once every member is built, so a posted call never reaches a half-built browser.
  g_current = this;
}

FakeBrowser::~FakeBrowser() {
  // Instances go and NP_Shutdown runs before dlclose. g_current is cleared at the very end, after
  // which posts are dropped.
  closeAll();
  library_.close();
  boost::mutex::scoped_lock lock(g_currentMutex);
  g_current = NULL;
}

// --- The plug-in library ---

// Like a browser's plug-in scan, the MIME description is read once, at open.
bool FakeBrowser::open(const std::string& path) {
  // Cleared first, so a failed open leaves no description from an earlier library.
  mimeDescription_.clear();
  if (!library_.open(path)) return false;
  const char* text = library_.getMIMEDescription ? library_.getMIMEDescription() : NULL;
  mimeDescription_ = text ? text : "";
  return true;
}

std::vector<std::string> FakeBrowser::announcedTypes() {
  std::vector<std::string> entries, types;
  std::string description = mimeDescription_;
  // For example, "application/x-a:a:A;application/x-b::B;" gives "application/x-a" and
  // "application/x-b". Each entry is cut at its first ':' (or kept whole when there is none), then
  // trimmed, and empty pieces such as the trailing one are skipped.
  boost::split(entries, description, boost::is_any_of(";"));
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string type = boost::trim_copy(entries[i].substr(0, entries[i].find(':')));
    if (!type.empty()) types.push_back(type);
  }
  return types;
}

NPError FakeBrowser::pluginText(NPPVariable variable, std::string* text) {
  if (!library_.getValue) return NPERR_INVALID_FUNCTABLE_ERROR;
  const char* answer = NULL;
  NPError result = library_.getValue(NULL, variable, &answer);
  *text = result == NPERR_NO_ERROR && answer ? answer : "";
  return result;
}

NPError FakeBrowser::initialize() {
  if (!library_.isOpen()) return NPERR_MODULE_LOAD_FAILED_ERROR;
  // Zeroed again on each call, so no entry from an earlier initialize survives.
  memset(&pluginTable_, 0, sizeof(pluginTable_));
  pluginTable_.size = sizeof(pluginTable_);
  pluginTable_.version = NP_VERSION;
  NPError result = library_.initialize(&browserTable_, &pluginTable_);
  // Only a successful NP_Initialize arms shutdown().
  initialized_ = result == NPERR_NO_ERROR;
  return result;
}

bool FakeBrowser::load(const std::string& path) {
  // initialize() is not called when open fails.
  return open(path) && initialize() == NPERR_NO_ERROR;
}

NPError FakeBrowser::shutdown() {
  // A second call, or a call without a successful initialize, returns an error without calling
  // into the plug-in.
  if (!initialized_) return NPERR_GENERIC_ERROR;
  initialized_ = false;
  return library_.shutdown();
}

void FakeBrowser::unload() { library_.close(); }

// --- Pages ---

Page FakeBrowser::openPage(const std::string& url) {
  // The browser owns the model; the returned Page only points at it.
  boost::shared_ptr<PageModel> page(new PageModel(objects_, tasks_, url));
  pages_.push_back(page);
  return Page(this, page.get());
}

// --- The main thread ---

size_t FakeBrowser::pump() { return tasks_.run(); }

size_t FakeBrowser::advance(int64_t ms) { return tasks_.advance(ms); }

bool FakeBrowser::pumpUntil(const boost::function<bool()>& done, int64_t timeoutMs) {
  typedef boost::chrono::steady_clock Clock;
  // This deadline uses real time, not the virtual clock that advance() moves.
  Clock::time_point deadline = Clock::now() + boost::chrono::milliseconds(timeoutMs);
  for (;;) {
    // It always pumps and checks done() at least once, even when timeoutMs is 0.
    pump();
    if (done()) return true;
    int64_t left =
        boost::chrono::duration_cast<boost::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // The wait comes in slices of at most 50 ms: with 120 ms it waits 50, 50, then what is left,
    // then gives up.
    tasks_.waitForPost(left < 50 ? left : 50);
  }
}

// --- NPN_GetValue answers ---

void FakeBrowser::setBoolAnswer(NPNVariable variable, bool value) {
  // The newest answer goes first, ahead of any earlier one for the same variable.
  boolAnswers_.insert(boolAnswers_.begin(), std::make_pair(variable, value));
}

void FakeBrowser::refuseVariable(NPNVariable variable) { refused_.push_back(variable); }

// --- End-of-test checks ---

void FakeBrowser::closePage(PageModel* page) {
  for (std::list<boost::shared_ptr<InstanceModel> >::iterator it = instances_.begin();
       it != instances_.end(); ++it) {
    // Instance records are never removed from instances_, so destroying one while iterating is
    // fine; only running instances are ended.
    if ((*it)->page == page && (*it)->state == InstanceModel::kRunning) destroyInstance(it->get());
  }
  // The page closes only after its instances have been destroyed.
  page->close();
}

void FakeBrowser::closeAll() {
  for (std::list<boost::shared_ptr<PageModel> >::iterator it = pages_.begin(); it != pages_.end();
       ++it)
    closePage(it->get());
  if (initialized_) shutdown();
}

std::vector<std::string> FakeBrowser::misuse() const {
  std::vector<std::string> found;
  {
    boost::mutex::scoped_lock lock(noticeMutex_);
    // Copied under the lock, because plug-in threads may be adding notices at the same moment.
    found = notices_;
  }
  std::vector<std::string> objects = objects_.misuse();
  std::vector<std::string> memory = memory_.misuse();
  found.insert(found.end(), objects.begin(), objects.end());
  found.insert(found.end(), memory.begin(), memory.end());
  return found;
}

std::string FakeBrowser::misuseReport() const { return boost::join(misuse(), "\n"); }

std::vector<std::string> FakeBrowser::problems() const {
  std::vector<std::string> found = misuse();
  std::vector<std::string> objects = objects_.leaks();
  std::vector<std::string> memory = memory_.leaks();
  found.insert(found.end(), objects.begin(), objects.end());
  found.insert(found.end(), memory.begin(), memory.end());
  return found;
}

std::string FakeBrowser::balanceReport() const { return boost::join(problems(), "\n"); }

void FakeBrowser::clearProblems() {
  {
    boost::mutex::scoped_lock lock(noticeMutex_);
    notices_.clear();
  }
  objects_.clearProblems();
  // Of the memory tracker's lists, only the bad frees are cleared.
  memory_.clearBadFrees();
}

// --- Used by the browser function table ---

InstanceModel* FakeBrowser::liveInstance(NPP npp) {
  for (std::list<boost::shared_ptr<InstanceModel> >::iterator it = instances_.begin();
       it != instances_.end(); ++it) {
    // An NPP is matched by the address of a record's npp. A destroyed or failed instance still
    // matches but gives NULL, and so does an NPP no record has.
    if (&(*it)->npp == npp) return (*it)->acceptsCalls() ? it->get() : NULL;
  }
  return NULL;
}

bool FakeBrowser::checkThread(const char* entry) {
  if (onMainThread()) return true;
  notice(std::string(entry) + " called off the main thread");
  return false;
}

void FakeBrowser::notice(const std::string& problem) {
  boost::mutex::scoped_lock lock(noticeMutex_);
  notices_.push_back(problem);
}

}  // namespace fakebrowser
