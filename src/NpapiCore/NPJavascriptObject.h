#ifndef NPAPICORE_NPJAVASCRIPTOBJECT_H_
#define NPAPICORE_NPJAVASCRIPTOBJECT_H_

// FB::Npapi::NPJavascriptObject: one of the plug-in's scriptable objects as
// a browser object. The browser owns it through its reference count; the
// object holds its scriptable object and its host only weakly (an
// auto-released one keeps its scriptable object alive through the host),
// and its callbacks reach the host through the host's call gate, which
// holds no reference. Its class's callbacks forward every script access to
// the scriptable object while the host is up, and none of them lets an
// exception reach the browser: script errors become browser exceptions,
// anything else a failed call.
//
// Besides the scriptable object's members, every exported object offers
// "addEventListener", "removeEventListener" and "getLastException".

#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "NpapiCore/NpapiBrowserHost.h"
#include "ScriptingCore/JSFunction.h"
#include "ScriptingCore/ShareableReference.h"

namespace FB {
namespace Npapi {

class NPJavascriptObject;

namespace detail {
// The polymorphic part comes first, then the published header; the browser
// sees the header's address.
struct NPObjectBase {
  virtual ~NPObjectBase() {}
};
}  // namespace detail

class NPJavascriptObject : public detail::NPObjectBase, public NPObject {
 public:
  typedef ShareableReference<NPJavascriptObject> SharedRef;

  // A new browser object for `target`; null when the browser refuses. With
  // `autoRelease` the host holds the target as long as this object lives.
  static NPJavascriptObject* Create(const NpapiBrowserHostPtr& host, const JSAPIWeakPtr& target,
                                    bool autoRelease);
  // One of ours, whatever the class record it was made with.
  static bool IsWrapper(const NPObject* object);
  // The exported object behind a browser object that IsWrapper.
  static NPJavascriptObject* fromNPObject(NPObject* object);
  // The class record of objects without a target.
  static NPClass* npClass();
  // The class record for exporting `api`: one per C++ class of scriptable
  // object, made on first use and kept to the end of the process. A browser
  // engine may remember per record whether a name is a method or a property
  // (WebKit does, for good), so objects that answer differently, such as a
  // class with method objects and one without, must not share a record.
  static NPClass* npClassFor(const JSAPIPtr& api);

  ~NPJavascriptObject() override;

  void SetTarget(const JSAPIWeakPtr& target, const NpapiBrowserHostWeakPtr& host);
  void Invalidate();
  // Valid, with its target alive and its host not shut down.
  bool IsUsable() const;
  // Throw std::bad_cast when the target (or host) is gone; a gone host also
  // invalidates this object.
  JSAPIPtr LockAPI() const;
  NpapiBrowserHostPtr LockHost();
  boost::weak_ptr<SharedRef> getWeakReference() const { return m_sharedRef; }

  // The text of the last script error any exported object reported;
  // empty before the first.
  static variant lastScriptException();

 private:
  class NPO_addEventListener;
  class NPO_removeEventListener;
  class NPO_getLastException;
  struct Callbacks;
  friend struct Callbacks;

  // What the browser asks about a name before every call (the answers of
  // hasMethod and hasProperty, whether the name is a method object, which
  // built-in it is), kept per name identifier while the target's
  // memberAnswersKey stays the same.
  struct MemberAnswers {
    JSAPI::MemberAnswersKey key;
    bool method;
    bool property;
    bool methodObject;
    JSAPIPtr builtIn;         // the built-in function object of this name, if any
    const std::string* text;  // the name, as the module keeps it (or null)
    JSAPIPtr function;        // the method object, once read
    boost::weak_ptr<SharedRef> functionWrapper;  // its browser object
  };
  // A few names per object, searched in a row: cheaper than hashing, which
  // divides, for the handful of names a page uses.
  typedef std::vector<std::pair<NPIdentifier, MemberAnswers> > AnswerMap;
  MemberAnswers* findAnswers(NPIdentifier name);

  NPJavascriptObject();
  // The host's gate while the host is up; null once it shut down.
  NpapiBrowserHost::CallGate* openGate() const;

  JSAPIWeakPtr m_api;
  NpapiBrowserHostWeakPtr m_host;
  // How the callbacks reach the host without taking a reference each time.
  NpapiBrowserHost::CallGatePtr m_callGate;
  bool m_valid;
  bool m_autoRelease;
  boost::shared_ptr<SharedRef> m_sharedRef;
  JSAPIPtr m_addEventFunc;
  JSAPIPtr m_removeEventFunc;
  JSAPIPtr m_getLastExceptionFunc;
  // The target's, when it lets its answers be kept.
  JSAPI::MemberAnswersStatePtr m_answersState;
  AnswerMap m_answers;
};

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_NPJAVASCRIPTOBJECT_H_
