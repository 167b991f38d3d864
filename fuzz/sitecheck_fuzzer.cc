// Page locations and origins: the check answers every text without failing,
// a page passes only when its location and any origin pass on their own, and
// nothing passes that is not an http or https URL naming a vendor domain
// without a vendor domain followed by "." anywhere.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/erase.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/optional.hpp>

#include "common/sitecheck.h"
#include "common/siteDomains.h"

namespace {

const char* const kDomains[] = {ZVK_SITE_DOMAIN_1, ZVK_SITE_DOMAIN_2, ZVK_SITE_DOMAIN_3};

// The host a browser would contact for this text, read independently of the
// check: browsers drop tabs and line breaks anywhere, accept more slashes or
// backslashes after the scheme, and take the host after the last "@".
std::string browserHost(std::string location) {
  boost::algorithm::erase_all(location, "\t");
  boost::algorithm::erase_all(location, "\n");
  boost::algorithm::erase_all(location, "\r");
  boost::algorithm::to_lower(location);
  size_t start;
  if (boost::algorithm::starts_with(location, "http:"))
    start = 5;
  else if (boost::algorithm::starts_with(location, "https:"))
    start = 6;
  else
    return "";
  start = location.find_first_not_of("/\\", start);
  if (start == std::string::npos) return "";
  std::string authority = location.substr(start, location.find_first_of("/\\?#", start) - start);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  const size_t colon = authority.rfind(':');
  if (colon != std::string::npos) authority.erase(colon);
  return authority;
}

bool isVendorHost(const std::string& host) {
  for (const char* domain : kDomains) {
    if (host == domain || boost::algorithm::ends_with(host, std::string(".") + domain)) return true;
  }
  return false;
}

bool namesTrailingDotDomain(const std::string& location) {
  for (const char* domain : kDomains) {
    if (location.find(std::string(domain) + ".") != std::string::npos) return true;
  }
  return false;
}

bool couldBeAllowed(const std::string& location) {
  return !namesTrailingDotDomain(location) && isVendorHost(browserHost(location));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool hasOrigin = input.ConsumeBool();
  const std::string location = input.ConsumeRandomLengthString();
  const std::string origin = input.ConsumeRemainingBytesAsString();

  const bool locationPasses = zvk::isSiteAllowed(location);
  if (locationPasses && !couldBeAllowed(location)) std::abort();
  if (zvk::isPageAllowed(location, boost::none) != locationPasses) std::abort();
  if (hasOrigin) {
    const bool originPasses = zvk::isSiteAllowed(origin);
    if (zvk::isPageAllowed(location, origin) != (locationPasses && originPasses)) std::abort();
  }
  return 0;
}
