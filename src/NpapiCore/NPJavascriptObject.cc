#include "NpapiCore/NPJavascriptObject.h"

#include <string.h>

#include <map>
#include <new>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/noncopyable.hpp>

#include "NpapiCore/NPVariantArray.h"
#include "talk/base/logging.h"

namespace FB {
namespace Npapi {
namespace {

// Shared by every exported object of every instance; touched only by the
// callbacks, which all run on the browser's main thread.
variant g_lastScriptException;

const char kAddEventListener[] = "addEventListener";
const char kRemoveEventListener[] = "removeEventListener";
const char kGetLastException[] = "getLastException";

bool isBuiltIn(const std::string& name) {
  return name == kAddEventListener || name == kRemoveEventListener || name == kGetLastException;
}

}  // namespace

// The page's arguments of one call as a list, in one of the lists the host
// keeps between calls (a call nested deeper than those gets its own).
class ArgumentList : private boost::noncopyable {
 public:
  ArgumentList(NpapiBrowserHost& host, const NPVariant* args, uint32_t count)
      : m_host(host), m_list(host.takeArgumentList()) {
    if (!m_list) m_list = &m_own;
    try {
      m_list->reserve(count);
      for (uint32_t i = 0; i < count; ++i) {
        m_list->emplace_back();
        host.readVariant(&args[i], m_list->back());
      }
    } catch (...) {
      giveBack();
      throw;
    }
  }
  ~ArgumentList() { giveBack(); }
  const VariantList& list() const { return *m_list; }

 private:
  void giveBack() {
    // The list's own values: a proxy moved out leaves an empty pointer.
    for (variant& value : *m_list) {
      if (value.is_of_type<JSObjectPtr>()) {
        m_host.takeBackProxy(std::move(const_cast<JSObjectPtr&>(value.cast<JSObjectPtr>())));
      }
    }
    if (m_list != &m_own) m_host.giveBackArgumentList(m_list);
  }

  // Held by the callback for the whole call.
  NpapiBrowserHost& m_host;
  VariantList m_own;
  VariantList* m_list;
};

// --- The built-in function objects ---

class NPJavascriptObject::NPO_addEventListener : public JSFunction {
 public:
  NPO_addEventListener(const boost::weak_ptr<SharedRef>& owner, const char* name, bool add)
      : JSFunction(JSAPIWeakPtr(), name, SecurityScope_Public), m_owner(owner), m_add(add) {}

  // (event name, handler[, ignored]): registers the handler for "on" + name.
  variant exec(const VariantList& args) override {
    boost::shared_ptr<SharedRef> owner = m_owner.lock();
    if (!owner || !owner->getPtr()->IsUsable() || args.size() < 2 || args.size() > 3)
      throw invalid_arguments();
    try {
      std::string event = "on" + args[0].convert_cast<std::string>();
      JSObjectPtr handler = args[1].convert_cast<JSObjectPtr>();
      JSAPIPtr target = owner->getPtr()->LockAPI();
      if (m_add) {
        target->registerEventMethod(event, handler);
      } else {
        target->unregisterEventMethod(event, handler);
      }
    } catch (const std::bad_cast& e) {
      throw invalid_arguments(e.what());
    }
    return variant();
  }

