#ifndef ZVKINSTALLPLUGIN_ZVKINSTALLPLUGIN_H_
#define ZVKINSTALLPLUGIN_ZVKINSTALLPLUGIN_H_

// zvkinstallplugin: the installer plug-in's object, one per embedding
// element. It sets up the product log, hands the browser its scripting
// object, and serves only pages of the vendor's domains. The page is judged
// once: when the window is attached, or at the first member call when no
// window came first (an element without size may never get one). A refused
// instance stays refused: every member of its scripting object then fails,
// with the refusal for a page of another site and with the browser host's
// "Cannot find HTML window" when the browser gave no page window to judge.
// Main thread only.

#include <string>

#include <boost/optional.hpp>

#include "PluginCore/PluginCore.h"

namespace FB {
namespace DOM {
class Window;
typedef boost::shared_ptr<Window> WindowPtr;
}  // namespace DOM
}  // namespace FB

namespace zvk {

// The script error a refused page sees.
extern const char kRefusalText[];  // "File corrupted. Try re-installing the plugin."

class zvkinstallplugin : public FB::PluginCore {
 public:
  zvkinstallplugin();
  ~zvkinstallplugin() override;

  bool handlePluginEvent(FB::PluginEvent* evt, FB::PluginEventSource* src) override;
  void onPluginReady(bool scheduled) override;
  void onShutdown() override {}
  FB::JSAPIPtr makeScriptableObject() override;
  // Always asks for a window, whatever the page's "windowless" says.
  bool wantsWindowless() override { return false; }

  // Judges the page if that has not happened yet; throws FB::script_error
  // with kRefusalText when it is refused, with "Cannot find HTML window"
  // when there was no page window to judge.
  void ensurePageServed();

 protected:
  virtual bool onWindowAttached(FB::PluginEventSource* window);
  virtual bool onWindowDetached(FB::PluginEventSource* /*window*/) { return false; }

 private:
  enum Verdict { kUnjudged, kServed, kRefused, kNoWindow };

  Verdict judgePage();
  // The page window; std::runtime_error when the browser gives none.
  FB::DOM::WindowPtr pageWindow();
  bool pageIsAllowed(const FB::DOM::Window& window);
  // The browser's word on the document's origin; none when it does not say.
  boost::optional<std::string> documentOrigin();

  Verdict m_verdict;
};

}  // namespace zvk

#endif  // ZVKINSTALLPLUGIN_ZVKINSTALLPLUGIN_H_
