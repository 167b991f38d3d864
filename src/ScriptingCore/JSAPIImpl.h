#ifndef SCRIPTINGCORE_JSAPIIMPL_H_
#define SCRIPTINGCORE_JSAPIIMPL_H_

// FB::JSAPIImpl: what all of the plug-in's own scriptable objects share: a
// validity flag, the stack of security zones with the object's member lock,
// the page's event listeners with the event firing, and proxies that receive
// every event fired on this object.

#include <atomic>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/thread/recursive_mutex.hpp>

#include "ScriptingCore/JSAPI.h"
#include "ScriptingCore/MemberLock.h"

namespace FB {

class JSAPIImpl : public JSAPI {
 public:
  explicit JSAPIImpl(const SecurityZone& zone = SecurityScope_Public);
  ~JSAPIImpl() override;

  void invalidate() override;

  // pushZone takes the member lock and keeps it until the matching popZone,
  // which must come from the same thread.
  void pushZone(const SecurityZone& zone) override;
  void popZone() override;
  void setDefaultZone(const SecurityZone& zone) override;
  SecurityZone getDefaultZone() const override;
  SecurityZone getZone() const override;

  using JSAPI::registerEventMethod;
  using JSAPI::unregisterEventMethod;
  void registerEventMethod(const std::string& name, const JSObjectPtr& event) override;
  void unregisterEventMethod(const std::string& name, const JSObjectPtr& event) override;
  void registerEventInterface(const JSObjectPtr& event) override;
  void unregisterEventInterface(const JSObjectPtr& event) override;

  virtual void DeliverEvent(const std::string& name, const VariantList& args);
  virtual void FireEvent(const std::wstring& name, const VariantList& args);
  virtual void FireEvent(const std::string& name, const VariantList& args);
  virtual void FireJSEvent(const std::string& name, const VariantMap& members,
                           const VariantList& arguments);
  virtual void FireJSEvent(const std::string& name, const VariantMap& members);
  virtual void FireJSEvent(const std::string& name, const VariantList& arguments);
  virtual void registerEvent(const std::string& name) {}
  virtual void registerEvent(const std::wstring& name);
  virtual void registerProxy(const JSAPIImplWeakPtr& proxy);
  virtual void unregisterProxy(const JSAPIImplPtr& proxy);

  bool isValidObject() const { return m_valid; }

 protected:
  // Listeners by the page (context) they belong to, then by event name in
  // the order they were added.
  typedef std::multimap<std::string, JSObjectPtr> EventMultiMap;
  typedef std::map<void*, EventMultiMap> EventContextMap;
  // Interface objects by context, then by the object's address.
  typedef std::map<void*, JSObjectPtr> EventIfaceMap;
  typedef std::map<void*, EventIfaceMap> EventIfaceContextMap;
  typedef std::vector<JSAPIImplWeakPtr> ProxyList;

  EventContextMap m_eventMap;
  EventIfaceContextMap m_evtIfaces;
  ProxyList m_proxies;
  mutable boost::recursive_mutex m_eventMutex;
  mutable boost::recursive_mutex m_proxyMutex;
  // Guards the zone stack; JSAPIAuto guards its member tables with it too.
  mutable MemberLock m_zoneMutex;
  std::deque<SecurityZone> m_zoneStack;
  // Holds the top of the zone stack, for readers that take no lock, and
  // the version of the members that JSAPIAuto keeps.
  boost::shared_ptr<MemberAnswersState> m_memberState;
  std::atomic<bool> m_valid;

 private:
  // Re-fires on every live proxy, with this object replaced by the proxy in
  // the values; `fire` does the firing on one proxy with rewritten values.
  template <class Fire>
  void fireOnProxies(Fire fire);
  void snapshotListeners(EventContextMap& events, EventIfaceContextMap& ifaces) const;
};

// Builds the event object that FireJSEvent hands to the page: the standard
// event fields, then `members` (which cannot override them), then
// "arguments".
VariantMap CreateEvent(const JSAPIPtr& api, const std::string& name, const VariantMap& members,
                       const VariantList& arguments);
VariantMap CreateEvent(const JSAPIPtr& api, const std::string& name, const VariantMap& members);
VariantMap CreateEvent(const JSAPIPtr& api, const std::string& name, const VariantList& arguments);

// `value` with every occurrence of `from` (held as JSAPIPtr, also inside
// lists and maps) replaced by `to`.
variant replaceObject(const variant& value, const JSAPIPtr& from, const JSAPIPtr& to);

}  // namespace FB

#endif  // SCRIPTINGCORE_JSAPIIMPL_H_
