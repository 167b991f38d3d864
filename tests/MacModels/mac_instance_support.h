#ifndef TESTS_MACMODELS_MAC_INSTANCE_SUPPORT_H_
#define TESTS_MACMODELS_MAC_INSTANCE_SUPPORT_H_

// The macOS instance in-process on a live NPP of the fake browser (an
// instance of its stub plug-in), so that the browser's answers and what it
// was told come from the fake browser.

#include <string>
#include <vector>

#include "NpapiCore/NpapiBrowserHost.h"
#include "NpapiCore/NpapiPluginModule.h"
#include "PluginAuto/MacModels/NpapiPluginMac.h"
#include "PluginCore/PluginCore.h"
#include "support/fakebrowser/fake_browser_test.h"

namespace mac_test {

// Records every event as a line; takes the translated mouse events.
class RecordingCore : public FB::PluginCore {
 public:
  bool handlePluginEvent(FB::PluginEvent* evt, FB::PluginEventSource* src) override;
  FB::JSAPIPtr makeScriptableObject() override { return FB::JSAPIPtr(); }
  std::vector<std::string> events;
};

class MacInstanceTest : public fakebrowser::FakeBrowserTest {
 protected:
  static const char kType[];

  void SetUp() override;
  void TearDown() override;

  // A new instance initialised with the element's parameters.
  boost::shared_ptr<FB::Npapi::NpapiPluginMac> embed(
      const std::vector<std::pair<std::string, std::string> >& params);
  RecordingCore& coreOf(const boost::shared_ptr<FB::Npapi::NpapiPluginMac>& instance);
  // NPN_SetValue calls made since SetUp, as "variable=value".
  std::vector<std::string> told() const;

  FB::Npapi::NpapiPluginModule module;
  fakebrowser::Page page;
  fakebrowser::Instance stub;
  FB::Npapi::NpapiBrowserHostPtr host;
  size_t setValuesBefore = 0;
};

}  // namespace mac_test

#endif  // TESTS_MACMODELS_MAC_INSTANCE_SUPPORT_H_
