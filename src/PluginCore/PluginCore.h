#ifndef PLUGINCORE_PLUGINCORE_H_
#define PLUGINCORE_PLUGINCORE_H_

// FB::PluginCore: base of a plug-in's own object, one per instance. It holds
// the browser host, the embedding parameters, the current window and the root
// scriptable object, and runs the parameter, ready and window logic. All of it
// runs on the browser's main thread.

#include <string>

#include <boost/optional.hpp>

#include "PluginCore/PluginEventSink.h"
#include "ScriptingCore/APITypes.h"
#include "ScriptingCore/variant.h"

namespace FB {

class PluginWindow;
class BrowserStreamRequest;

class PluginCore : public PluginEventSink {
 public:
  PluginCore();
  virtual ~PluginCore();

  virtual void setBrowserHost(const BrowserHostPtr& host);
  virtual PluginWindow* currentWindow() const { return m_window; }
  // Attaches this core to the window; the attached event arrives before the
  // call returns.
  virtual void SetWindow(PluginWindow* window);
  virtual void ClearWindow();
  // Schedules the page's "onload" handler, if any; true when scheduled.
  virtual bool setReady();
  virtual void onPluginReady(bool /*scheduled*/) {}
  virtual void onShutdown() {}
  virtual JSAPIPtr makeScriptableObject() = 0;
  // Made on first use and kept.
  virtual JSAPIPtr rootScriptableObject();
  // Decided once from the "windowless" parameter, then fixed.
  virtual bool wantsWindowless();
  // Adds to the parameters; names beginning with "on" are page handlers,
  // stored as the page object the text names when there is one.
  virtual void setParams(const VariantMap& params);
  virtual boost::optional<std::string> paramText(const std::string& name) const;
  virtual variant paramValue(const std::string& name) const;
  // Browser-started streams; the base accepts none.
  virtual bool onUnsolicitedStream(const BrowserStreamRequest& /*req*/) { return false; }
  virtual BrowserHostPtr browserHost() const { return m_host; }

  const VariantMap& params() const { return m_params; }

 protected:
  // The page window's property `name` as a page object; throws when there
  // is none to read.
  JSObjectPtr pageHandlerNamed(const std::string& name) const;
  // Asks the host to call `handler` with the root object after a delay.
  bool scheduleOnload(const JSObjectPtr& handler);
  void shutdownHost();

  BrowserHostPtr m_host;
  VariantMap m_params;
  PluginWindow* m_window;
  JSAPIPtr m_scriptableObject;
  enum Windowless { kNo = 0, kYes = 1, kUndecided = 2 } m_windowless;
};

typedef boost::shared_ptr<PluginCore> PluginCorePtr;

}  // namespace FB

#endif  // PLUGINCORE_PLUGINCORE_H_
