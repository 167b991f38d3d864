#include "common/sitecheck.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/predicate.hpp>

#include "common/siteDomains.h"

namespace zvk {
namespace {

const size_t kDomainSlot = 50;  // each name is at most 49 characters and a zero byte

const char kVendorDomains[][kDomainSlot] = {ZVK_SITE_DOMAIN_1, ZVK_SITE_DOMAIN_2,
                                            ZVK_SITE_DOMAIN_3};
const char kTrailingDotDomains[][kDomainSlot] = {ZVK_SITE_DOMAIN_1 ".", ZVK_SITE_DOMAIN_2 ".",
                                                 ZVK_SITE_DOMAIN_3 "."};

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool isAllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The lower-cased host of an http or https URL, or "" when the text is not one
// or its authority is malformed. The authority ends where the browser ends it
// (at "/", "\", "?" or "#"); user information is cut at the last "@".
std::string httpHostOf(const std::string& location) {
  const std::string lowered = boost::algorithm::to_lower_copy(location);
  size_t start;
  if (boost::algorithm::starts_with(lowered, "http://"))
    start = 7;
  else if (boost::algorithm::starts_with(lowered, "https://"))
    start = 8;
  else
    return "";

  const size_t end = lowered.find_first_of("/\\?#", start);
  std::string authority = lowered.substr(start, end == std::string::npos ? end : end - start);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);

  const size_t colon = authority.find(':');
  if (colon != std::string::npos) {
    if (!isAllDigits(authority.substr(colon + 1))) return "";
    authority = authority.substr(0, colon);
  }
  for (char c : authority) {
    if (!isHostCharacter(c)) return "";  // encoded, international or bracketed hosts are not ours
  }
  return authority;
}

bool isVendorHost(const std::string& host) {
  for (const char* domain : kVendorDomains) {
    if (host == domain || boost::algorithm::ends_with(host, std::string(".") + domain)) return true;
  }
  return false;
}

bool holdsTrailingDotDomain(const std::string& location) {
  for (const char* domain : kTrailingDotDomains) {
    if (location.find(domain) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool isSiteAllowed(const std::string& location) {
  if (holdsTrailingDotDomain(location)) return false;
  const std::string host = httpHostOf(location);
  return !host.empty() && isVendorHost(host);
}

bool isPageAllowed(const std::string& location, const boost::optional<std::string>& origin) {
  return isSiteAllowed(location) && (!origin || isSiteAllowed(*origin));
}

}  // namespace zvk
