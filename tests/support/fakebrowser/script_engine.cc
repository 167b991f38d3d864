// The page's script engine as tests drive it: operations on any object
// (the plug-in's or the page's) through its class, with the result copied
// and released the way a browser does, and NPN_SetException captured.

#include <boost/format.hpp>

#include "support/fakebrowser/browser_functions.h"
#include "support/fakebrowser/fake_browser.h"
#include "support/fakebrowser/identifiers.h"

namespace fakebrowser {
namespace {

// Argument array for one scripting call, built from a test's ValueList. data() gives NULL for zero
// arguments rather than indexing an empty vector.
struct Arguments {
  explicit Arguments(const ValueList& values) : views(borrowAll(values)) {}
  const NPVariant* data() const { return views.empty() ? NULL : &views[0]; }
  uint32_t count() const { return static_cast<uint32_t>(views.size()); }
  std::vector<NPVariant> views;
};

}  // namespace

// Exceptions raised during the call are detected by exceptions_ growing past its size before the
// call, and only the last one is reported. result starts as void, so a call that writes nothing
// yields a void value that is harmless to release.
template <class Call>
Outcome FakeBrowser::scriptCall(const Call& call) {
  size_t mark = exceptions_.size();
  NPVariant result;
  NPVariantSetVoid(&result);
  Outcome outcome;
  outcome.ok = call(&result);
  // Whatever the plug-in wrote is the browser's now, even after a failure.
  outcome.value = Value::fromVariant(result);
  // The Outcome's value was built before this release frees what the plug-in put into result.
  npn::releaseVariantValue(&result);
  if (exceptions_.size() > mark) outcome.exception = exceptions_.back();
  return outcome;
}

Outcome FakeBrowser::invoke(NPObject* object, const std::string& method, const ValueList& args) {
  Arguments a(args);
  NPIdentifier name = identifiers::forString(method);
  // The lambda captures by reference; scriptCall runs it before these locals go out of scope.
  return scriptCall(
      [&](NPVariant* r) { return npn::invoke(NULL, object, name, a.data(), a.count(), r); });
}

Outcome FakeBrowser::invokeDefault(NPObject* object, const ValueList& args) {
  Arguments a(args);
  return scriptCall(
      [&](NPVariant* r) { return npn::invokeDefault(NULL, object, a.data(), a.count(), r); });
}

Outcome FakeBrowser::construct(NPObject* object, const ValueList& args) {
  Arguments a(args);
  return scriptCall(
      [&](NPVariant* r) { return npn::construct(NULL, object, a.data(), a.count(), r); });
}

Outcome FakeBrowser::getProperty(NPObject* object, const std::string& name) {
  NPIdentifier id = identifiers::forString(name);
  return scriptCall([&](NPVariant* r) { return npn::getProperty(NULL, object, id, r); });
}

Outcome FakeBrowser::getProperty(NPObject* object, int32_t index) {
  NPIdentifier id = identifiers::forInt(index);
  return scriptCall([&](NPVariant* r) { return npn::getProperty(NULL, object, id, r); });
}

Outcome FakeBrowser::setProperty(NPObject* object, const std::string& name, const Value& value) {
  NPIdentifier id = identifiers::forString(name);
  NPVariant view = value.borrow();
  // setProperty and removeProperty write no result, so their Outcome's value stays void.
  return scriptCall([&](NPVariant*) { return npn::setProperty(NULL, object, id, &view); });
}

Outcome FakeBrowser::removeProperty(NPObject* object, const std::string& name) {
  NPIdentifier id = identifiers::forString(name);
  return scriptCall([&](NPVariant*) { return npn::removeProperty(NULL, object, id); });
}

bool FakeBrowser::hasMethod(NPObject* object, const std::string& name) {
  return npn::hasMethod(NULL, object, identifiers::forString(name));
}

bool FakeBrowser::hasProperty(NPObject* object, const std::string& name) {
  return npn::hasProperty(NULL, object, identifiers::forString(name));
}

bool FakeBrowser::enumerate(NPObject* object, std::vector<std::string>* names) {
  // Cleared first, so names is empty on every path that fails or reads nothing.
  names->clear();
  NPIdentifier* ids = NULL;
  uint32_t count = 0;
  if (!npn::enumerate(NULL, object, &ids, &count)) return false;
  // A NULL array with a zero count is an empty enumeration. With a nonzero count it is noted and
  // still treated as empty.
  if (!ids) {
    if (count) notice("enumerate: a count without an identifier array");
    return true;
  }
  // Read no further than the block the plug-in allocated.
  int64_t bytes = memory_.blockSize(ids);
  uint64_t needed = static_cast<uint64_t>(count) * sizeof(NPIdentifier);
  // A negative size means the array did not come through memory_, so nothing is read from it and
  // it is not freed here.
  if (bytes < 0) {
    notice("enumerate: the identifier array does not come from NPN_MemAlloc");
    return true;
  }
  if (static_cast<uint64_t>(bytes) < needed)
    notice(
        (boost::format("enumerate: %1% identifier(s) in an array of %2% byte(s)") % count % bytes)
            .str());
  // With count 4 in a 16-byte block and 8-byte identifiers, 16 / 8 = 2 identifiers are read and
  // the rest are skipped after the notice above.
  uint32_t readable = static_cast<uint32_t>(
      std::min<uint64_t>(count, static_cast<uint64_t>(bytes) / sizeof(NPIdentifier)));
  for (uint32_t i = 0; i < readable; ++i) {
    // An identifier the browser never issued has no key to recover, so it is noted and skipped.
    if (!identifiers::isKnown(ids[i]))
      notice("enumerate: an identifier the browser never made");
    else
      names->push_back(identifiers::key(ids[i]));
  }
  // Freed only after a size check succeeded; the earlier returns leave the block alone.
  npn::memFree(ids);
  return true;
}

}  // namespace fakebrowser
