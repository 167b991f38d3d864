/*
 * Implements what the plug-in's own scriptable objects share. It keeps a zone stack whose member
 * lock is held from pushZone until the matching popZone, per-page tables of event listeners and
 * interface objects guarded by the event lock, and a list of weakly held proxies. Firing an event
 * first re-fires it on each live proxy, with this object swapped for the proxy in the values. It
 * then delivers the event to copies of the listener tables, so the page is called with no event
 * lock held. FireEvent passes its arguments as they are, while FireJSEvent wraps them in one event
 * object built by CreateEvent.
 */
#include "ScriptingCore/JSAPIImpl.h"

#include <mutex>

#include <boost/make_shared.hpp>

#include "ScriptingCore/JSObject.h"
#include "ScriptingCore/utf8_tools.h"

namespace FB {

typedef boost::recursive_mutex::scoped_lock ScopedLock;

// The stack starts with the given zone as its bottom entry, the default that setDefaultZone
// replaces; pushes and pops kept in pairs leave it in place.
JSAPIImpl::JSAPIImpl(const SecurityZone& zone)
    : m_memberState(boost::make_shared<MemberAnswersState>(zone)), m_valid(true) {
  m_zoneStack.push_back(zone);
  registerEvent("onload");
}

JSAPIImpl::~JSAPIImpl() {}

// Once cleared, FireEvent and FireJSEvent return without firing anything.
void JSAPIImpl::invalidate() { m_valid = false; }

// The lock stays held until the matching popZone, but only once the zone
// is on the stack: a push that throws leaves it as it found it.
void JSAPIImpl::pushZone(const SecurityZone& zone) {
  std::unique_lock<MemberLock> held(m_zoneMutex);
  m_zoneStack.push_back(zone);
  // The shared state tracks the top, so readers that take no lock see the pushed zone at once.
  m_memberState->zone = zone;
  held.release();
}

// Example: with zone A as default, pushZone(B) gives the stack A, B with B current; popZone
// returns to A alone with A current, and releases the lock that pushZone kept.
void JSAPIImpl::popZone() {
  m_zoneStack.pop_back();
  if (!m_zoneStack.empty()) m_memberState->zone = m_zoneStack.back();
  m_zoneMutex.unlock();
}

void JSAPIImpl::setDefaultZone(const SecurityZone& zone) {
  MemberLock::Scope lock(m_zoneMutex);
  // Only the bottom entry changes and the current zone stays the top: with A below B,
  // setDefaultZone(C) gives C below B, and B stays current.
  m_zoneStack.front() = zone;
  m_memberState->zone = m_zoneStack.back();
}

SecurityZone JSAPIImpl::getDefaultZone() const {
  MemberLock::Scope lock(m_zoneMutex);
  return m_zoneStack.front();
}

SecurityZone JSAPIImpl::getZone() const {
  MemberLock::Scope lock(m_zoneMutex);
  return m_zoneStack.back();
}

void JSAPIImpl::registerEventMethod(const std::string& name, const JSObjectPtr& event) {
  if (!event) throw invalid_arguments();
  ScopedLock lock(m_eventMutex);
  // Listeners are kept per page, keyed by the listener's context; a context seen here for the
  // first time gets an empty table.
  EventMultiMap& listeners = m_eventMap[event->getEventContext()];
  auto range = listeners.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) {
    // A listener whose event id is already listed under this name is ignored, so registering it
    // twice leaves one entry.
    if (it->second->getEventId() == event->getEventId()) return;
  }
  // The hint at the end of the name's range puts the new listener after the existing ones, so
  // delivery keeps the order of registration.
  listeners.insert(range.second, EventMultiMap::value_type(name, event));
}

void JSAPIImpl::unregisterEventMethod(const std::string& name, const JSObjectPtr& event) {
  if (!event) throw invalid_arguments();
  ScopedLock lock(m_eventMutex);
  EventMultiMap& listeners = m_eventMap[event->getEventContext()];
  auto range = listeners.equal_range(name);
  // Only the first entry with the same event id is removed; when none matches, nothing changes.
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second->getEventId() == event->getEventId()) {
      listeners.erase(it);
      return;
    }
  }
}

// A missing object is refused like a missing handler rather than followed.
void JSAPIImpl::registerEventInterface(const JSObjectPtr& event) {
  if (!event) throw invalid_arguments();
  ScopedLock lock(m_eventMutex);
  // Keyed by the object's address, so registering the same object again replaces its entry instead
  // of adding one.
  m_evtIfaces[event->getEventContext()][event.get()] = event;
}

