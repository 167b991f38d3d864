#ifndef PLUGINCORE_MIMEDESCRIPTION_H_
#define PLUGINCORE_MIMEDESCRIPTION_H_

// Reading a MIME description ("type:extensions:description;" entries).

#include <map>
#include <string>

namespace FB {

typedef std::map<std::string, std::string> MimeDescriptionMap;

// Type to description for every entry with at least three parts; empty
// pieces are kept, so adjacent separators are never merged.
MimeDescriptionMap parseMimeDescription(const std::string& text);

// The description with, after each entry whose type carries parameters
// ("type,version=..."), an entry for the bare type as well: browsers that
// match an element by its bare type then find us.
std::string mimeDescriptionWithBareTypes(const std::string& text);

// The first non-empty description of an entry with at least three parts;
// empty when no entry has one.
std::string firstDescription(const std::string& text);

}  // namespace FB

#endif  // PLUGINCORE_MIMEDESCRIPTION_H_
