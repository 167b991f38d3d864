/*
 * Maps a URL path to a file name for the downloads folder: it keeps the last segment and turns
 * every disallowed byte into "_".
 */
#include "common/packageFileName.h"

namespace zvk {
namespace {

bool isKept(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_' || c == '+';
}

}  // namespace

std::string packageFileName(const std::string& url_path) {
  const size_t slash = url_path.find_last_of('/');
  std::string name = slash == std::string::npos ? url_path : url_path.substr(slash + 1);
  for (char& c : name) {
    if (!isKept(static_cast<unsigned char>(c))) c = '_';
  }
  // This keeps the name from being hidden, "." or "..": a path "/x/.." becomes "_." here.
  if (!name.empty() && name[0] == '.') name[0] = '_';
  return name.empty() ? "package" : name;
}

}  // namespace zvk
