/*
 * Maps a decoded URL path to a file under a root folder, names the file's media type from its
 * extension, and loads it whole. The name that resolveFile produces is what contentTypeFor and
 * readWholeFile then take; the three functions share no state.
 */
#include "tools/httpserver/files.h"

#include <boost/algorithm/string.hpp>
#include <boost/filesystem.hpp>
#include <fstream>
#include <sstream>
#include <vector>

namespace zvk {
namespace httpserver {

namespace fs = boost::filesystem;

bool resolveFile(const std::string& root, const std::string& urlPath, std::string* file) {
  // A NUL byte cannot be part of a file name, so such a path is refused before anything is joined.
  if (urlPath.find('\0') != std::string::npos) return false;
  std::vector<std::string> segments;
  boost::split(segments, urlPath, boost::is_any_of("/"));
  fs::path path(root);
  for (const std::string& segment : segments) {
    // Segments are checked one at a time, so "/a/../b" is refused even though it would stay inside
    // root. Empty and "." segments, as from "//" or "/./", add nothing.
    if (segment == "..") return false;
    if (segment.empty() || segment == ".") continue;
    path /= segment;
  }
  // Passing error keeps both checks from throwing: a missing path is then simply neither a
  // directory nor a regular file.
  boost::system::error_code error;
  if (fs::is_directory(path, error)) path /= "index.html";
  if (!fs::is_regular_file(path, error)) return false;
  *file = path.string();
  return true;
}

std::string contentTypeFor(const std::string& file) {
  static const char* const kTypes[][2] = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "application/javascript"},
      {".css", "text/css"},
      {".txt", "text/plain; charset=utf-8"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".gz", "application/gzip"},
      {".tgz", "application/gzip"},
      {".xml", "text/xml"},
  };
  const std::string extension = boost::to_lower_copy(fs::path(file).extension().string());
  for (const auto& type : kTypes) {
    if (extension == type[0]) return type[1];
  }
  return "application/octet-stream";
}

bool readWholeFile(const std::string& file, std::string* content) {
  std::ifstream in(file.c_str(), std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  *content = buffer.str();
  return true;
}

}  // namespace httpserver
}  // namespace zvk
