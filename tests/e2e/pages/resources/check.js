// Checks for test pages: each result goes to the console, and finish() sets
// the title the browser tool reads as the verdict ("PASS" or "FAIL: ...").
var failures = [];

function check(name, ok, detail) {
  console.log((ok ? "ok   " : "FAIL ") + name + (detail === undefined ? "" : " (" + detail + ")"));
  if (!ok) failures.push(name);
}

function expectEqual(name, actual, expected) {
  check(name, actual === expected, "got " + describe(actual) + ", expected " + describe(expected));
}

function describe(value) {
  if (typeof value === "string") return JSON.stringify(value);
  if (value === null || value === undefined) return String(value);
  return typeof value + " " + String(value);
}

// The message of what fn() throws, or null when it does not throw.
function thrownBy(fn) {
  try {
    fn();
  } catch (e) {
    return e && e.message !== undefined ? e.message : String(e);
  }
  return null;
}

function finish() {
  document.title = failures.length ? "FAIL: " + failures.join("; ") : "PASS";
}

// Calls then() once condition() holds; fails the page if it does not within
// the limit. Polls on the page's own timer: the plug-in reports asynchronous
// outcomes through its properties.
function waitFor(what, condition, then, limitMs) {
  var deadline = Date.now() + (limitMs || 30000);
  (function poll() {
    if (condition()) return then();
    if (Date.now() > deadline) {
      check("in time: " + what, false);
      return finish();
    }
    setTimeout(poll, 20);
  })();
}

function probe() { return document.getElementById("probe"); }