void JSAPIImpl::unregisterEventInterface(const JSObjectPtr& event) {
  if (!event) throw invalid_arguments();
  ScopedLock lock(m_eventMutex);
  auto context = m_evtIfaces.find(event->getEventContext());
  // find rather than operator[], so an unknown context adds no empty table.
  if (context != m_evtIfaces.end()) context->second.erase(event.get());
}

void JSAPIImpl::registerEvent(const std::wstring& name) { registerEvent(wstring_to_utf8(name)); }

void JSAPIImpl::registerProxy(const JSAPIImplWeakPtr& proxy) {
  ScopedLock lock(m_proxyMutex);
  // There is no duplicate check, so a proxy added twice is fired twice.
  m_proxies.push_back(proxy);
}

void JSAPIImpl::unregisterProxy(const JSAPIImplPtr& proxy) {
  ScopedLock lock(m_proxyMutex);
  // Every entry for this proxy is removed; expired entries stay for fireOnProxies to prune.
  for (auto it = m_proxies.begin(); it != m_proxies.end();) {
    JSAPIImplPtr held = it->lock();
    if (held && held == proxy) {
      it = m_proxies.erase(it);
    } else {
      ++it;
    }
  }
}

template <class Fire>
void JSAPIImpl::fireOnProxies(Fire fire) {
  // The proxy mutex is recursive, so a handler on this thread that registers a proxy does not
  // block on it.
  ScopedLock lock(m_proxyMutex);
  // By index: a proxy's handlers may register further proxies meanwhile.
  for (std::size_t i = 0; i < m_proxies.size();) {
    JSAPIImplPtr proxy = m_proxies[i].lock();
    if (!proxy) {
      // The index stays put, since the next entry moves into slot i.
      m_proxies.erase(m_proxies.begin() + i);
      continue;
    }
    fire(proxy);
    ++i;
  }
}

void JSAPIImpl::snapshotListeners(EventContextMap& events, EventIfaceContextMap& ifaces) const {
  ScopedLock lock(m_eventMutex);
  // The copies let delivery call the page without the lock, unaffected by registrations made
  // meanwhile.
  events = m_eventMap;
  ifaces = m_evtIfaces;
}

void JSAPIImpl::FireEvent(const std::wstring& name, const VariantList& args) {
  FireEvent(wstring_to_utf8(name), args);
}

void JSAPIImpl::FireEvent(const std::string& name, const VariantList& args) {
  if (!m_valid) return;
  // shared_from_this needs the object to be owned by a shared pointer.
  JSAPIPtr self(shared_from_this());
  // Proxies fire first, so their listeners see the proxy, not this object, in the arguments.
  fireOnProxies([&](const JSAPIImplPtr& proxy) {
    proxy->FireEvent(name, replaceObject(args, self, proxy).cast<VariantList>());
  });
  DeliverEvent(name, args);
}

namespace {

// Copies the listeners under `name`, in registration order.
std::vector<JSObjectPtr> listenersNamed(const std::multimap<std::string, JSObjectPtr>& listeners,
                                        const std::string& name) {
  std::vector<JSObjectPtr> out;
  auto range = listeners.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
  return out;
}

}  // namespace

// Listeners are called without the event lock, from a copy of the tables.
// Where a page object can call many functions in one go, each page gets one
// combined call carrying its listeners and interface objects.
void JSAPIImpl::DeliverEvent(const std::string& name, const VariantList& args) {
  EventContextMap events;
  EventIfaceContextMap ifaces;
  snapshotListeners(events, ifaces);

  std::set<void*> served;
  for (const auto& context : events) {
    // Once any listener of this page has been called alone, the rest are too, so no combined call
    // repeats it.
    bool calledSingly = false;
    for (const JSObjectPtr& listener : listenersNamed(context.second, name)) {
      if (!listener->isValid()) continue;
      // Example: A then B under the name. If A supports combined calls, one call carries A, B and
      // every interface object of the page, and the page is marked served. Otherwise A and then B
      // are each called alone, even when B supports it.
      if (!calledSingly && listener->supportsOptimizedCalls()) {
        served.insert(context.first);
        std::vector<JSObjectPtr> contextIfaces;
        for (const auto& iface : ifaces[context.first]) contextIfaces.push_back(iface.second);
        listener->callMultipleFunctions(name, args, listenersNamed(context.second, name),
                                        contextIfaces);
        break;
      }
      // An empty name calls the listener function itself.
      listener->InvokeAsync("", args);
      calledSingly = true;
    }
  }

  for (const auto& context : ifaces) {
    // Pages whose interface objects a combined call already reached are skipped.
    if (served.count(context.first)) continue;
    std::vector<JSObjectPtr> notCalled;
    for (const auto& iface : context.second) notCalled.push_back(iface.second);
    // Example: X, Y, Z in address order, with only Y valid and supporting combined calls. X is
    // called alone with the event name as its method, then Y gets one combined call carrying Y and
    // Z.
    for (std::size_t i = 0; i < notCalled.size(); ++i) {
      const JSObjectPtr& iface = notCalled[i];
      if (iface->isValid() && iface->supportsOptimizedCalls()) {
        // Only the objects not already called one by one.
        iface->callMultipleFunctions(
            name, args, std::vector<JSObjectPtr>(),
            std::vector<JSObjectPtr>(notCalled.begin() + i, notCalled.end()));
        break;
      }
      iface->InvokeAsync(name, args);
    }
  }
}

