#include "ScriptingCore/JSObject.h"

#include <stdexcept>

#include "ScriptingCore/BrowserHost.h"

namespace FB {

void JSObject::InvokeAsync(const std::string& name, const VariantList& args) {
  BrowserHostPtr host(m_host.lock());
  if (!host) throw std::runtime_error("Cannot invoke asynchronously");
  host->ScheduleOnMainThread(shared_from_this(),
                             [this, args, name]() { runAsyncInvoke(args, name); });
}

// The page call runs from a page timer, in a later turn of the page's own
// event loop, not inside the plug-in's call.
void JSObject::runAsyncInvoke(const VariantList& args, const std::string& name) {
  BrowserHostPtr host(m_host);
  host->delayedInvoke(0, boost::static_pointer_cast<JSObject>(shared_from_this()), args, name);
}

void JSObject::SetPropertyAsync(const std::string& name, const variant& value) {
  BrowserHostPtr host(m_host.lock());
  if (!host) throw std::runtime_error("Cannot invoke asynchronously");
  host->ScheduleOnMainThread(shared_from_this(),
                             [this, name, value]() { SetProperty(name, value); });
}

namespace {

// Page arrays are read one browser call per element, so a length the page
// made up (any object may say {length: 1e9}) would hold the browser's main
// thread for minutes and fill its memory. Longer arrays are refused.
const double kMaxArrayLength = 1 << 20;

// The number of elements to read for a "length" value, as script itself
// counts them: fractions drop, and negative or not-a-number lengths are 0.
size_t arrayLength(double length) {
  if (!(length > 0)) return 0;
  if (length > kMaxArrayLength) throw script_error("Array is too long");
  return static_cast<size_t>(length);
}

// The browser's script errors leave as plain script errors with their text.
template <class Read>
void rethrowScriptErrors(Read read) {
  try {
    read();
  } catch (const script_error& e) {
    throw script_error(e.what());
  }
}

}  // namespace

void JSObject::GetArrayValues(const JSObjectPtr& src, VariantList& dst) {
  if (!src) return;
  rethrowScriptErrors([&]() {
    const size_t count = arrayLength(src->GetProperty("length").convert_cast<double>());
    for (size_t i = 0; i < count; ++i) dst.push_back(src->GetProperty(static_cast<int>(i)));
  });
}

void JSObject::GetObjectValues(const JSObjectPtr& src, VariantMap& dst) {
  if (!src) return;
  rethrowScriptErrors([&]() {
    std::vector<std::string> names;
    src->getMemberNames(names);
    for (const std::string& name : names) {
      if (name == "toString") continue;
      dst.insert(VariantMap::value_type(name, src->GetProperty(name)));
    }
  });
}

}  // namespace FB
