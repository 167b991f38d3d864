/*
 * Reproduces a list-filter-cut shell pipeline in-process. listFolderAsLs lists a folder's visible
 * names, sorted by the environment's collation, as text with one name per line. firstVersionLine
 * takes such a listing, finds the first line containing the main plug-in word in any case, and
 * cuts the version out with cut's field rules. Nothing is kept between calls.
 */
#include "common/masterVersionScan.h"

#include <dirent.h>
#include <locale.h>
#include <string.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace zvk {
namespace {

// Kept in lower case, because containsIgnoringCase lowers only the text side of each comparison.
const char kMainPluginWord[] = "zvkplugin";

bool containsIgnoringCase(const std::string& text, const std::string& word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         }) != text.end();
}

// `cut -d DELIMITER -f FIRST-LAST`: a line without the delimiter stays whole.
std::string cutFields(const std::string& line, char delimiter, size_t first, size_t last) {
  if (line.find(delimiter) == std::string::npos) return line;
  std::string kept;
  size_t field = 1, start = 0;
  // Fields count from 1; a line with fewer than `last` fields stops at the break below, keeping
  // only the fields it has.
  while (field <= last) {
    const size_t end = line.find(delimiter, start);
    if (field >= first) {
      if (field > first) kept += delimiter;
      kept += line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    if (end == std::string::npos) break;
    start = end + 1;
    ++field;
  }
  return kept;
}

// The environment's collation, as ls takes it; byte order when it names a
// locale this machine does not have (as ls then falls back to).
class Collation {
 public:
  // The empty name takes the collation from the environment; the result is null when that locale
  // is not installed, and before() then falls back to byte order.
  Collation() : locale_(newlocale(LC_COLLATE_MASK, "", static_cast<locale_t>(0))) {}
  ~Collation() {
    if (locale_) freelocale(locale_);
  }
  Collation(const Collation&) = delete;
  Collation& operator=(const Collation&) = delete;
  bool before(const std::string& a, const std::string& b) const {
    return locale_ ? strcoll_l(a.c_str(), b.c_str(), locale_) < 0 : a < b;
  }

 private:
  locale_t locale_;
};

}  // namespace

bool listFolderAsLs(const std::string& folder, std::string* listing) {
  listing->clear();
  DIR* dir = opendir(folder.c_str());
  // A missing folder counts as success with an empty listing; any other open failure gives false.
  if (!dir) return errno == ENOENT;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    // Skips every name starting with ".", which includes "." and "..".
    if (entry->d_name[0] != '.') names.push_back(entry->d_name);
  }
  closedir(dir);
  const Collation collation;
  // The stable sort keeps readdir's order among names that the collation ranks as equal.
  std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
    return collation.before(a, b);
  });
  for (const std::string& name : names) *listing += name + "\n";
  return true;
}

std::string firstVersionLine(const std::string& listing) {
  size_t start = 0;
  while (start < listing.size()) {
    size_t end = listing.find('\n', start);
    if (end == std::string::npos) end = listing.size();
    const std::string line = listing.substr(start, end - start);
    if (containsIgnoringCase(line, kMainPluginWord)) {
      return cutFields(cutFields(line, '_', 2, 2), '.', 1, 4) + "\n";
    }
    start = end + 1;
  }
  // No matching line gives an empty string, without a line end.
  return "";
}

}  // namespace zvk
