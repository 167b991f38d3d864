/*
 * Recognises main plug-in names by prefix and a four-number version, and orders versions
 * numerically. mainPluginKind tries each prefix and accepts it only where versionEnd finds a whole
 * version right after it. mainPluginVersion reuses both to cut that version out. compareVersions
 * splits any dotted text through versionNumbers.
 */
#include "tools/installer/MainPluginName.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zvk {
namespace installer {
namespace {

const char* const kMainPluginPrefixes[] = {"zvkplugin_", "rzvkplugin_", "gzvkplugin_"};
const int kVersionFields = 4;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only name is lowered, so each prefix must be written in lower case.
bool startsWithIgnoringCase(const std::string& name, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (name.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (lowerAscii(name[i]) != prefix[i]) return false;
  }
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where the version starting at `at` ends, or npos when none starts there.
size_t versionEnd(const std::string& name, size_t at) {
  for (int field = 0; field < kVersionFields; ++field) {
    if (field > 0) {
      if (at >= name.size() || name[at] != '.') return std::string::npos;
      ++at;
    }
    const size_t start = at;
    while (at < name.size() && isDigit(name[at])) ++at;
    if (at == start) return std::string::npos;
  }
  const bool ended = at == name.size() || name[at] == '.' || name[at] == '_';
  return ended ? at : std::string::npos;
}

// The numbers of a version, leading zeros dropped, so that a longer number is
// a larger one and numbers of one length compare as text: no number overflows.
std::vector<std::string> versionNumbers(const std::string& version) {
  std::vector<std::string> numbers;
  size_t start = 0;
  while (start <= version.size()) {
    size_t dot = version.find('.', start);
    if (dot == std::string::npos) dot = version.size();
    std::string number = version.substr(start, dot - start);
    // All leading zeros are erased. "000" becomes "", which still equals another zero such as "0"
    // after its own erase.
    number.erase(0, std::min(number.find_first_not_of('0'), number.size()));
    numbers.push_back(number);
    start = dot + 1;
  }
  return numbers;
}

}  // namespace

std::string mainPluginKind(const std::string& name) {
  for (const char* prefix : kMainPluginPrefixes) {
    if (startsWithIgnoringCase(name, prefix) &&
        versionEnd(name, std::strlen(prefix)) != std::string::npos) {
      return prefix;
    }
  }
  return "";
}

std::string mainPluginVersion(const std::string& name) {
  const std::string kind = mainPluginKind(name);
  if (kind.empty()) return "";
  return name.substr(kind.size(), versionEnd(name, kind.size()) - kind.size());
}

int compareVersions(const std::string& a, const std::string& b) {
  const std::vector<std::string> left = versionNumbers(a), right = versionNumbers(b);
  for (size_t i = 0; i < left.size() && i < right.size(); ++i) {
    if (left[i].size() != right[i].size()) return left[i].size() < right[i].size() ? -1 : 1;
    const int order = left[i].compare(right[i]);
    if (order != 0) return order < 0 ? -1 : 1;
  }
  return 0;
}

}  // namespace installer
}  // namespace zvk
