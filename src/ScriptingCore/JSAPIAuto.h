#ifndef SCRIPTINGCORE_JSAPIAUTO_H_
#define SCRIPTINGCORE_JSAPIAUTO_H_

// FB::JSAPIAuto: a scriptable object whose members come from tables that the
// derived class fills in its constructor: methods (member functions adapted
// to argument lists), properties (getter and setter) and attributes (stored
// values). Every member operation runs under the object's member lock (the
// zone lock), checks validity and honours the security zones.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ScriptingCore/JSAPIImpl.h"
#include "ScriptingCore/MethodAdapters.h"

namespace FB {

class JSAPIAuto : public JSAPIImpl {
 public:
  // How page scripts reach the methods of a class: a choice of the class,
  // passed here by its constructor. Give every object of one C++ class the
  // same choice: each class is exported under a class record of its own,
  // and an engine such as WebKit remembers per record, for good, whether a
  // name is a method or a property.
  //
  // On (the default, and the installer plug-in's choice): a method read as a
  // value is a function object (GetMethodObject) that the page may keep,
  // pass around and call detached (`var f = p.m; f(x)`), also with call and
  // apply. The price is speed: the engine reads every `p.m(x)` as a
  // property, wraps the function object it gets in a new script object and
  // calls that; in QtWebKit a call costs about half again to twice as much
  // as with methods off.
  //
  // Off: the engine sees methods as methods and calls them straight away
  // (has property, has method, invoke), nearly as fast as a bare plug-in's.
  // A method read as a value is then the engine's own wrapper, which works
  // only on the plug-in object (`p.m(x)`, `p.m.call(p, x)`): kept and called
  // detached it raises a TypeError in the page. Everything else (members,
  // texts, zones, invalidation, attributes) stays as it is.
  enum MethodObjects { MethodObjectsOff, MethodObjectsOn };

  explicit JSAPIAuto(const std::string& description = "<JSAPI-Auto Javascript Object>",
                     MethodObjects methodObjects = MethodObjectsOn);
  JSAPIAuto(const SecurityZone& zone, const std::string& description,
            MethodObjects methodObjects = MethodObjectsOn);
  ~JSAPIAuto() override;

  virtual void registerAttribute(const std::string& name, const variant& value,
                                 bool readonly = false);
  virtual void setReserved(const std::string& name);
  virtual void unregisterMethod(const std::wstring& name);
  virtual void unregisterMethod(const std::string& name);
  virtual void registerMethod(const std::wstring& name, const CallMethodFunctor& func);
  virtual void registerMethod(const std::string& name, const CallMethodFunctor& func);
  virtual void registerProperty(const std::wstring& name, const PropertyFunctors& propFuncs);
  virtual void registerProperty(const std::string& name, const PropertyFunctors& propFuncs);
  virtual void unregisterProperty(const std::wstring& name);
  virtual void unregisterProperty(const std::string& name);
  virtual std::string ToString() const;
  virtual bool get_valid() const { return true; }
  virtual variant getAttribute(const std::string& name);
  virtual void setAttribute(const std::string& name, const variant& value);
  virtual void unregisterAttribute(const std::string& name);

  using JSAPI::getMemberNames;
  using JSAPI::GetMethodObject;
  using JSAPI::GetProperty;
  using JSAPI::HasMethod;
  using JSAPI::HasMethodObject;
  using JSAPI::HasProperty;
  using JSAPI::Invoke;
  using JSAPI::RemoveProperty;
  using JSAPI::SetProperty;
  using JSAPIImpl::FireJSEvent;

  void getMemberNames(std::vector<std::string>& names) const override;
  std::size_t getMemberCount() const override;
  bool HasMethod(const std::string& name) const override;
  bool HasMethodObject(const std::string& name) const override;
  bool HasProperty(const std::string& name) const override;
  bool HasProperty(int index) const override;
  JSAPIPtr GetMethodObject(const std::string& name) override;
  variant GetProperty(const std::string& name) override;
  void SetProperty(const std::string& name, const variant& value) override;
  variant GetProperty(int index) override;
  void SetProperty(int index, const variant& value) override;
  void RemoveProperty(const std::string& name) override;
  void RemoveProperty(int index) override;
  variant Invoke(const std::string& name, const VariantList& args) override;
  variant Construct(const VariantList& args) override;

  // Changes whenever a member is registered or removed, a name reserved or
  // the object invalidated, and with the current zone. A derived class that
  // overrides HasMethod, HasMethodObject or HasProperty with answers of its
  // own that change must call membersChanged() when they do.
  MemberAnswersStatePtr memberAnswersState() const override { return m_memberState; }
  void invalidate() override;

  void DeliverEvent(const std::string& name, const VariantList& args) override;
  void FireJSEvent(const std::string& name, const VariantMap& members,
                   const VariantList& arguments) override;

 protected:
  struct Attribute {
    variant value;
    bool readonly;
  };
  typedef std::map<std::string, CallMethodFunctor> MethodFunctorMap;
  typedef std::map<std::string, PropertyFunctors> PropertyFunctorsMap;
  typedef std::map<std::string, Attribute> AttributeMap;
  typedef std::map<std::string, SecurityZone> ZoneMap;
  typedef std::map<std::pair<std::string, SecurityZone>, JSFunctionPtr> MethodObjectMap;

  // Whether the member is visible: it has a zone entry and the current zone
  // is at least that entry. The caller holds the member lock.
  bool memberAccessible(const std::string& name) const;
  // Gives memberAnswersKey a new version.
  void membersChanged() { ++m_memberState->version; }
  // The call functor of a visible method, else invalid_member. The caller
  // holds the member lock.
  const CallMethodFunctor& findMethod(const std::string& name);
  void ensureValid() const;
  bool isReserved(const std::string& name) const { return m_reservedMembers.count(name) > 0; }
  // The attribute named like an event, when it holds a page function.
  JSObjectPtr eventAttributeHandler(const std::string& name);

  MethodFunctorMap m_methodFunctorMap;
  PropertyFunctorsMap m_propertyFunctorsMap;
  AttributeMap m_attributes;
  ZoneMap m_zoneMap;
  MethodObjectMap m_methodObjectMap;
  std::set<std::string> m_reservedMembers;
  std::string m_description;
  bool m_allowDynamicAttributes;
  bool m_allowRemoveProperties;
  bool m_allowMethodObjects;
  // The method findMethod found last, with the version and zone it was
  // found under.
  struct FoundMethod {
    std::string name;
    uint64_t version;
    SecurityZone zone;
    const CallMethodFunctor* functor;
  } m_lastMethod;

  // Settings of every class, copied into each object at construction; the
  // method objects' one is each class's own choice (MethodObjects above).
  static const bool s_allowDynamicAttributes;
  static const bool s_allowRemoveProperties;

 private:
  void registerBuiltIns();
};

}  // namespace FB

#endif  // SCRIPTINGCORE_JSAPIAUTO_H_
