#ifndef COMMON_PACKAGEURLRULE_H_
#define COMMON_PACKAGEURLRULE_H_

// Which package URLs the updater fetches. Only http and https. Without
// package keys the download itself is all the trust there is, so the package
// must come over https from the vendor's domains (the site rule); with keys
// the signature is the trust and any host may serve packages (a content
// network), over http too.
// No side effects; any thread.

#include <string>

#include "PluginCore/URI.h"

namespace zvk {

// Empty when the package at `url` may be fetched, else why not. `uri` is
// `url` parsed; `signedMode` tells whether packages are verified.
std::string packageUrlRefusal(const std::string& url, const FB::URI& uri, bool signedMode);

// Where the signature of the package at `uri` is: ".minisig" added to its path.
FB::URI signatureUri(const FB::URI& uri);

}  // namespace zvk

#endif  // COMMON_PACKAGEURLRULE_H_
