#include "tools/installer/MainPluginName.h"

#include <cstring>

namespace zvk {
namespace installer {
namespace {

const char* const kMainPluginPrefixes[] = {"zvkplugin_", "rzvkplugin_", "gzvkplugin_"};
const int kVersionFields = 4;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(const std::string& name, const char* prefix) {
  const size_t length = std::strlen(prefix);
  if (name.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (lowerAscii(name[i]) != prefix[i]) return false;
  }
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool versionStartsAt(const std::string& name, size_t at) {
  for (int field = 0; field < kVersionFields; ++field) {
    if (field > 0) {
      if (at >= name.size() || name[at] != '.') return false;
      ++at;
    }
    const size_t start = at;
    while (at < name.size() && isDigit(name[at])) ++at;
    if (at == start) return false;
  }
  return at == name.size() || name[at] == '.' || name[at] == '_';
}

}  // namespace

std::string mainPluginKind(const std::string& name) {
  for (const char* prefix : kMainPluginPrefixes) {
    if (startsWithIgnoringCase(name, prefix) && versionStartsAt(name, std::strlen(prefix))) {
      return prefix;
    }
  }
  return "";
}

}  // namespace installer
}  // namespace zvk
