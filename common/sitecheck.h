#ifndef COMMON_SITECHECK_H_
#define COMMON_SITECHECK_H_

#include <string>

#include <boost/optional.hpp>

namespace zvk {

// Whether a page at this location (or a browser-given origin) may use the
// plug-in: an http or https URL whose host is one of the vendor domains or a
// subdomain of one, compared without regard to case, with or without a port.
// A location holding a vendor domain followed by "." anywhere is refused.
// No side effects; any thread.
bool isSiteAllowed(const std::string& location);

// The judgement of a page: its location (what page script reads) must pass,
// and so must the document origin when the browser tells it, since only the
// origin is the browser's own word. No origin: the location alone decides.
bool isPageAllowed(const std::string& location, const boost::optional<std::string>& origin);

}  // namespace zvk

#endif  // COMMON_SITECHECK_H_