 private:
  // The page may keep the function longer than the object lives.
  boost::weak_ptr<SharedRef> m_owner;
  bool m_add;
};

class NPJavascriptObject::NPO_removeEventListener : public NPO_addEventListener {
 public:
  explicit NPO_removeEventListener(const boost::weak_ptr<SharedRef>& owner)
      : NPO_addEventListener(owner, "detachEvent", false) {}
};

class NPJavascriptObject::NPO_getLastException : public JSFunction {
 public:
  NPO_getLastException() : JSFunction(JSAPIWeakPtr(), "getLastException", SecurityScope_Public) {}
  variant exec(const VariantList&) override { return g_lastScriptException; }
};

// --- The object ---

NPJavascriptObject::NPJavascriptObject()
    : m_valid(true),
      m_autoRelease(false),
      m_sharedRef(boost::make_shared<SharedRef>(this)),
      m_addEventFunc(boost::make_shared<NPO_addEventListener>(m_sharedRef, "attachEvent", true)),
      m_removeEventFunc(boost::make_shared<NPO_removeEventListener>(m_sharedRef)),
      m_getLastExceptionFunc(boost::make_shared<NPO_getLastException>()) {
  _class = NULL;
  referenceCount = 0;
}

NPJavascriptObject::~NPJavascriptObject() {
  if (!m_autoRelease) return;
  NpapiBrowserHostPtr host = m_host.lock();
  JSAPIPtr api = m_api.lock();
  if (host && api) host->DropJSAPI(api);
}

NPJavascriptObject* NPJavascriptObject::Create(const NpapiBrowserHostPtr& host,
                                               const JSAPIWeakPtr& target, bool autoRelease) {
  NPObject* object = host->CreateObject(npClassFor(target.lock()));
  if (!object) return NULL;
  NPJavascriptObject* created = fromNPObject(object);
  created->SetTarget(target, host);
  created->m_autoRelease = autoRelease;
  if (autoRelease) {
    if (JSAPIPtr api = target.lock()) host->HoldJSAPI(api);
  }
  return created;
}

bool NPJavascriptObject::IsWrapper(const NPObject* object) {
  return object && object->_class && object->_class->allocate == npClass()->allocate;
}

NPJavascriptObject* NPJavascriptObject::fromNPObject(NPObject* object) {
  return object ? static_cast<NPJavascriptObject*>(object) : NULL;
}

void NPJavascriptObject::SetTarget(const JSAPIWeakPtr& target,
                                   const NpapiBrowserHostWeakPtr& host) {
  m_api = target;
  m_host = host;
  NpapiBrowserHostPtr strongHost = host.lock();
  m_callGate = strongHost ? strongHost->callGate() : NpapiBrowserHost::CallGatePtr();
  m_answers.clear();
  JSAPIPtr api = target.lock();
  m_answersState = api ? api->memberAnswersState() : JSAPI::MemberAnswersStatePtr();
}

void NPJavascriptObject::Invalidate() {
  m_valid = false;
  try {
    if (JSAPIPtr api = m_api.lock()) api->invalidate();
  } catch (const std::bad_cast&) {
  }
}

bool NPJavascriptObject::IsUsable() const { return m_valid && !m_api.expired() && openGate(); }

NpapiBrowserHost::CallGate* NPJavascriptObject::openGate() const {
  return m_callGate && m_callGate->host ? m_callGate.get() : NULL;
}

JSAPIPtr NPJavascriptObject::LockAPI() const {
  JSAPIPtr api = m_api.lock();
  if (!api) throw std::bad_cast();
  return api;
}

NpapiBrowserHostPtr NPJavascriptObject::LockHost() {
  NpapiBrowserHostPtr host = m_host.lock();
  if (!host) {
    Invalidate();
    throw std::bad_cast();
  }
  return host;
}

variant NPJavascriptObject::lastScriptException() { return g_lastScriptException; }

NPJavascriptObject::MemberAnswers* NPJavascriptObject::findAnswers(NPIdentifier name) {
  for (AnswerMap::value_type& entry : m_answers) {
    if (entry.first == name) return &entry.second;
  }
  return NULL;
}

// --- The class's callbacks ---

struct NPJavascriptObject::Callbacks {
  // Runs one member callback: nothing for an unusable object or once the
  // host is shut down; the target stays locked and the host stays (through
  // its gate) meanwhile; no exception leaves. A script error becomes the
  // browser's exception, and the call then reports success so that the
  // page sees the message rather than a generic failure.
  template <class Body>
  static bool run(NPObject* npobj, Body body) {
    NPJavascriptObject* self = fromNPObject(npobj);
    NpapiBrowserHost::CallGate* gate = self && self->m_valid ? self->openGate() : NULL;
    if (!gate) return false;
    try {
      JSAPIPtr api = self->m_api.lock();
      if (!api) return false;
      NpapiBrowserHost::RunningCall running(*gate);
      return body(*self, *api, *gate->host);
    } catch (const script_error& e) {
      return report(self, e.what());
    } catch (const std::bad_cast&) {
      return false;
    } catch (const std::exception& e) {
      LOG(LS_ERROR) << "Scriptable object call failed: " << e.what();
      return false;
    } catch (...) {
      LOG(LS_ERROR) << "Scriptable object call failed";
      return false;
    }
  }

