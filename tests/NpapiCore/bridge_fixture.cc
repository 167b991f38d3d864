// What every plug-in library provides, here for a library-less test: a
// factory that makes nothing, and an identity.

#include "NpapiCore/bridge_fixture.h"
#include "PluginCore/FactoryBase.h"

namespace bridge_test {

const char BridgeTest::kPageUrl[] = "https://www.fennolark.com/path/page.html?q=1&r=2";

namespace {

class NoFactory : public FB::FactoryBase {
 public:
  FB::PluginCorePtr makePluginCore(const std::string&) override { return FB::PluginCorePtr(); }
};

}  // namespace
}  // namespace bridge_test

namespace FB {

// Weak: the instance maker of the framework replaces it where it is linked
// in; these tests never make instances.
__attribute__((weak)) boost::shared_ptr<Npapi::NpapiPlugin> FactoryBase::makeNpapiInstance(
    const boost::shared_ptr<Npapi::NpapiBrowserHost>&, const std::string&) {
  return boost::shared_ptr<Npapi::NpapiPlugin>();
}

FactoryBasePtr createFactory() { return boost::make_shared<bridge_test::NoFactory>(); }
const char* pluginIdentityName() { return "bridge test"; }
const char* pluginMimeDescription() { return "application/x-bridge-test::Bridge test;"; }

}  // namespace FB
