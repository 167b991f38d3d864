// The services behind NPN_GetValue, NPN_SetValue, NPN_Evaluate, timers and
// asynchronous calls.

#include <string.h>

#include <boost/bind/bind.hpp>

#include "support/fakebrowser/browser_functions.h"
#include "support/fakebrowser/fake_browser.h"
#include "support/fakebrowser/instance_model.h"

namespace fakebrowser {
namespace {

// Retains before handing out, so the plug-in owns one reference and must release it. A NULL object
// leaves value untouched.
NPError answerObject(NPObject* object, void* value) {
  if (!object) return NPERR_GENERIC_ERROR;
  *static_cast<NPObject**>(value) = npn::retainObject(object);
  return NPERR_NO_ERROR;
}

NPError answerBool(bool answer, void* value) {
  *static_cast<NPBool*>(value) = answer;
  return NPERR_NO_ERROR;
}

}  // namespace

// Order matters: a NULL out-pointer fails first, then refused_ overrides everything, then the
// configured bool answers override the defaults below. A closed page counts as no page.
NPError FakeBrowser::getValue(NPP npp, NPNVariable variable, void* value) {
  if (!value) return NPERR_INVALID_PARAM;
  for (size_t i = 0; i < refused_.size(); ++i)
    if (refused_[i] == variable) return NPERR_GENERIC_ERROR;
  for (size_t i = 0; i < boolAnswers_.size(); ++i)
    if (boolAnswers_[i].first == variable) return answerBool(boolAnswers_[i].second, value);

  InstanceModel* instance = npp ? liveInstance(npp) : NULL;
  PageModel* page =
      instance && instance->page && !instance->page->isClosed() ? instance->page : NULL;
  switch (variable) {
    case NPNVWindowNPObject:
      // The window is given only with an open page and answerWindow_ set.
      return page && answerWindow_ ? answerObject(page->window(), value) : NPERR_GENERIC_ERROR;
    case NPNVPluginElementNPObject:
      return instance ? answerObject(instance->element, value) : NPERR_GENERIC_ERROR;
    case NPNVdocumentOrigin: {
      if (!page || !answerOrigin_) return NPERR_GENERIC_ERROR;
      std::string origin = page->origin();
      // The origin is copied into the browser allocator with its terminator, so the plug-in frees
      // it with memfree.
      char* text = static_cast<char*>(npn::memAlloc(static_cast<uint32_t>(origin.size() + 1)));
      memcpy(text, origin.c_str(), origin.size() + 1);
      *static_cast<char**>(value) = text;
      return NPERR_NO_ERROR;
    }
    case NPNVSupportsWindowless:
    case NPNVSupportsXEmbedBool:
    case NPNVjavascriptEnabledBool: return answerBool(true, value);
    case NPNVprivateModeBool:
    case NPNVisOfflineBool: return answerBool(false, value);
    // The toolkit is written as an int, not an NPBool.
    case NPNVToolkit: *static_cast<int*>(value) = NPNVGtk2; return NPERR_NO_ERROR;
    default: return NPERR_GENERIC_ERROR;
  }
}

// The call is recorded before the refusal check, so refused sets still show up in setValues.
NPError FakeBrowser::setValue(NPP npp, NPPVariable variable, void* value) {
  InstanceModel* instance = liveInstance(npp);
  if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
  SetValueRecord record = {variable, value};
  instance->setValues.push_back(record);
  for (size_t i = 0; i < refusedSets_.size(); ++i)
    if (refusedSets_[i] == variable) return NPERR_GENERIC_ERROR;
  return NPERR_NO_ERROR;
}

bool FakeBrowser::evaluate(NPP npp, const NPString* script, NPVariant* result) {
  InstanceModel* instance = liveInstance(npp);
  if (!instance || !instance->page) return false;
  // The script is read with its explicit length, and NULL characters give an empty script.
  std::string text(script->UTF8Characters ? script->UTF8Characters : "", script->UTF8Length);
  Value answer;
  if (!instance->page->evaluate(text, &answer)) return false;
  answer.copyOwned(result);
  return true;
}

// Plug-in timer ids come from their own counter and map to task entries. A failed schedule (entry
// 0) returns 0, and its id is not reused.
uint32_t FakeBrowser::scheduleTimer(NPP npp, uint32_t interval, bool repeat,
                                    void (*function)(NPP, uint32_t)) {
  uint32_t id = nextPluginTimer_++;
  uint32_t entry = tasks_.schedule(
      npp, interval,
      boost::bind(&FakeBrowser::runTimer, this, npp, id, interval, repeat, function));
  if (!entry) return 0;
  pluginTimers_[id] = entry;
  return id;
}

void FakeBrowser::runTimer(NPP npp, uint32_t id, uint32_t interval, bool repeat,
                           void (*function)(NPP, uint32_t)) {
  // The next run is scheduled before the callback runs, so a callback that unschedules its own
  // repeating timer cancels the new entry. A one-shot timer is erased first, so unscheduling it
  // from inside does nothing.
  if (repeat) {
    pluginTimers_[id] = tasks_.schedule(
        npp, interval,
        boost::bind(&FakeBrowser::runTimer, this, npp, id, interval, repeat, function));
  } else {
    pluginTimers_.erase(id);
  }
  function(npp, id);
}

// Unknown ids are ignored.
void FakeBrowser::unscheduleTimer(NPP npp, uint32_t id) {
  std::map<uint32_t, uint32_t>::iterator it = pluginTimers_.find(id);
  if (it == pluginTimers_.end()) return;
  tasks_.cancel(it->second);
  pluginTimers_.erase(it);
}

void FakeBrowser::navigate(const std::string& target, const std::string& url) {
  // Recorded as "target url".
  navigations_.push_back(target + " " + url);
}

}  // namespace fakebrowser
