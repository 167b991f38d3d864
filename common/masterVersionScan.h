#ifndef COMMON_MASTERVERSIONSCAN_H_
#define COMMON_MASTERVERSIONSCAN_H_

// The installed main plug-in's version, read from the plug-ins folder the way
// the pipeline `ls FOLDER | grep -i zvkplugin | cut -d '_' -f2 | cut -d '.'
// -f1-4` reads it, without a shell: a folder path is only ever a path, never
// command text. No state; any thread.

#include <string>
#include <vector>

namespace zvk {

// What `ls FOLDER` prints into a pipe: the names not starting with ".", each
// ended by a line end, sorted in the collation order of the environment's
// locale (LC_ALL, LC_COLLATE, LANG), as ls sorts them. False (and nothing)
// when the folder cannot be read; a missing folder is an empty listing.
bool listFolderAsLs(const std::string& folder, std::string* listing);

// The first line of the listing that names a main plug-in in any case, cut
// as the pipeline cuts it: the text after the first "_" up to the next (the
// whole line without a "_"), then its first four "."-separated fields. Ends
// with a line end; empty when no line matches.
std::string firstVersionLine(const std::string& listing);

}  // namespace zvk

#endif  // COMMON_MASTERVERSIONSCAN_H_
