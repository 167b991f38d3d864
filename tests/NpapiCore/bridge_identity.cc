// What every plug-in library provides, here for the library-less bridge
// tests and benchmark: a factory that makes nothing, and an identity.

#include <boost/make_shared.hpp>

#include "PluginCore/FactoryBase.h"

namespace {

class NoFactory : public FB::FactoryBase {
 public:
  FB::PluginCorePtr makePluginCore(const std::string&) override { return FB::PluginCorePtr(); }
};

}  // namespace

namespace FB {

FactoryBasePtr createFactory() { return boost::make_shared<NoFactory>(); }
const char* pluginIdentityName() { return "bridge test"; }
const char* pluginMimeDescription() { return "application/x-bridge-test::Bridge test;"; }

}  // namespace FB
