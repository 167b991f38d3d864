/*
 * Gives JSAPI its default behaviour. The event registration calls throw a "Not implemented" script
 * error. Each wide-name overload converts its name with wstring_to_utf8 and calls the narrow
 * virtual form, so a subclass that overrides only the narrow form changes both.
 */
#include "ScriptingCore/JSAPI.h"

#include "ScriptingCore/utf8_tools.h"

namespace FB {

// The wide form reaches this throw through the narrow call unless a subclass overrides the narrow
// form.
void JSAPI::registerEventMethod(const std::string&, const JSObjectPtr&) {
  throw script_error("Not implemented");
}

void JSAPI::registerEventMethod(const std::wstring& name, const JSObjectPtr& event) {
  registerEventMethod(wstring_to_utf8(name), event);
}

void JSAPI::unregisterEventMethod(const std::string&, const JSObjectPtr&) {
  throw script_error("Not implemented");
}

void JSAPI::unregisterEventMethod(const std::wstring& name, const JSObjectPtr& event) {
  unregisterEventMethod(wstring_to_utf8(name), event);
}

void JSAPI::registerEventInterface(const JSObjectPtr&) { throw script_error("Not implemented"); }

void JSAPI::unregisterEventInterface(const JSObjectPtr&) { throw script_error("Not implemented"); }

// Fills a narrow list first and clears `names` only after that call returns, so a throwing narrow
// form leaves the caller's list as it was.
void JSAPI::getMemberNames(std::vector<std::wstring>& names) const {
  std::vector<std::string> narrow;
  getMemberNames(narrow);
  names.clear();
  for (const std::string& name : narrow) names.push_back(utf8_to_wstring(name));
}

bool JSAPI::HasMethod(const std::wstring& name) const { return HasMethod(wstring_to_utf8(name)); }

bool JSAPI::HasMethodObject(const std::wstring& name) const {
  return HasMethodObject(wstring_to_utf8(name));
}

bool JSAPI::HasProperty(const std::wstring& name) const {
  return HasProperty(wstring_to_utf8(name));
}

JSAPIPtr JSAPI::GetMethodObject(const std::wstring& name) {
  return GetMethodObject(wstring_to_utf8(name));
}

variant JSAPI::GetProperty(const std::wstring& name) { return GetProperty(wstring_to_utf8(name)); }

void JSAPI::SetProperty(const std::wstring& name, const variant& value) {
  SetProperty(wstring_to_utf8(name), value);
}

void JSAPI::RemoveProperty(const std::wstring& name) { RemoveProperty(wstring_to_utf8(name)); }

variant JSAPI::Invoke(const std::wstring& name, const VariantList& args) {
  return Invoke(wstring_to_utf8(name), args);
}

}  // namespace FB
