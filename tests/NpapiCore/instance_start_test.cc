// Starting an instance when this binary's factory makes no plug-in core:
// the browser hears of the failure from NPP_New instead of crashing in it.

#include <string.h>

#include <memory>

#include <gtest/gtest.h>

#include "NpapiCore/NpapiPluginModule.h"
#include "talk/base/logging.h"
#include "tests/talk_base/log_test_support.h"

namespace {

using FB::Npapi::NpapiPluginModule;

// Any code of this binary: NPP_New files the module under its image.
void codeOfThisImage() {}

TEST(InstanceStart, FactoryWithoutACoreFailsNppNewAndLeavesNoInstance) {
  const int modules = NpapiPluginModule::moduleCount();
  NPP_t instance;
  memset(&instance, 0, sizeof(instance));
  char type[] = "application/x-bridge-test";
  char name[] = "src";
  char value[] = "x";
  char* argn[] = {name};
  char* argv[] = {value};

  auto log = std::make_shared<talk_base::testing::MemoryStreamRecord>();
  talk_base::LogMessage::SetStreamSink(new talk_base::testing::MemoryStream(log),
                                       talk_base::LS_INFO);
  EXPECT_EQ(NPERR_GENERIC_ERROR,
            NpapiPluginModule::NPP_New(type, &instance, NP_EMBED, 1, argn, argv, nullptr));
  talk_base::LogMessage::SetStreamSink(nullptr, talk_base::LS_NONE);  // drains the log
  // The cause goes to the product log, where a user's report brings it.
  EXPECT_NE(std::string::npos,
            log->text().find("NPP_New failed: No plug-in core for \"application/x-bridge-test\""))
      << log->text();
  EXPECT_EQ(nullptr, instance.pdata);
  // The browser destroys what it asked for; nothing is there to tear down.
  EXPECT_EQ(NPERR_INVALID_INSTANCE_ERROR, NpapiPluginModule::NPP_Destroy(&instance, nullptr));

  NpapiPluginModule::releaseModule(
      FB::Npapi::callerModuleKey(reinterpret_cast<const void*>(&codeOfThisImage)));
  EXPECT_EQ(modules, NpapiPluginModule::moduleCount());
}

}  // namespace
