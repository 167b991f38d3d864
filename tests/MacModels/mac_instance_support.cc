/*
 * Puts a macOS plug-in instance onto a live NPP of the fake browser. SetUp loads the stub plug-in,
 * embeds it in a page, registers its NPP with the one-shot manager and builds a browser host on
 * it. It then counts the stub's NPN_SetValue calls so far, so told() lists only later ones.
 * embed() creates and initialises NpapiPluginMac instances on that host. TearDown shuts the host
 * down and unregisters the NPP before the fake browser's own teardown.
 */
#include "mac_instance_support.h"

#include <stdint.h>

#include <boost/make_shared.hpp>

#include "fixture_plugin/EventText.h"
#include "NpapiCore/OneShotManager.h"
#include "PluginCore/MouseEvents.h"

namespace mac_test {

const char MacInstanceTest::kType[] = "application/x-mac-models-test";

bool RecordingCore::handlePluginEvent(FB::PluginEvent* evt, FB::PluginEventSource*) {
  events.push_back(fixture::eventText(evt));
  // The answer tells the window whether the event was taken; only mouse events are.
  return dynamic_cast<FB::MouseEvent*>(evt) != nullptr;
}

void MacInstanceTest::SetUp() {
  ASSERT_TRUE(browser.load(ZVK_STUB_PLUGIN_PATH)) << browser.loadError();
  page = browser.openPage("https://www.fennolark.com/mac.html");
  stub = page.embed("application/x-zvk-stub");
  ASSERT_TRUE(stub.created());
  module.setNetscapeFuncs(&browser.browserTable());
  FB::Npapi::OneShotManager::get().addInstance(stub.npp());
  host = boost::make_shared<FB::Npapi::NpapiBrowserHost>(&module, stub.npp());
  host->setBrowserFuncs(&browser.browserTable());
  setValuesBefore = stub.setValues().size();
}

void MacInstanceTest::TearDown() {
  host->shutdown();
  FB::Npapi::OneShotManager::get().removeInstance(stub.npp());
  host.reset();
  FakeBrowserTest::TearDown();
}

boost::shared_ptr<FB::Npapi::NpapiPluginMac> MacInstanceTest::embed(
    const std::vector<std::pair<std::string, std::string> >& params) {
  auto instance = boost::make_shared<FB::Npapi::NpapiPluginMac>(host, kType);
  std::vector<char*> names, values;
  for (const auto& p : params) {
    // initialize takes char*; the strings stay owned by params, which outlives the call.
    names.push_back(const_cast<char*>(p.first.c_str()));
    values.push_back(const_cast<char*>(p.second.c_str()));
  }
  instance->initialize(const_cast<char*>(kType), static_cast<int16_t>(params.size()), names.data(),
                       values.data());
  return instance;
}

RecordingCore& MacInstanceTest::coreOf(
    const boost::shared_ptr<FB::Npapi::NpapiPluginMac>& instance) {
  return dynamic_cast<RecordingCore&>(*instance->core());
}

std::vector<std::string> MacInstanceTest::told() const {
  std::vector<std::string> lines;
  const std::vector<fakebrowser::SetValueRecord>& all = stub.setValues();
  for (size_t i = setValuesBefore; i < all.size(); ++i) {
    lines.push_back(std::to_string(all[i].variable) + "=" +
                    std::to_string(reinterpret_cast<intptr_t>(all[i].value)));
  }
  return lines;
}

}  // namespace mac_test
