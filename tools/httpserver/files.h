#ifndef TOOLS_HTTPSERVER_FILES_H_
#define TOOLS_HTTPSERVER_FILES_H_

#include <string>

namespace zvk {
namespace httpserver {

// The file under root that a decoded URL path names; a folder stands for its
// index.html. False for paths that climb out of root ("..") or contain NUL,
// and for files that do not exist.
bool resolveFile(const std::string& root, const std::string& urlPath, std::string* file);

// By file extension; application/octet-stream when unknown.
std::string contentTypeFor(const std::string& file);

// The whole file, or false when it cannot be read.
bool readWholeFile(const std::string& file, std::string* content);

}  // namespace httpserver
}  // namespace zvk

#endif  // TOOLS_HTTPSERVER_FILES_H_
