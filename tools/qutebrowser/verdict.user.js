// ==UserScript==
// @name        zvk verdict
// @description Hands the test page's verdict (its title) to the test server.
// @include     http://*
// @run-at      document-end
// @noframes
// ==/UserScript==
// zvk-qute puts this into qutebrowser's user scripts. A page gives its verdict
// through its title ("PASS" or "FAIL: ..."), which qutebrowser does not
// print, so the page's own script context sends it to the server it came
// from, which prints it for the runner. qutebrowser on QtWebKit starts user
// scripts once the page has loaded: a verdict set earlier is sent at once.
(function () {
  function isVerdict(title) {
    return title === "PASS" || title.indexOf("FAIL") === 0;
  }
  function send(title) {
    var request = new XMLHttpRequest();
    request.open("GET", "/zvk-report?line=" + encodeURIComponent("verdict: " + title), true);
    request.send();
  }
  (function watch() {
    if (isVerdict(document.title)) return send(document.title);
    setTimeout(watch, 20);
  })();
})();
