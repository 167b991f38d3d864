// The plug-in identity of this test binary: a factory whose cores record
// the events their window sends them.

#include <boost/make_shared.hpp>

#include "mac_instance_support.h"
#include "PluginCore/FactoryBase.h"

namespace mac_test {

namespace {

class InstanceFactory : public FB::FactoryBase {
 public:
  FB::PluginCorePtr makePluginCore(const std::string&) override {
    return boost::make_shared<RecordingCore>();
  }
};

}  // namespace

}  // namespace mac_test

namespace FB {

FactoryBasePtr createFactory() { return boost::make_shared<mac_test::InstanceFactory>(); }
const char* pluginIdentityName() { return "mac models test"; }
const char* pluginMimeDescription() { return "application/x-mac-models-test::Mac models test;"; }

}  // namespace FB
