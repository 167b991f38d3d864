/*
 * Recognises the host's call-delegate definition by its exact text and puts a native page function
 * under the same window name. When page code calls that function, delegateCall reads (delay, f,
 * args, fname) and schedules runDelegated on the page's task queue. It returns the queue's id as
 * the timer id. When the task runs, runDelegated spreads args the way apply does and calls f, or
 * f[fname], reporting any failure as a page error. callDelegateScript builds its text from the
 * same two constants, so the text it produces is what defineCallDelegate accepts.
 */
#include "support/fakebrowser/call_delegate.h"

#include <ctype.h>
#include <string.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/bind/bind.hpp>

#include "support/fakebrowser/browser_functions.h"
#include "support/fakebrowser/identifiers.h"
#include "support/fakebrowser/task_queue.h"

namespace fakebrowser {
namespace {

// The elements of an array-like object, read the way Function.apply does.
ValueList elementsOf(const Value& list) {
  ValueList items;
  // A list that is not an object gives no arguments, and the call still runs with none.
  if (!list.isObject()) return items;
  NPVariant length;
  NPVariantSetVoid(&length);
  npn::getProperty(NULL, list.asObject(), identifiers::forString("length"), &length);
  int32_t n = Value::fromVariant(length).asInt();
  // The variant is released as soon as it has been converted, so the Value kept in items must not
  // depend on it.
  npn::releaseVariantValue(&length);
  for (int32_t i = 0; i < n; ++i) {
    NPVariant item;
    NPVariantSetVoid(&item);
    npn::getProperty(NULL, list.asObject(), identifiers::forInt(i), &item);
    items.push_back(Value::fromVariant(item));
    npn::releaseVariantValue(&item);
  }
  return items;
}

// What the call delegate's timer does: f.apply(null, args), or
// f[fname].apply(f, args) when the delegate got a member name.
void runDelegated(PageModel* page, const Value& f, const Value& list, bool member,
                  const std::string& fname) {
  if (!f.isObject()) {
    page->reportError("TypeError: call delegate target is not an object");
    return;
  }
  ValueList items = elementsOf(list);
  std::vector<NPVariant> args = borrowAll(items);
  NPVariant result;
  NPVariantSetVoid(&result);
  // Indexing an empty vector is undefined, so a call with no arguments passes NULL with argc 0.
  const NPVariant* argv = args.empty() ? NULL : &args[0];
  uint32_t argc = static_cast<uint32_t>(args.size());
  bool ok =
      member ? npn::invoke(NULL, f.asObject(), identifiers::forString(fname), argv, argc, &result)
             : npn::invokeDefault(NULL, f.asObject(), argv, argc, &result);
  // The return value is discarded, as a timer callback's is, but it is still released.
  npn::releaseVariantValue(&result);
  if (!ok)
    page->reportError("call delegate: the call of " + (member ? fname : f.describe()) + " failed");
}

Value delegateCall(PageModel* page, const ValueList& args) {
  int32_t delay = args.size() > 0 && args[0].isNumber() ? args[0].asInt() : 0;
  Value f = args.size() > 1 ? args[1] : Value();
  Value list = args.size() > 2 ? args[2] : Value();
  // This mirrors arguments.length == 3 in the script: exactly three arguments mean a plain apply,
  // and any other count means a member call. For example, (10, obj, list, "go") has four
  // arguments, so member is true and fname is "go".
  bool member = args.size() != 3;
  // Only a string fourth argument names the member; anything else looks up "undefined".
  std::string fname = args.size() > 3 && args[3].isString() ? args[3].asString() : "undefined";
  // f and list are bound by value into the task, so they are held until it runs.
  uint32_t id =
      page->tasks().schedule(page, delay, boost::bind(&runDelegated, page, f, list, member, fname));
  return Value(static_cast<int32_t>(id));
}

const char kDelegatePrefix[] = "window.__FB_CALL_";
const char kDelegateBody[] =
    " = function(delay, f, args, fname) {   if (arguments.length == 3)       return "
    "setTimeout(function() { f.apply(null, args); }, delay);   else       return "
    "setTimeout(function() { f[fname].apply(f, args); }, delay);};";

}  // namespace

// Recognises the host's call-delegate definition, byte for byte, and puts a
// native function with the same behaviour under its name.
bool defineCallDelegate(PageModel& page, const std::string& script) {
  if (!boost::starts_with(script, kDelegatePrefix)) return false;
  size_t digits = strlen(kDelegatePrefix);
  size_t end = digits;
  while (end < script.size() && isdigit(static_cast<unsigned char>(script[end]))) ++end;
  // For example, "window.__FB_CALL_12 = function…": the digits start at offset 17 and end stops at
  // 19. At least one digit is required, and the rest must equal kDelegateBody exactly. name then
  // becomes "__FB_CALL_12".
  if (end == digits || script.compare(end, std::string::npos, kDelegateBody) != 0) return false;
  std::string name = script.substr(strlen("window."), end - strlen("window."));
  PageModel::set(
      page.window(), name,
      Value::adopt(page.newFunction(boost::bind(&delegateCall, &page, boost::placeholders::_1))));
  return true;
}

std::string callDelegateScript(unsigned number) {
  return kDelegatePrefix + std::to_string(number) + kDelegateBody;
}

}  // namespace fakebrowser
