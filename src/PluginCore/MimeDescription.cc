/*
 * Splits a MIME description at ';' into entries and each entry at ':' into type, extensions and
 * description, to map types to descriptions, add bare-type entries or pick the first description.
 */
#include "PluginCore/MimeDescription.h"

#include <vector>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

namespace FB {

namespace {

std::vector<std::string> splitKeepingEmpty(const std::string& text, char sep) {
  std::vector<std::string> parts;
  // token_compress_off keeps empty pieces, so "a::b" gives three parts with an empty middle, and
  // the description stays the third part.
  boost::algorithm::split(parts, text, boost::algorithm::is_from_range(sep, sep),
                          boost::algorithm::token_compress_off);
  return parts;
}

}  // namespace

MimeDescriptionMap parseMimeDescription(const std::string& text) {
  MimeDescriptionMap result;
  for (const std::string& entry : splitKeepingEmpty(text, ';')) {
    std::vector<std::string> parts = splitKeepingEmpty(entry, ':');
    // A later entry of the same type overwrites an earlier one.
    if (parts.size() >= 3) result[parts[0]] = parts[2];
  }
  return result;
}

std::string mimeDescriptionWithBareTypes(const std::string& text) {
  std::string out;
  for (const std::string& entry : splitKeepingEmpty(text, ';')) {
    if (entry.empty()) continue;
    out += entry + ";";
    std::string::size_type comma = entry.find(',');
    std::string::size_type colon = entry.find(':');
    // The comma must come before the first colon: "a/b,v=1:x:D" also emits "a/b:x:D;".
    if (comma != std::string::npos && comma < colon) {
      out += entry.substr(0, comma) + entry.substr(colon) + ";";
    }
  }
  return out;
}

std::string firstDescription(const std::string& text) {
  for (const std::string& entry : splitKeepingEmpty(text, ';')) {
    std::vector<std::string> parts = splitKeepingEmpty(entry, ':');
    if (parts.size() >= 3 && !parts[2].empty()) return parts[2];
  }
  return std::string();
}

}  // namespace FB
