#ifndef SCRIPTINGCORE_JSFUNCTION_H_
#define SCRIPTINGCORE_JSFUNCTION_H_

// FB::JSFunction: one method of one of the plug-in's own scriptable objects
// as a value the page can hold and call (directly, or with "call" and
// "apply"). It keeps its owner only weakly, so it never keeps a destroyed
// plug-in object alive.

#include <string>

#include "ScriptingCore/JSAPIAuto.h"

namespace FB {

class JSFunction : public JSAPIAuto {
 public:
  JSFunction(const JSAPIWeakPtr& owner, const std::string& method, const SecurityZone& zone);
  JSFunction(const JSAPIWeakPtr& owner, const std::wstring& method, const SecurityZone& zone);
  ~JSFunction() override;

  using JSAPIAuto::HasMethod;
  using JSAPIAuto::HasMethodObject;
  using JSAPIAuto::HasProperty;
  using JSAPIAuto::Invoke;
  bool HasMethod(const std::string& name) const override;
  bool HasMethodObject(const std::string& name) const override { return false; }
  bool HasProperty(const std::string& name) const override;
  variant Invoke(const std::string& name, const VariantList& args) override;

  // Calls the owner's method with `args`, in this function's zone.
  virtual variant exec(const VariantList& args);
  // A page's f.call(thisValue, a, b): the this-value is dropped.
  virtual variant call(const VariantList& args);
  // A page's f.apply(thisValue, [a, b]).
  virtual variant apply(const VariantList& args);

 protected:
  JSAPIWeakPtr m_owner;
  std::string m_methodName;
};

}  // namespace FB

#endif  // SCRIPTINGCORE_JSFUNCTION_H_
