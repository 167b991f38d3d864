// Embedding, destroying and talking to plug-in instances.

#include <algorithm>

#include "support/fakebrowser/browser_functions.h"
#include "support/fakebrowser/fake_browser.h"
#include "support/fakebrowser/instance_model.h"

namespace fakebrowser {
namespace {

// NPP_New takes char* rather than const char*, so each text gets its own NUL-terminated buffer.
std::vector<char> mutableText(const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back('\0');
  return copy;
}

}  // namespace

Instance FakeBrowser::embed(PageModel* page, const std::string& mimeType, const Params& params) {
  boost::shared_ptr<InstanceModel> model(new InstanceModel);
  // The record is kept even when embedding fails, so the handle stays usable and its NPP is still
  // recognised.
  instances_.push_back(model);
  model->page = page;
  model->mimeType = mimeType;
  model->params = params;
  Instance handle(this, model.get());

  // Before initialize the type list is empty, so no type matches and NPP_New is never called. For
  // example, with the description "application/x-a:a:A" only "application/x-a" reaches NPP_New.
  std::vector<std::string> types = initialized_ ? announcedTypes() : std::vector<std::string>();
  NPP_NewFn newp = FAKEBROWSER_PLUGIN_ENTRY(pluginTable_, newp);
  if (!newp || page->isClosed() || std::find(types.begin(), types.end(), mimeType) == types.end()) {
    // A browser that has no plug-in for the type never calls NPP_New.
    model->state = InstanceModel::kFailed;
    model->newResult = NPERR_INVALID_PLUGIN_ERROR;
    return handle;
  }

  // The element exists before NPP_New, so the plug-in can ask for it during NPP_New. A parameter
  // without a value is not set on it, but it still reaches the plug-in as a NULL argv entry.
  model->element = page->newObject("HTMLObjectElement");
  PageModel::set(model->element, "type", Value(mimeType));
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].hasValue) PageModel::set(model->element, params[i].name, Value(params[i].value));

  // Names and values exist only for the call: the plug-in must copy them.
  std::vector<std::vector<char> > texts;
  std::vector<char*> argn, argv;
  // Two buffers per parameter plus one for the type: the reserve covers every push below, so texts
  // never reallocates while argn and argv point into it.
  texts.reserve(params.size() * 2 + 1);
  for (size_t i = 0; i < params.size(); ++i) {
    texts.push_back(mutableText(params[i].name));
    argn.push_back(&texts.back()[0]);
    if (params[i].hasValue) {
      texts.push_back(mutableText(params[i].value));
      argv.push_back(&texts.back()[0]);
    } else {
      argv.push_back(NULL);
    }
  }
  texts.push_back(mutableText(mimeType));
  char* type = &texts.back()[0];

  // The owner is opened before NPP_New, so calls and timers the plug-in starts during NPP_New are
  // accepted.
  tasks_.openOwner(&model->npp);
  model->newResult = newp(type, &model->npp, NP_EMBED, static_cast<int16_t>(params.size()),
                          argn.empty() ? NULL : &argn[0], argv.empty() ? NULL : &argv[0], NULL);
  if (model->newResult == NPERR_NO_ERROR) {
    model->state = InstanceModel::kRunning;
    return handle;
  }
  model->state = InstanceModel::kFailed;
  // On failure, work queued during NPP_New is dropped, the plug-in's objects are invalidated and
  // the browser's element reference is given back.
  tasks_.closeOwner(&model->npp);
  objects_.invalidateObjectsOf(&model->npp);
  npn::releaseObject(model->element);
  model->element = NULL;
  return handle;
}

NPError FakeBrowser::destroyInstance(InstanceModel* model) {
  // Only a running instance can be destroyed; a second destroy, or one after a failed embed,
  // returns NPERR_INVALID_INSTANCE_ERROR.
  if (model->state != InstanceModel::kRunning) return NPERR_INVALID_INSTANCE_ERROR;
  // Streams end with the instance still running, before NPP_Destroy.
  streams_->endAllOf(&model->npp);
  // From here on its asynchronous calls are dropped, as in browsers.
  model->state = InstanceModel::kDestroying;
  tasks_.closeOwner(&model->npp);

  NPSavedData* saved = NULL;
  NPP_DestroyFn destroy = FAKEBROWSER_PLUGIN_ENTRY(pluginTable_, destroy);
  NPError result = destroy ? destroy(&model->npp, &saved) : NPERR_GENERIC_ERROR;
  if (saved) {
    // Both blocks go back through memFree, so the memory tracker sees the saved data returned.
    npn::memFree(saved->buf);
    npn::memFree(saved);
  }
  model->state = InstanceModel::kDestroyed;

  // Objects are invalidated only after NPP_Destroy, which may still use them.
  objects_.invalidateObjectsOf(&model->npp);
  NPObject* scriptable = model->scriptable;
  NPObject* element = model->element;
  // The fields are cleared before the releases, so nothing reached during a release finds the old
  // pointers.
  model->scriptable = model->element = NULL;
  npn::releaseObject(scriptable);
  npn::releaseObject(element);
  return result;
}

