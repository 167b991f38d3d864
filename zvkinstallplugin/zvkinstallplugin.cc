#include "zvkinstallplugin/zvkinstallplugin.h"

#include <boost/make_shared.hpp>

#include "NpapiCore/NpapiBrowserHost.h"
#include "PluginCore/PluginEvent.h"
#include "ScriptingCore/BrowserHost.h"
#include "ScriptingCore/DOM/Window.h"
#include "ScriptingCore/script_error.h"
#include "common/sitecheck.h"
#include "talk/base/logging.h"
#include "talk/base/productlogging.h"
#include "zvkinstallplugin/zvkinstallpluginAPI.h"

namespace zvk {

const char kRefusalText[] = "File corrupted. Try re-installing the plugin.";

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
  if (m_verdict == kUnjudged) {
    const bool allowed = pageIsAllowed();
    m_verdict = allowed ? kServed : kRefused;
    LOG(LS_INFO) << (allowed ? "Site is VALID " : "Site is INVALID ");
  }
  if (m_verdict == kRefused) throw FB::script_error(kRefusalText);
}

bool zvkinstallplugin::pageIsAllowed() {
  try {
    return isPageAllowed(pageLocation(), documentOrigin());
  } catch (const std::exception& e) {
    // A page whose location cannot be read is not known to be ours.
    LOG(LS_ERROR) << "Page location unknown: " << e.what();
    return false;
  }
}

std::string zvkinstallplugin::pageLocation() {
  FB::BrowserHostPtr host = browserHost();
  if (!host) throw std::runtime_error("no browser host");
  return host->getDOMWindow()->pageLocation();
}

boost::optional<std::string> zvkinstallplugin::documentOrigin() {
  boost::shared_ptr<FB::Npapi::NpapiBrowserHost> host =
      boost::dynamic_pointer_cast<FB::Npapi::NpapiBrowserHost>(browserHost());
  if (!host) return boost::none;
  char* origin = nullptr;
  if (host->GetValue(NPNVdocumentOrigin, &origin) != NPERR_NO_ERROR || !origin) {
    return boost::none;
  }
  std::string text(origin);
  host->MemFree(origin);
  return text;
}

}  // namespace zvk