  static bool report(NPJavascriptObject* self, const std::string& message) {
    bool reported = false;
    try {
      g_lastScriptException = message;
      if (NpapiBrowserHostPtr host = self->m_host.lock()) {
        host->SetException(self, message);
        // A host that shut down no longer reaches the browser.
        reported = !host->isShutDown();
      }
    } catch (...) {
    }
    return reported;
  }

  static NPObject* allocate(NPP, NPClass* aClass) {
    try {
      NPJavascriptObject* object = new NPJavascriptObject;
      object->_class = aClass;
      return object;
    } catch (...) {
      return NULL;
    }
  }

  static void deallocate(NPObject* npobj) {
    try {
      delete fromNPObject(npobj);
    } catch (...) {
      LOG(LS_ERROR) << "Releasing a scriptable object failed";
    }
  }

  static void invalidate(NPObject* npobj) {
    try {
      if (NPJavascriptObject* self = fromNPObject(npobj)) self->Invalidate();
    } catch (...) {
      LOG(LS_ERROR) << "Invalidating a scriptable object failed";
    }
  }

  // The kept answers for a name, or null when there are none (the target
  // promises nothing, or they are out of date).
  static const MemberAnswers* keptAnswers(NPJavascriptObject& self, NPIdentifier name) {
    const MemberAnswers* kept = self.findAnswers(name);
    return kept && kept->key == currentKey(self) ? kept : NULL;
  }

  static JSAPI::MemberAnswersKey currentKey(const NPJavascriptObject& self) {
    return self.m_answersState ? self.m_answersState->key() : JSAPI::MemberAnswersKey{0, 0};
  }

  // The answers for a text identifier that has none kept, kept from now on
  // when the target allows it.
  static MemberAnswers answersFor(NPJavascriptObject& self, JSAPI& api, NpapiBrowserHost& host,
                                  NPIdentifier name) {
    MemberAnswers answers;
    answers.key = currentKey(self);
    answers.text = NULL;
    // A copy: the questions may run script that asks about other names.
    const std::string text = host.IdentifierText(name);
    answers.methodObject = api.HasMethodObject(text);
    answers.method = isMethod(api, text);
    answers.property = isProperty(api, text);
    answers.builtIn = builtInFunction(self, text);
    // Only the texts of names the object answers to are kept: a page that
    // asks for ever new names must not grow the module.
    const bool answered =
        answers.methodObject || answers.method || answers.property || answers.builtIn;
    answers.text = answered ? host.KeepIdentifierText(name, text) : nullptr;
    // Integer identifiers are asked by index elsewhere; their answers here
    // (those of the empty name) must not stand for that.
    if (answers.key.version == 0 || !host.IdentifierIsString(name)) return answers;
    // Nor must the answers grow for good.
    if (MemberAnswers* old = self.findAnswers(name)) {
      *old = answers;
    } else {
      if (self.m_answers.size() >= kMaxKeptAnswers) self.m_answers.clear();
      self.m_answers.emplace_back(name, answers);
    }
    return answers;
  }

  static constexpr size_t kMaxKeptAnswers = 64;

  static JSAPIPtr builtInFunction(NPJavascriptObject& self, const std::string& text) {
    if (text == kAddEventListener) return self.m_addEventFunc;
    if (text == kRemoveEventListener) return self.m_removeEventFunc;
    if (text == kGetLastException) return self.m_getLastExceptionFunc;
    return JSAPIPtr();
  }

  // The kept answer `which` for a name, when there is one. The browser asks
  // before every call, so this takes the least it can: target and host are
  // only tested, not locked, as nothing here reaches them.
  static bool keptAnswer(NPObject* npobj, NPIdentifier name, bool MemberAnswers::*which,
                         bool* answer) {
    NPJavascriptObject* self = fromNPObject(npobj);
    if (!self || !self->IsUsable()) return false;
    try {
      const MemberAnswers* kept = keptAnswers(*self, name);
      if (!kept) return false;
      *answer = kept->*which;
      return true;
    } catch (...) {
      return false;
    }
  }