void JSAPIImpl::FireJSEvent(const std::string& name, const VariantMap& members,
                            const VariantList& arguments) {
  if (!m_valid) return;
  JSAPIPtr self(shared_from_this());
  fireOnProxies([&](const JSAPIImplPtr& proxy) {
    proxy->FireJSEvent(name, replaceObject(members, self, proxy).cast<VariantMap>(),
                       replaceObject(arguments, self, proxy).cast<VariantList>());
  });

  // Each listener gets one argument, the event object, with this object as target.
  VariantList eventArgs(1, variant(CreateEvent(self, name, members, arguments)));
  EventContextMap events;
  EventIfaceContextMap ifaces;
  snapshotListeners(events, ifaces);
  // Unlike DeliverEvent, every listener and interface object is called alone, with no combined
  // calls.
  for (const auto& context : events) {
    for (const JSObjectPtr& listener : listenersNamed(context.second, name)) {
      listener->InvokeAsync("", eventArgs);
    }
  }
  for (const auto& context : ifaces) {
    for (const auto& iface : context.second) iface.second->InvokeAsync(name, eventArgs);
  }
}

void JSAPIImpl::FireJSEvent(const std::string& name, const VariantMap& members) {
  FireJSEvent(name, members, VariantList());
}

void JSAPIImpl::FireJSEvent(const std::string& name, const VariantList& arguments) {
  FireJSEvent(name, VariantMap(), arguments);
}

VariantMap CreateEvent(const JSAPIPtr& api, const std::string& name, const VariantMap& members,
                       const VariantList& arguments) {
  // The standard fields go in first. insert skips keys already present, so members cannot replace
  // them, while "arguments" is assigned last and replaces any member of that name.
  VariantMap event;
  event["type"] = name;
  event["target"] = api;
  event["currentTarget"] = api;
  // 2 is the DOM's at-target phase.
  event["eventPhase"] = 2;
  event["bubbles"] = false;
  event["cancelable"] = false;
  event["namespaceURI"] = name;
  event.insert(members.begin(), members.end());
  event["arguments"] = arguments;
  return event;
}

VariantMap CreateEvent(const JSAPIPtr& api, const std::string& name, const VariantMap& members) {
  return CreateEvent(api, name, members, VariantList());
}

VariantMap CreateEvent(const JSAPIPtr& api, const std::string& name, const VariantList& arguments) {
  return CreateEvent(api, name, VariantMap(), arguments);
}

// Only identity counts. Another JSAPIPtr, or any value that is neither list nor map, comes back
// unchanged. Lists and maps are rebuilt at any depth, so a list holding `from` and a map whose "a"
// is `from` gets `to` in both places.
variant replaceObject(const variant& value, const JSAPIPtr& from, const JSAPIPtr& to) {
  if (value.is_of_type<JSAPIPtr>()) {
    return value.cast<JSAPIPtr>() == from ? variant(to) : value;
  }
  if (value.is_of_type<VariantList>()) {
    VariantList out;
    for (const variant& element : value.cast<VariantList>()) {
      out.push_back(replaceObject(element, from, to));
    }
    return out;
  }
  if (value.is_of_type<VariantMap>()) {
    VariantMap out;
    for (const auto& entry : value.cast<VariantMap>()) {
      out[entry.first] = replaceObject(entry.second, from, to);
    }
    return out;
  }
  return value;
}

}  // namespace FB
