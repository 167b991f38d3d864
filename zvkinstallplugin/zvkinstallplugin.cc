#include "zvkinstallplugin/zvkinstallplugin.h"

#include <boost/make_shared.hpp>

#include "common/productlogging.h"
#include "common/sitecheck.h"
#include "PluginCore/PluginEvent.h"
#include "ScriptingCore/BrowserHost.h"
#include "ScriptingCore/DOM/Window.h"
#include "ScriptingCore/script_error.h"
#include "talk/base/logging.h"
#include "zvkinstallplugin/zvkinstallpluginAPI.h"

namespace zvk {

const char kRefusalText[] = "File corrupted. Try re-installing the plugin.";
// The browser host's own words for it.
const char kNoWindowText[] = "Cannot find HTML window";

zvkinstallplugin::zvkinstallplugin() : m_verdict(kUnjudged) {
  talk_base::InitProductLogging();
  LOG(LS_INFO) << "Creating zvkautoinstall plugin ";
}

zvkinstallplugin::~zvkinstallplugin() {
  // The scripting object goes first; the core's part then shuts the host
  // down, which lets go of what it still held for the page.
  m_scriptableObject.reset();
  LOG(LS_INFO) << "destructing zvkautoinstall plugin ";
}

bool zvkinstallplugin::handlePluginEvent(FB::PluginEvent* evt, FB::PluginEventSource* src) {
  if (dynamic_cast<FB::AttachedEvent*>(evt)) return onWindowAttached(src);
  if (dynamic_cast<FB::DetachedEvent*>(evt)) return onWindowDetached(src);
  // Input is not ours: the browser keeps its default handling.
  return false;
}

bool zvkinstallplugin::onWindowAttached(FB::PluginEventSource* /*window*/) {
  // A refusal here ends the browser's window set-up call with an error; the
  // instance itself stays refused.
  ensurePageServed();
  return false;
}

void zvkinstallplugin::onPluginReady(bool scheduled) {
  LOG(LS_INFO) << "onPluginReady " << (scheduled ? 1 : 0);
}

FB::JSAPIPtr zvkinstallplugin::makeScriptableObject() {
  boost::shared_ptr<zvkinstallplugin> self =
      boost::static_pointer_cast<zvkinstallplugin>(shared_from_this());
  return boost::make_shared<zvkinstallpluginAPI>(self, browserHost());
}

void zvkinstallplugin::ensurePageServed() {
  if (m_verdict == kUnjudged) m_verdict = judgePage();
  if (m_verdict == kNoWindow) throw FB::script_error(kNoWindowText);
  if (m_verdict == kRefused) throw FB::script_error(kRefusalText);
}

zvkinstallplugin::Verdict zvkinstallplugin::judgePage() {
  FB::DOM::WindowPtr window;
  try {
    window = pageWindow();
  } catch (const std::exception& e) {
    // Nothing is known of the page, so it is not served; but nothing says it
    // is another site's either, nor that the plug-in is damaged.
    LOG(LS_ERROR) << "Page window unknown: " << e.what();
    return kNoWindow;
  }
  const bool allowed = pageIsAllowed(*window);
  LOG(LS_INFO) << (allowed ? "Site is VALID " : "Site is INVALID ");
  return allowed ? kServed : kRefused;
}

FB::DOM::WindowPtr zvkinstallplugin::pageWindow() {
  FB::BrowserHostPtr host = browserHost();
  FB::DOM::WindowPtr window = host ? host->getDOMWindow() : FB::DOM::WindowPtr();
  if (!window) throw std::runtime_error(kNoWindowText);
  return window;
}

bool zvkinstallplugin::pageIsAllowed(const FB::DOM::Window& window) {
  try {
    return isPageAllowed(window.pageLocation(), documentOrigin());
  } catch (const std::exception& e) {
    // A page whose location cannot be read is not known to be ours.
    LOG(LS_ERROR) << "Page location unknown: " << e.what();
    return false;
  }
}

boost::optional<std::string> zvkinstallplugin::documentOrigin() {
  FB::BrowserHostPtr host = browserHost();
  return host ? host->getDocumentOrigin() : boost::none;
}

}  // namespace zvk