  static bool hasMethod(NPObject* npobj, NPIdentifier name) {
    bool answer;
    if (keptAnswer(npobj, name, &MemberAnswers::method, &answer)) return answer;
    return run(npobj, [name](NPJavascriptObject& self, JSAPI& api, NpapiBrowserHost& host) {
      return answersFor(self, api, host, name).method;
    });
  }

  static bool isMethod(JSAPI& api, const std::string& name) {
    if (name == "toString") return true;
    return !api.HasMethodObject(name) && api.HasMethod(name);
  }

  static bool isProperty(JSAPI& api, const std::string& text) {
    if (isBuiltIn(text)) return true;
    if (text == "toString") return false;
    if (api.HasMethodObject(text)) return true;
    if (isMethod(api, text)) return false;
    return api.HasProperty(text);
  }

  static bool invoke(NPObject* npobj, NPIdentifier name, const NPVariant* args, uint32_t count,
                     NPVariant* result) {
    if (result) NPVariantSetVoid(result);
    return run(npobj, [=](NPJavascriptObject& self, JSAPI& api, NpapiBrowserHost& host) {
      // A kept text stays; any other is copied, since the method may run
      // script that asks about other names.
      const std::string* kept = keptText(self, host, name);
      std::string copy;
      if (!kept && name) copy = host.IdentifierText(name);
      const std::string& method = kept ? *kept : copy;
      host.getNPVariant(result, api.Invoke(method, ArgumentList(host, args, count).list()));
      return true;
    });
  }

  // The module's text of a name, found through the name's answers when
  // there are any; null for the default call and for texts not kept.
  static const std::string* keptText(NPJavascriptObject& self, NpapiBrowserHost& host,
                                     NPIdentifier name) {
    if (!name) return NULL;
    const MemberAnswers* kept = self.findAnswers(name);
    return kept && kept->text ? kept->text : host.KeptIdentifierText(name);
  }

  static bool invokeDefault(NPObject* npobj, const NPVariant* args, uint32_t count,
                            NPVariant* result) {
    return invoke(npobj, NULL, args, count, result);
  }

  static bool construct(NPObject* npobj, const NPVariant* args, uint32_t count, NPVariant* result) {
    if (result) NPVariantSetVoid(result);
    return run(npobj, [=](NPJavascriptObject&, JSAPI& api, NpapiBrowserHost& host) {
      host.getNPVariant(result, api.Construct(ArgumentList(host, args, count).list()));
      return true;
    });
  }

  static bool hasProperty(NPObject* npobj, NPIdentifier name) {
    bool answer;
    if (keptAnswer(npobj, name, &MemberAnswers::property, &answer)) return answer;
    return run(npobj, [name](NPJavascriptObject& self, JSAPI& api, NpapiBrowserHost& host) {
      if (const MemberAnswers* kept = keptAnswers(self, name)) return kept->property;
      if (!host.IdentifierIsString(name)) return api.HasProperty(host.IntFromIdentifier(name));
      return answersFor(self, api, host, name).property;
    });
  }

  static bool getProperty(NPObject* npobj, NPIdentifier name, NPVariant* result) {
    if (result) NPVariantSetVoid(result);
    return run(npobj, [=](NPJavascriptObject& self, JSAPI& api, NpapiBrowserHost& host) {
      if (NPObject* wrapper = keptFunctionWrapper(self, name)) {
        NPVariantSetObject(result, host.RetainObject(wrapper));
        return true;
      }
      variant value = readProperty(self, api, host, name);
      host.getNPVariant(result, value);
      keepFunctionWrapper(self, name, value, *result);
      return true;
    });
  }

  // The browser object last handed out for the method object of a name,
  // while it lives: the one the host's wrapper cache would give again.
  static NPObject* keptFunctionWrapper(NPJavascriptObject& self, NPIdentifier name) {
    const MemberAnswers* kept = keptAnswers(self, name);
    if (!kept || !kept->function) return NULL;
    boost::shared_ptr<SharedRef> wrapper = kept->functionWrapper.lock();
    return wrapper ? wrapper->getPtr() : NULL;
  }

  static void keepFunctionWrapper(NPJavascriptObject& self, NPIdentifier name, const variant& value,
                                  const NPVariant& written) {
    MemberAnswers* kept = self.findAnswers(name);
    if (!kept || !kept->function || !(kept->key == currentKey(self)) ||
        !value.is_of_type<JSAPIPtr>() || value.cast<JSAPIPtr>() != kept->function ||
        !NPVariantIsObject(written) || !IsWrapper(NPVariantToObject(written))) {
      return;
    }
    kept->functionWrapper = fromNPObject(NPVariantToObject(written))->getWeakReference();
  }

