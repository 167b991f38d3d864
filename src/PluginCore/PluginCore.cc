/*
 * Implements window attach and detach, the ready step that schedules the page's onload handler,
 * lazy creation of the root scriptable object, a windowless flag decided once, and parameter
 * storage. setParams must come before setReady and wantsWindowless, which read the stored
 * parameters.
 */
#include "PluginCore/PluginCore.h"

#include <exception>

#include <boost/algorithm/string/predicate.hpp>

#include "PluginCore/PluginWindow.h"
#include "ScriptingCore/JSAPI.h"
#include "ScriptingCore/JSObject.h"

namespace FB {

PluginCore::PluginCore() : m_window(nullptr), m_windowless(kUndecided) {}

PluginCore::~PluginCore() {
  // The host may outlive the instance in pending calls; make sure it is
  // shut down before our scriptable object and parameters go.
  shutdownHost();
}

void PluginCore::setBrowserHost(const BrowserHostPtr& host) { m_host = host; }

void PluginCore::SetWindow(PluginWindow* window) {
  // Detaches from a different old window first; setting the same window again skips ClearWindow
  // and only attaches again.
  if (m_window && m_window != window) ClearWindow();
  m_window = window;
  if (window) window->attachSink(this);
}

void PluginCore::ClearWindow() {
  if (!m_window) return;
  m_window->detachSink(this);
  m_window = nullptr;
}

bool PluginCore::setReady() {
  bool scheduled = false;
  // Any throw, from the conversion or from scheduling, counts as not scheduled, and onPluginReady
  // still runs.
  try {
    VariantMap::const_iterator it = m_params.find("onload");
    if (it != m_params.end()) {
      JSObjectPtr handler = it->second.convert_cast<JSObjectPtr>();
      if (handler) scheduled = scheduleOnload(handler);
    }
  } catch (...) {
    scheduled = false;
  }
  onPluginReady(scheduled);
  return scheduled;
}

JSAPIPtr PluginCore::rootScriptableObject() {
  if (!m_scriptableObject) m_scriptableObject = makeScriptableObject();
  return m_scriptableObject;
}

bool PluginCore::wantsWindowless() {
  if (m_windowless != kUndecided) return m_windowless == kYes;
  bool answer = false;
  VariantMap::const_iterator it = m_params.find("windowless");
  if (it != m_params.end()) {
    try {
      // A value that does not convert decides false, and that false is cached like any other
      // answer.
      answer = it->second.convert_cast<bool>();
    } catch (const std::exception&) {
      answer = false;
    }
  }
  m_windowless = answer ? kYes : kNo;
  return answer;
}

void PluginCore::setParams(const VariantMap& params) {
  for (const VariantMap::value_type& entry : params) {
    const std::string& name = entry.first;
    try {
      // Text starting with "on" becomes the page object it names, as with onload="init"; when the
      // lookup throws, as it does without a host, or the value is not text, the raw value is kept.
      std::string text = entry.second.convert_cast<std::string>();
      if (boost::algorithm::starts_with(name, "on")) {
        m_params[name] = variant(pageHandlerNamed(text));
      } else {
        m_params[name] = entry.second;
      }
    } catch (const std::exception&) {
      m_params[name] = entry.second;
    }
  }
}

boost::optional<std::string> PluginCore::paramText(const std::string& name) const {
  VariantMap::const_iterator it = m_params.find(name);
  if (it == m_params.end()) return boost::none;
  return it->second.convert_cast<std::string>();
}

variant PluginCore::paramValue(const std::string& name) const {
  VariantMap::const_iterator it = m_params.find(name);
  return it == m_params.end() ? variant() : it->second;
}

}  // namespace FB
