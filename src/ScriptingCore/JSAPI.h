#ifndef SCRIPTINGCORE_JSAPI_H_
#define SCRIPTINGCORE_JSAPI_H_

// FB::JSAPI: the interface of every object page scripts can see, the
// plug-in's own objects and the page's objects as the plug-in sees them.
// Names are UTF-8; each wide-name form converts its name and calls the narrow
// form, so only the narrow forms carry behaviour.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>

#include "ScriptingCore/APITypes.h"
#include "ScriptingCore/script_error.h"
#include "ScriptingCore/variant.h"

namespace FB {

// Always owned through JSAPIPtr, so that it can hand out references to itself.
class JSAPI : public boost::enable_shared_from_this<JSAPI>, private boost::noncopyable {
 public:
  JSAPI() {}
  virtual ~JSAPI() {}

  virtual void invalidate() = 0;
  // Called when the page's host goes away.
  virtual void shutdown() {}

  virtual void pushZone(const SecurityZone& zone) {}
  virtual void popZone() {}
  virtual void setDefaultZone(const SecurityZone& zone) {}
  virtual SecurityZone getDefaultZone() const { return SecurityScope_Public; }
  virtual SecurityZone getZone() const { return SecurityScope_Public; }

  virtual void registerEventMethod(const std::string& name, const JSObjectPtr& event);
  virtual void registerEventMethod(const std::wstring& name, const JSObjectPtr& event);
  virtual void unregisterEventMethod(const std::string& name, const JSObjectPtr& event);
  virtual void unregisterEventMethod(const std::wstring& name, const JSObjectPtr& event);
  virtual void registerEventInterface(const JSObjectPtr& event);
  virtual void unregisterEventInterface(const JSObjectPtr& event);

  virtual void getMemberNames(std::vector<std::wstring>& names) const;
  virtual void getMemberNames(std::vector<std::string>& names) const = 0;
  virtual std::size_t getMemberCount() const = 0;

  virtual bool HasMethod(const std::wstring& name) const;
  virtual bool HasMethod(const std::string& name) const = 0;
  virtual bool HasMethodObject(const std::wstring& name) const;
  virtual bool HasMethodObject(const std::string& name) const { return false; }
  virtual bool HasProperty(const std::wstring& name) const;
  virtual bool HasProperty(const std::string& name) const = 0;
  virtual bool HasProperty(int index) const = 0;

  virtual JSAPIPtr GetMethodObject(const std::wstring& name);
  virtual JSAPIPtr GetMethodObject(const std::string& name) { return JSAPIPtr(); }
  virtual variant GetProperty(const std::wstring& name);
  virtual variant GetProperty(const std::string& name) = 0;
  virtual void SetProperty(const std::wstring& name, const variant& value);
  virtual void SetProperty(const std::string& name, const variant& value) = 0;
  virtual variant GetProperty(int index) = 0;
  virtual void SetProperty(int index, const variant& value) = 0;
  virtual void RemoveProperty(const std::wstring& name);
  virtual void RemoveProperty(const std::string& name) = 0;
  virtual void RemoveProperty(int index) = 0;

  // An empty name calls the object itself as a function.
  virtual variant Invoke(const std::wstring& name, const VariantList& args);
  virtual variant Invoke(const std::string& name, const VariantList& args) = 0;
  virtual variant Construct(const VariantList& args) = 0;

  // What the answers of HasMethod, HasMethodObject and HasProperty by name,
  // and the function objects of GetMethodObject, depend on. While it stays
  // the same, so do they, and a caller that asks often (the browser asks
  // before every call) may keep them.
  struct MemberAnswersKey {
    uint64_t version;
    SecurityZone zone;
    bool operator==(const MemberAnswersKey& other) const {
      return version == other.version && zone == other.zone;
    }
  };
  // Where an object keeps that key: apart from the object, so that a caller
  // may hold it beside a weak reference to the object and read the key
  // without locking either.
  class MemberAnswersState : private boost::noncopyable {
   public:
    explicit MemberAnswersState(SecurityZone zone) : version(1), zone(zone) {}
    MemberAnswersKey key() const { return MemberAnswersKey{version.load(), zone.load()}; }

    std::atomic<uint64_t> version;
    std::atomic<SecurityZone> zone;
  };
  typedef boost::shared_ptr<const MemberAnswersState> MemberAnswersStatePtr;
  // Null (the default) promises nothing: such an object's answers are never
  // kept.
  virtual MemberAnswersStatePtr memberAnswersState() const { return MemberAnswersStatePtr(); }
  // The current key; a version of 0 when the object promises nothing.
  MemberAnswersKey memberAnswersKey() const {
    MemberAnswersStatePtr state = memberAnswersState();
    return state ? state->key() : MemberAnswersKey{0, 0};
  }
};

// Keeps `zone` as the object's current zone for the life of the scope. The
// object's member lock stays held meanwhile, so other threads wait.
class ZoneScope : private boost::noncopyable {
 public:
  ZoneScope(JSAPI* api, const SecurityZone& zone) : api_(api) { api_->pushZone(zone); }
  ZoneScope(const JSAPIPtr& api, const SecurityZone& zone) : held_(api), api_(api.get()) {
    api_->pushZone(zone);
  }
  ~ZoneScope() { api_->popZone(); }

 private:
  JSAPIPtr held_;
  JSAPI* api_;
};

}  // namespace FB

#endif  // SCRIPTINGCORE_JSAPI_H_