  static variant readProperty(NPJavascriptObject& self, JSAPI& api, NpapiBrowserHost& host,
                              NPIdentifier name) {
    const MemberAnswers* answers = keptAnswers(self, name);
    MemberAnswers found;
    if (!answers) {
      if (!host.IdentifierIsString(name)) return api.GetProperty(host.IntFromIdentifier(name));
      found = answersFor(self, api, host, name);
      answers = &found;
    }
    if (answers->builtIn) return variant(answers->builtIn);
    if (answers->function) return variant(answers->function);
    const bool methodObject = answers->methodObject;
    // From here on the kept answers may change: the target may run script.
    const std::string text = host.IdentifierText(name);
    if (!methodObject) return api.GetProperty(text);
    JSAPIPtr function = api.GetMethodObject(text);
    MemberAnswers* kept = self.findAnswers(name);
    if (kept && kept->key == currentKey(self)) kept->function = function;
    return variant(function);
  }

  static bool setProperty(NPObject* npobj, NPIdentifier name, const NPVariant* value) {
    return run(npobj, [=](NPJavascriptObject& self, JSAPI& api, NpapiBrowserHost& host) {
      variant converted = host.getVariant(value);
      const MemberAnswers* kept = keptAnswers(self, name);
      if (!kept && !host.IdentifierIsString(name)) {
        api.SetProperty(host.IntFromIdentifier(name), converted);
        return true;
      }
      if (kept ? kept->methodObject : answersFor(self, api, host, name).methodObject) {
        throw script_error("This property cannot be changed");
      }
      api.SetProperty(std::string(host.IdentifierText(name)), converted);
      return true;
    });
  }

  static bool removeProperty(NPObject* npobj, NPIdentifier name) {
    return run(npobj, [=](NPJavascriptObject&, JSAPI& api, NpapiBrowserHost& host) {
      if (host.IdentifierIsString(name)) {
        api.RemoveProperty(host.StringFromIdentifier(name));
      } else {
        api.RemoveProperty(host.IntFromIdentifier(name));
      }
      return true;
    });
  }

  static bool enumerate(NPObject* npobj, NPIdentifier** value, uint32_t* count) {
    if (value) *value = NULL;
    if (count) *count = 0;
    return run(npobj, [=](NPJavascriptObject&, JSAPI& api, NpapiBrowserHost& host) {
      std::vector<std::string> names;
      api.getMemberNames(names);
      names.push_back(kAddEventListener);
      names.push_back(kRemoveEventListener);
      names.push_back(kGetLastException);
      NPIdentifier* ids = static_cast<NPIdentifier*>(
          host.MemAlloc(static_cast<uint32_t>(names.size() * sizeof(NPIdentifier))));
      if (!ids) return false;
      for (size_t i = 0; i < names.size(); ++i) ids[i] = host.GetStringIdentifier(names[i]);
      *value = ids;
      *count = static_cast<uint32_t>(names.size());
      return true;
    });
  }
};

NPClass* NPJavascriptObject::npClass() {
  static NPClass theClass = {
      NP_CLASS_STRUCT_VERSION_CTOR, Callbacks::allocate,       Callbacks::deallocate,
      Callbacks::invalidate,        Callbacks::hasMethod,      Callbacks::invoke,
      Callbacks::invokeDefault,     Callbacks::hasProperty,    Callbacks::getProperty,
      Callbacks::setProperty,       Callbacks::removeProperty, Callbacks::enumerate,
      Callbacks::construct};
  return &theClass;
}

// Main thread only, like every export.
NPClass* NPJavascriptObject::npClassFor(const JSAPIPtr& api) {
  if (!api) return npClass();
  static std::map<std::type_index, NPClass*>* records = new std::map<std::type_index, NPClass*>;
  const JSAPI& object = *api;
  NPClass*& record = (*records)[std::type_index(typeid(object))];
  if (!record) record = new NPClass(*npClass());
  return record;
}

}  // namespace Npapi
}  // namespace FB
