#ifndef COMMON_PACKAGEFILENAME_H_
#define COMMON_PACKAGEFILENAME_H_

#include <string>

namespace zvk {

// The name under which a downloaded package is stored: the last segment of the
// download URL's (decoded) path, made safe for the downloads folder. Letters,
// digits, ".", "-", "_" and "+" stay, every other byte becomes "_"; a leading
// "." becomes "_"; an empty name becomes "package".
std::string packageFileName(const std::string& url_path);

}  // namespace zvk

#endif  // COMMON_PACKAGEFILENAME_H_
