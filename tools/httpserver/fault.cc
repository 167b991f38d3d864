/*
 * Parses a comma-separated fault text such as "status:503,delay:200" into a Fault. Empty items are
 * skipped, and each item is split at its first colon into a name and a value. parseItem fills the
 * matching field after a range check, so a repeated name keeps its last value. Any unknown name or
 * bad value fails the whole text and leaves the caller's Fault unchanged.
 */
#include "tools/httpserver/fault.h"

#include <boost/algorithm/string.hpp>
#include <boost/lexical_cast.hpp>
#include <vector>

namespace zvk {
namespace httpserver {

namespace {

template <typename Number>
bool parseNumber(const std::string& text, Number low, Number high, Number* out) {
  try {
    // A value that is not a whole number throws and is caught below, and a value outside [low,
    // high] is refused, so "delay:-5" fails.
    const long long value = boost::lexical_cast<long long>(text);
    if (value < static_cast<long long>(low) || value > static_cast<long long>(high)) return false;
    *out = static_cast<Number>(value);
    return true;
  } catch (const boost::bad_lexical_cast&) {
    return false;
  }
}

bool parseItem(const std::string& name, const std::string& value, Fault* fault) {
  const int kMaxMs = 10 * 60 * 1000;
  if (name == "status") return parseNumber(value, 100, 599, &fault->status);
  if (name == "delay") return parseNumber(value, 0, kMaxMs, &fault->delayMs);
  if (name == "cut") return parseNumber(value, 0LL, 1LL << 40, &fault->cutAfter);
  // The assignment only runs for an empty value, so "nolength" and "nolength:" are accepted and
  // "nolength:1" fails.
  if (name == "nolength") return value.empty() && (fault->noLength = true);
  if (name == "length") return parseNumber(value, 0LL, 1LL << 40, &fault->announcedLength);
  if (name == "trickle") {
    std::vector<std::string> parts;
    boost::split(parts, value, boost::is_any_of("/"));
    // The value must be exactly BYTES/MS, e.g. "trickle:1024/50"; bytes run from 1 to 2^30 and
    // milliseconds up to ten minutes.
    return parts.size() == 2 &&
           parseNumber(parts[0], size_t(1), size_t(1) << 30, &fault->trickleBytes) &&
           parseNumber(parts[1], 0, kMaxMs, &fault->trickleMs);
  }
  return false;
}

}  // namespace

bool parseFault(const std::string& text, Fault* fault, std::string* error) {
  Fault parsed;
  std::vector<std::string> items;
  boost::split(items, text, boost::is_any_of(","));
  for (const std::string& item : items) {
    if (item.empty()) continue;
    // Without a colon the whole item is the name and the value is empty.
    const size_t colon = item.find(':');
    const std::string name = item.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : item.substr(colon + 1);
    if (!parseItem(name, value, &parsed)) {
      *error = "bad fault item \"" + item + "\"";
      return false;
    }
  }
  *fault = parsed;
  return true;
}

}  // namespace httpserver
}  // namespace zvk
