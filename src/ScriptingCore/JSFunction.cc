/*
 * Turns one named method of a weakly held owner into a callable object. Calling it with an empty
 * name, "call" or "apply" maps the page's arguments onto the method and invokes the owner under
 * this object's current zone; other names fall through to the JSAPIAuto tables.
 */
#include "ScriptingCore/JSFunction.h"

#include "ScriptingCore/utf8_tools.h"

namespace FB {

JSFunction::JSFunction(const JSAPIWeakPtr& owner, const std::string& method,
                       const SecurityZone& zone)
    : JSAPIAuto(zone, method + "()", MethodObjectsOff), m_owner(owner), m_methodName(method) {
  // Reserving names counts as a member change, so clearing them bumps the version and cached
  // answers are redone.
  m_reservedMembers.clear();
  membersChanged();
}

JSFunction::JSFunction(const JSAPIWeakPtr& owner, const std::wstring& method,
                       const SecurityZone& zone)
    : JSFunction(owner, wstring_to_utf8(method), zone) {}

JSFunction::~JSFunction() {}

bool JSFunction::HasMethod(const std::string& name) const {
  return name.empty() || name == "apply" || name == "call" || JSAPIAuto::HasMethod(name);
}

bool JSFunction::HasProperty(const std::string& name) const {
  // call and apply are never properties, so the engine invokes them rather than reading them.
  return name != "call" && name != "apply" && JSAPIAuto::HasProperty(name);
}

variant JSFunction::Invoke(const std::string& name, const VariantList& args) {
  if (name.empty()) return exec(args);
  if (name == "call") return call(args);
  if (name == "apply") return apply(args);
  return JSAPIAuto::Invoke(name, args);
}

variant JSFunction::exec(const VariantList& args) {
  JSAPIPtr owner = m_owner.lock();
  if (!owner) throw script_error("Invalid JSAPI object");
  // The zone comes from the shared state, the copy of this function's current zone read without
  // the member lock.
  ZoneScope zone(owner.get(), m_memberState->zone.load());
  return owner->Invoke(m_methodName, args);
}

variant JSFunction::call(const VariantList& args) {
  if (args.empty()) return exec(args);
  // f.call(obj, 1, 2) arrives as [obj, 1, 2] and runs the method with [1, 2].
  return exec(VariantList(args.begin() + 1, args.end()));
}

variant JSFunction::apply(const VariantList& args) {
  if (args.size() < 2) return exec(VariantList());
  // f.apply(obj, [1, 2]) runs the method with [1, 2]; with fewer than two arguments it runs with
  // none.
  return exec(args[1].convert_cast<VariantList>());
}

}  // namespace FB
