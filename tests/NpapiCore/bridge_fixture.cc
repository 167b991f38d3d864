/*
 * Defines the fixture's page address, which the window tests read back.
 */
#include "NpapiCore/bridge_fixture.h"

namespace bridge_test {

const char BridgeTest::kPageUrl[] = "https://www.fennolark.com/path/page.html?q=1&r=2";

}  // namespace bridge_test
