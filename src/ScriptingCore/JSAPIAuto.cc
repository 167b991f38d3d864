/*
 * Implements a scriptable object whose members come from registration: method functors, property
 * getter and setter pairs, and plain attributes. Each name is tied to the security zone current
 * when it was registered. Every access takes the recursive member lock and checks that the object
 * is still valid. It admits a name only when the current zone, the top of m_zoneStack, is at least
 * that name's zone. With dynamic attributes on, scripts may create attributes under any name, and
 * integer indexes map to attributes named by their decimal form. Events also reach a page function
 * stored in the attribute named like the event.
 */
#include "ScriptingCore/JSAPIAuto.h"

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

#include "ScriptingCore/JSFunction.h"
#include "ScriptingCore/JSObject.h"
#include "ScriptingCore/utf8_tools.h"

namespace FB {

// Both constructors copy these into each object's flags: attributes may be created freely, and
// registered properties cannot be removed by script.
const bool JSAPIAuto::s_allowDynamicAttributes = true;
const bool JSAPIAuto::s_allowRemoveProperties = false;

namespace {

// registerBuiltIns marks these reserved; HasProperty then does not count them as dynamic
// properties unless they are registered.
const char* const kReservedNames[] = {
    "offsetWidth", "offsetHeight", "width",      "height",          "attributes",
    "nodeType",    "namespaceURI", "localName",  "wrappedJSObject", "prototype",
    "style",       "id",           "constructor"};

// Index 3 and the name "3" are the same attribute entry.
std::string indexName(int index) { return boost::lexical_cast<std::string>(index); }

invalid_arguments conversionError(const bad_variant_cast& e) {
  return invalid_arguments(std::string("Could not convert from ") + e.from + " to " + e.to);
}

}  // namespace

JSAPIAuto::JSAPIAuto(const std::string& description, MethodObjects methodObjects)
    : m_description(description),
      m_allowDynamicAttributes(s_allowDynamicAttributes),
      m_allowRemoveProperties(s_allowRemoveProperties),
      m_allowMethodObjects(methodObjects == MethodObjectsOn),
      m_lastMethod{std::string(), 0, 0, NULL} {
  registerBuiltIns();
}

JSAPIAuto::JSAPIAuto(const SecurityZone& zone, const std::string& description,
                     MethodObjects methodObjects)
    : JSAPIImpl(zone),
      m_description(description),
      m_allowDynamicAttributes(s_allowDynamicAttributes),
      m_allowRemoveProperties(s_allowRemoveProperties),
      m_allowMethodObjects(methodObjects == MethodObjectsOn),
      m_lastMethod{std::string(), 0, 0, NULL} {
  registerBuiltIns();
}

JSAPIAuto::~JSAPIAuto() {}

void JSAPIAuto::registerBuiltIns() {
  {
    // The built-ins get the public zone whatever zone the object was constructed with. The
    // raw-pointer ZoneScope is used because no shared pointer owns the object yet during
    // construction.
    ZoneScope publicZone(this, SecurityScope_Public);
    registerMethod("toString", make_method(this, &JSAPIAuto::ToString));
    registerMethod("getAttribute", make_method(this, &JSAPIAuto::getAttribute));
    registerMethod("setAttribute", make_method(this, &JSAPIAuto::setAttribute));
    registerProperty("value", make_property(this, &JSAPIAuto::ToString));
    registerProperty("valid", make_property(this, &JSAPIAuto::get_valid));
  }
  for (const char* name : kReservedNames) setReserved(name);
}

void JSAPIAuto::ensureValid() const {
  if (!m_valid) throw object_invalidated();
}

// For example, a member registered in zone 2 is hidden from a caller in zone 1. Reserved names
// that were never registered have no entry, so they are never accessible. All callers hold the
// member lock.
bool JSAPIAuto::memberAccessible(const std::string& name) const {
  ZoneMap::const_iterator it = m_zoneMap.find(name);
  return it != m_zoneMap.end() && m_zoneStack.back() >= it->second;
}

// HasMethod and HasProperty both depend on validity, so invalidation is reported as a member
// change.
void JSAPIAuto::invalidate() {
  JSAPIImpl::invalidate();
  membersChanged();
}

// Registration

void JSAPIAuto::registerAttribute(const std::string& name, const variant& value, bool readonly) {
  MemberLock::Scope lock(m_zoneMutex);
  // Replaces any earlier value and read-only flag; the name takes the zone current now, even if it
  // had one before.
  m_attributes[name] = Attribute{value, readonly};
  m_zoneMap[name] = getZone();
  membersChanged();
}

void JSAPIAuto::setReserved(const std::string& name) {
  MemberLock::Scope lock(m_zoneMutex);
  m_reservedMembers.insert(name);
  membersChanged();
}

void JSAPIAuto::unregisterMethod(const std::wstring& name) {
  unregisterMethod(wstring_to_utf8(name));
}

void JSAPIAuto::unregisterMethod(const std::string& name) {
  MemberLock::Scope lock(m_zoneMutex);
  // The zone entry goes only with an existing method; membersChanged runs even when nothing was
  // erased.
  if (m_methodFunctorMap.erase(name)) m_zoneMap.erase(name);
  membersChanged();
}

void JSAPIAuto::registerMethod(const std::wstring& name, const CallMethodFunctor& func) {
  registerMethod(wstring_to_utf8(name), func);
}

void JSAPIAuto::registerMethod(const std::string& name, const CallMethodFunctor& func) {
  MemberLock::Scope lock(m_zoneMutex);
  // m_zoneMap holds one zone per name for methods, properties and attributes together, so the last
  // registration of a name sets the zone for all of them.
  m_methodFunctorMap[name] = func;
  m_zoneMap[name] = getZone();
  membersChanged();
}

void JSAPIAuto::registerProperty(const std::wstring& name, const PropertyFunctors& propFuncs) {
  registerProperty(wstring_to_utf8(name), propFuncs);
}

void JSAPIAuto::registerProperty(const std::string& name, const PropertyFunctors& propFuncs) {
  MemberLock::Scope lock(m_zoneMutex);
  m_propertyFunctorsMap[name] = propFuncs;
  m_zoneMap[name] = getZone();
  membersChanged();
}

void JSAPIAuto::unregisterProperty(const std::wstring& name) {
  unregisterProperty(wstring_to_utf8(name));
}

void JSAPIAuto::unregisterProperty(const std::string& name) {
  MemberLock::Scope lock(m_zoneMutex);
  if (m_propertyFunctorsMap.erase(name)) m_zoneMap.erase(name);
  membersChanged();
}

std::string JSAPIAuto::ToString() const { return m_description; }

variant JSAPIAuto::getAttribute(const std::string& name) {
  MemberLock::Scope lock(m_zoneMutex);
  AttributeMap::const_iterator it = m_attributes.find(name);
  return it == m_attributes.end() ? variant() : it->second.value;
}

// The lock is recursive, so registerAttribute can take it again. The value is stored as writable
// under the caller's zone.
void JSAPIAuto::setAttribute(const std::string& name, const variant& value) {
  MemberLock::Scope lock(m_zoneMutex);
  AttributeMap::const_iterator it = m_attributes.find(name);
  if (it != m_attributes.end() && it->second.readonly) {
    throw script_error("Cannot set read-only property " + name);
  }
  registerAttribute(name, value, false);
}

void JSAPIAuto::unregisterAttribute(const std::string& name) {
  MemberLock::Scope lock(m_zoneMutex);
  AttributeMap::iterator it = m_attributes.find(name);
  // Removing an absent attribute does nothing; removing a read-only one throws.
  if (it == m_attributes.end()) return;
  if (it->second.readonly) throw script_error("Cannot remove read-only property " + name);
  m_attributes.erase(it);
  m_zoneMap.erase(name);
  membersChanged();
}

// Queries and enumeration

void JSAPIAuto::getMemberNames(std::vector<std::string>& names) const {
  // Every member kind is listed, since all of them are in m_zoneMap.
  MemberLock::Scope lock(m_zoneMutex);
  names.clear();
  for (const auto& entry : m_zoneMap) {
    if (memberAccessible(entry.first)) names.push_back(entry.first);
  }
}

std::size_t JSAPIAuto::getMemberCount() const {
  std::vector<std::string> names;
  getMemberNames(names);
  return names.size();
}

bool JSAPIAuto::HasMethod(const std::string& name) const {
  MemberLock::Scope lock(m_zoneMutex);
  return m_valid && m_methodFunctorMap.count(name) && memberAccessible(name);
}

bool JSAPIAuto::HasMethodObject(const std::string& name) const {
  return m_allowMethodObjects && HasMethod(name);
}

// With dynamic attributes allowed, every name that is neither a method nor
// reserved counts as a property, even one never set.
bool JSAPIAuto::HasProperty(const std::string& name) const {
  // Traced with the defaults, an unset name "foo" returns true at the dynamic check. "toString" is
  // a method, so with method objects off it falls to the maps, which do not hold it, and gives
  // false.
  MemberLock::Scope lock(m_zoneMutex);
  if (!m_valid) return false;
  bool method = HasMethod(name);
  if (m_allowDynamicAttributes && !method && !isReserved(name)) return true;
  if (m_allowMethodObjects && method) return true;
  return m_propertyFunctorsMap.count(name) || m_attributes.count(name);
}

bool JSAPIAuto::HasProperty(int index) const {
  MemberLock::Scope lock(m_zoneMutex);
  if (!m_valid) return false;
  // With dynamic attributes on, every index counts as present, and no zone check is made.
  return m_allowDynamicAttributes || m_attributes.count(indexName(index));
}

// Member access

JSAPIPtr JSAPIAuto::GetMethodObject(const std::string& name) {
  MemberLock::Scope lock(m_zoneMutex);
  ensureValid();
  if (!memberAccessible(name) || !HasMethod(name)) throw invalid_member(name);
  // One function object is kept per name and zone. It holds only a weak reference, so this cache,
  // owned by this object, does not keep the object alive.
  JSFunctionPtr& cached = m_methodObjectMap[std::make_pair(name, getZone())];
  if (!cached) cached = boost::make_shared<JSFunction>(weak_from_this(), name, getZone());
  return cached;
}

variant JSAPIAuto::GetProperty(const std::string& name) {
  MemberLock::Scope lock(m_zoneMutex);
  ensureValid();
  PropertyFunctorsMap::const_iterator property = m_propertyFunctorsMap.find(name);
  // A registered property wins over a method or attribute of the same name; if its zone is out of
  // reach, the next check throws.
  if (property != m_propertyFunctorsMap.end() && memberAccessible(name)) {
    return property->second.get();
  }
  if (!memberAccessible(name)) throw invalid_member(name);
  // This path is taken only when method objects are on. Otherwise a method name falls through to
  // the attribute lookup and then to invalid_member.
  if (HasMethodObject(name)) return GetMethodObject(name);
  AttributeMap::const_iterator attribute = m_attributes.find(name);
  if (attribute != m_attributes.end()) return attribute->second.value;
  throw invalid_member(name);
}

void JSAPIAuto::SetProperty(const std::string& name, const variant& value) {
  MemberLock::Scope lock(m_zoneMutex);
  ensureValid();
  PropertyFunctorsMap::const_iterator property = m_propertyFunctorsMap.find(name);
  if (property != m_propertyFunctorsMap.end()) {
    if (!memberAccessible(name)) throw invalid_member(name);
    // Only the setter's conversion failures become invalid_arguments; a getter's exceptions pass
    // through unchanged.
    try {
      property->second.set(value);
    } catch (const bad_variant_cast& e) {
      throw conversionError(e);
    }
    return;
  }
  AttributeMap::const_iterator attribute = m_attributes.find(name);
  // Without dynamic attributes, only an existing writable attribute may be set.
  if (!m_allowDynamicAttributes &&
      (attribute == m_attributes.end() || attribute->second.readonly)) {
    throw invalid_member(name);
  }
  registerAttribute(name, value, false);
}

void JSAPIAuto::RemoveProperty(const std::string& name) {
  MemberLock::Scope lock(m_zoneMutex);
  ensureValid();
  if (!memberAccessible(name)) throw invalid_member(name);
  // Property removal is off by default; a name that fits neither branch is left in place without
  // an error.
  if (m_allowRemoveProperties && m_propertyFunctorsMap.count(name)) {
    unregisterProperty(name);
    return;
  }
  AttributeMap::const_iterator attribute = m_attributes.find(name);
  if (m_allowDynamicAttributes && attribute != m_attributes.end() && !attribute->second.readonly) {
    unregisterAttribute(name);
  }
}

variant JSAPIAuto::GetProperty(int index) {
  MemberLock::Scope lock(m_zoneMutex);
  ensureValid();
  std::string name = indexName(index);
  AttributeMap::const_iterator attribute = m_attributes.find(name);
  if (attribute != m_attributes.end() && memberAccessible(name)) return attribute->second.value;
  // With dynamic attributes on, an unset or unreachable index reads as an empty variant, whereas
  // the named form throws.
  if (!m_allowDynamicAttributes) throw invalid_member(name);
  return variant();
}

void JSAPIAuto::SetProperty(int index, const variant& value) {
  MemberLock::Scope lock(m_zoneMutex);
  ensureValid();
  std::string name = indexName(index);
  AttributeMap::const_iterator attribute = m_attributes.find(name);
  if (!m_allowDynamicAttributes &&
      (attribute == m_attributes.end() || attribute->second.readonly)) {
    throw invalid_member(name);
  }
  registerAttribute(name, value, false);
}

void JSAPIAuto::RemoveProperty(int index) {
  MemberLock::Scope lock(m_zoneMutex);
  ensureValid();
  std::string name = indexName(index);
  AttributeMap::const_iterator attribute = m_attributes.find(name);
  if (m_allowDynamicAttributes && attribute != m_attributes.end() && !attribute->second.readonly) {
    unregisterAttribute(name);
    return;
  }
  // Unlike removal by name, an index that cannot be removed throws.
  throw invalid_member(name);
}

// The method runs under the member lock; it is recursive, so the method may
// call back into this object while other threads wait.
variant JSAPIAuto::Invoke(const std::string& name, const VariantList& args) {
  MemberLock::Scope lock(m_zoneMutex);
  ensureValid();
  // Lookup and call share one hold of the lock, so no other thread can unregister the method in
  // between.
  const CallMethodFunctor& method = findMethod(name);
  try {
    return method(args);
  } catch (const bad_variant_cast& e) {
    throw conversionError(e);
  }
}

// A page tends to call one method many times over, so the last one found is
// kept while the members and the zone stay the same.
const CallMethodFunctor& JSAPIAuto::findMethod(const std::string& name) {
  // A cache hit skips the access check. It can only match a name and zone that passed that check
  // under the same member version. A std::map keeps the stored pointer valid when other entries
  // are inserted.
  const SecurityZone zone = m_zoneStack.back();
  const uint64_t version = m_memberState->version;
  if (m_lastMethod.functor && m_lastMethod.version == version && m_lastMethod.zone == zone &&
      m_lastMethod.name == name) {
    return *m_lastMethod.functor;
  }
  // Access is checked before existence, so an unreachable method and a missing one both give
  // invalid_member.
  if (!memberAccessible(name)) throw invalid_member(name);
  MethodFunctorMap::const_iterator method = m_methodFunctorMap.find(name);
  if (method == m_methodFunctorMap.end()) throw invalid_member(name);
  m_lastMethod.name = name;
  m_lastMethod.version = version;
  m_lastMethod.zone = zone;
  m_lastMethod.functor = &method->second;
  return method->second;
}

variant JSAPIAuto::Construct(const VariantList&) {
  // An invalidated object reports object_invalidated; a valid one always refuses construction.
  ensureValid();
  throw invalid_member("constructor");
}

// Events: besides the listeners, an attribute named like the event (such as
// "onload") that holds a page function is called too.

JSObjectPtr JSAPIAuto::eventAttributeHandler(const std::string& name) {
  // Only a stored page object counts; an attribute holding anything else gives null, and no call
  // is made.
  variant handler = getAttribute(name);
  return handler.is_of_type<JSObjectPtr>() ? handler.cast<JSObjectPtr>() : JSObjectPtr();
}

void JSAPIAuto::DeliverEvent(const std::string& name, const VariantList& args) {
  JSAPIImpl::DeliverEvent(name, args);
  try {
    // The listeners run first; the handler gets the same arguments and is called without waiting
    // for it.
    if (JSObjectPtr handler = eventAttributeHandler(name)) handler->InvokeAsync("", args);
  } catch (const std::exception&) {
    // The listeners have been served; a stale handler must not undo that.
  }
}

void JSAPIAuto::FireJSEvent(const std::string& name, const VariantMap& members,
                            const VariantList& arguments) {
  JSAPIImpl::FireJSEvent(name, members, arguments);
  try {
    if (JSObjectPtr handler = eventAttributeHandler(name)) {
      // The handler gets one argument, the event object. shared_from_this throws
      // boost::bad_weak_ptr, which is caught below, if no shared pointer owns this object.
      VariantList eventArgs(1, variant(CreateEvent(shared_from_this(), name, members, arguments)));
      handler->InvokeAsync("", eventArgs);
    }
  } catch (const std::exception&) {
    // As in DeliverEvent.
  }
}

}  // namespace FB