// --- Instance ---

bool Instance::created() const { return model_ && model_->newResult == NPERR_NO_ERROR; }
NPError Instance::newResult() const { return model_ ? model_->newResult : NPERR_GENERIC_ERROR; }
NPP Instance::npp() const { return model_ ? &model_->npp : NULL; }
const std::string& Instance::mimeType() const {
  static const std::string none;
  return model_ ? model_->mimeType : none;
}
NPObject* Instance::element() const { return model_ ? model_->element : NULL; }
const std::vector<SetValueRecord>& Instance::setValues() const {
  static const std::vector<SetValueRecord> none;
  return model_ ? model_->setValues : none;
}

// A failed instance is never kDestroyed, so it reports false here; an empty handle reports true.
bool Instance::isDestroyed() const { return !model_ || model_->state == InstanceModel::kDestroyed; }

NPError Instance::destroy() {
  return model_ ? browser_->destroyInstance(model_) : NPERR_INVALID_INSTANCE_ERROR;
}

NPError Instance::setWindow(NPWindow* window) {
  if (!model_ || model_->state != InstanceModel::kRunning) return NPERR_INVALID_INSTANCE_ERROR;
  NPP_SetWindowFn setwindow = FAKEBROWSER_PLUGIN_ENTRY(browser_->pluginTable(), setwindow);
  return setwindow ? setwindow(&model_->npp, window) : NPERR_GENERIC_ERROR;
}

NPError Instance::getValue(NPPVariable variable, void* value) {
  if (!model_ || model_->state != InstanceModel::kRunning) return NPERR_INVALID_INSTANCE_ERROR;
  NPP_GetValueFn getvalue = FAKEBROWSER_PLUGIN_ENTRY(browser_->pluginTable(), getvalue);
  return getvalue ? getvalue(&model_->npp, variable, value) : NPERR_GENERIC_ERROR;
}

int16_t Instance::handleEvent(void* event) {
  if (!model_ || model_->state != InstanceModel::kRunning) return kNPEventNotHandled;
  NPP_HandleEventFn handle = FAKEBROWSER_PLUGIN_ENTRY(browser_->pluginTable(), event);
  return handle ? handle(&model_->npp, event) : kNPEventNotHandled;
}

NPError Instance::openStream(const std::string& url) {
  if (!model_ || model_->state != InstanceModel::kRunning) return NPERR_INVALID_INSTANCE_ERROR;
  StreamRequest request;
  request.npp = &model_->npp;
  request.url = url;
  request.byBrowser = true;
  return browser_->streams().request(request);
}

NPObject* Instance::scriptableObject() {
  // The plug-in is asked only once. Later calls return what was stored, even if that is NULL.
  if (!model_ || model_->scriptableAsked) return model_ ? model_->scriptable : NULL;
  model_->scriptableAsked = true;
  NPObject* object = NULL;
  // getValue refuses anything but a running instance, so a destroyed one gives NULL here.
  if (getValue(NPPVpluginScriptableNPObject, &object) != NPERR_NO_ERROR || !object) return NULL;
  // An object the registry does not know is noted as a problem and not stored.
  if (!browser_->objects().isAlive(object)) {
    browser_->notice("NPP_GetValue handed out a scriptable object that is not alive");
    return NULL;
  }
  model_->scriptable = object;
  return object;
}

// --- Page ---

NPObject* Page::window() const { return model_->window(); }
NPObject* Page::document() const { return model_->document(); }
const std::string& Page::url() const { return model_->url(); }
void Page::setUrl(const std::string& url) { model_->setUrl(url); }

Instance Page::embed(const std::string& mimeType, const Params& params) {
  return browser_->embed(model_, mimeType, params);
}

Value Page::newObject() { return Value::adopt(model_->newObject()); }
Value Page::newArray(const ValueList& elements) { return Value::adopt(model_->newArray(elements)); }
Value Page::newFunction(const PageFunction& function) {
  return Value::adopt(model_->newFunction(function));
}

void Page::defineFunction(const std::string& name, const PageFunction& function) {
  setGlobal(name, newFunction(function));
}

void Page::setGlobal(const std::string& name, const Value& value) {
  PageModel::set(model_->window(), name, value);
}

Value Page::global(const std::string& name) const { return PageModel::get(model_->window(), name); }

void Page::handleScript(const std::string& script, const boost::function<Value()>& handler) {
  model_->handleScript(script, handler);
}

const std::vector<std::string>& Page::evaluatedScripts() const {
  return model_->evaluatedScripts();
}

const std::vector<std::string>& Page::errors() const { return model_->errors(); }

// This goes through the browser, so the page's running instances are destroyed before the page
// closes.
void Page::close() { browser_->closePage(model_); }

}  // namespace fakebrowser
