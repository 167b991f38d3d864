#include "common/packageUrlRule.h"

#include "common/sitecheck.h"

namespace zvk {

std::string packageUrlRefusal(const std::string& url, const FB::URI& uri, bool signedMode) {
  if (uri.scheme != "http" && uri.scheme != "https") {
    return "only http and https packages are fetched";
  }
  if (signedMode) return "";
  // Without a signature, plain http would let anyone on the network path
  // hand over a package of their choice.
  if (uri.scheme != "https") return "unverified packages are fetched over https only";
  // The page's text and the URL the browser is actually asked for must both
  // pass, so that no difference between the two parsers lets another host in.
  if (!isSiteAllowed(url) || !isSiteAllowed(FB::uriText(uri, true))) {
    return "the host is not one of the vendor's domains";
  }
  return "";
}

FB::URI signatureUri(const FB::URI& uri) {
  FB::URI signature = uri;
  signature.path += ".minisig";
  signature.fragment.clear();
  return signature;
}

}  // namespace zvk
