/*
 * Interns NPIdentifiers as pointers to heap records in one process-wide table, with one record per
 * distinct string and one per distinct integer, so equal keys always give the same pointer. Every
 * record is also put in a set of all pointers. lookUp uses that set to tell a known identifier
 * from any other pointer before casting. Every access takes the table's mutex, so plug-in threads
 * can create and query identifiers too.
 */
#include "support/fakebrowser/identifiers.h"

#include <map>
#include <set>

#include <boost/lexical_cast.hpp>
#include <boost/thread/mutex.hpp>

namespace fakebrowser {
namespace identifiers {
namespace {

struct Identifier {
  bool isString;
  std::string name;
  int32_t value;
};

// Never destroyed, so identifiers outlive every static of a plug-in library.
struct Table {
  boost::mutex mutex;
  std::map<std::string, Identifier*> strings;
  std::map<int32_t, Identifier*> ints;
  std::set<const void*> all;
};

Table& table() {
  static Table* t = new Table;
  return *t;
}

const Identifier* lookUp(NPIdentifier id) {
  Table& t = table();
  boost::mutex::scoped_lock lock(t.mutex);
  // A pointer that is not in the set is never cast or dereferenced.
  return t.all.count(id) ? static_cast<const Identifier*>(id) : NULL;
}

}  // namespace

NPIdentifier forString(const std::string& name) {
  Table& t = table();
  boost::mutex::scoped_lock lock(t.mutex);
  // The first lookup of a name inserts a NULL slot, and that slot is filled through the reference.
  Identifier*& slot = t.strings[name];
  if (!slot) {
    slot = new Identifier{true, name, 0};
    t.all.insert(slot);
  }
  return slot;
}

NPIdentifier forInt(int32_t value) {
  Table& t = table();
  boost::mutex::scoped_lock lock(t.mutex);
  Identifier*& slot = t.ints[value];
  if (!slot) {
    // An int record has an empty name, so name() gives the empty text for it.
    slot = new Identifier{false, std::string(), value};
    t.all.insert(slot);
  }
  return slot;
}

bool isKnown(NPIdentifier id) { return lookUp(id) != NULL; }

bool isString(NPIdentifier id) {
  const Identifier* found = lookUp(id);
  return found && found->isString;
}

std::string name(NPIdentifier id) {
  const Identifier* found = lookUp(id);
  return found && found->isString ? found->name : std::string();
}

int32_t intValue(NPIdentifier id) {
  const Identifier* found = lookUp(id);
  return found && !found->isString ? found->value : 0;
}

std::string key(NPIdentifier id) {
  const Identifier* found = lookUp(id);
  if (!found) return std::string();
  // For example, forInt(-3) gives "-3" and forString("x") gives "x", so the string "5" and the int
  // 5 share a key but not a pointer.
  return found->isString ? found->name : boost::lexical_cast<std::string>(found->value);
}

}  // namespace identifiers
}  // namespace fakebrowser
