// For the fault pages: waits for lines in the text files the runner serves.

// Calls then() once the served text file at path has at least count lines
// holding text (the runner's stand-in installer writes installer-runs.txt;
// the runner serves the product log as product-log.txt).
function waitForLines(what, path, text, count, then) {
  var deadline = Date.now() + 60000;
  (function poll() {
    var request = new XMLHttpRequest();
    request.open("GET", path + "?poll=" + Date.now());
    request.onreadystatechange = function () {
      if (request.readyState !== 4) return;
      var found = request.status !== 200 ? 0 : request.responseText.split("\n").filter(
          function (line) { return line.indexOf(text) >= 0; }).length;
      if (found >= count) return then();
      if (Date.now() > deadline) {
        check("in time: " + what, false, found + " of " + count + " lines");
        return finish();
      }
      setTimeout(poll, 50);
    };
    request.send();
  })();
}

// Removes the plug-in element (a child of the body: the element's own
// members are the plug-in's), then calls then() once the product log shows
// the instance destroyed (`instances` destroyed in all). A report the plug-in
// had handed the page before then has run by that time, and none can come
// after it: what the page heard is then all it will hear.
function endInstance(element, instances, then) {
  document.body.removeChild(element);
  waitForLines("the instance destroyed", "product-log.txt", "destructing zvkautoinstall plugin ",
               instances, then);
}
