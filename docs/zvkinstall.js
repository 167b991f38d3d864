// zvkinstall.js: the installer plug-in's update as a Promise.
//
//   zvkInstall.update(element, url, onProgress).then(function (code) {...},
//                                                    function (error) {...});
//
// Resolves with 0 once the package is installed. Rejects with an Error whose
// `code` is 15 (download failed) or 16 (installation failed) and whose message
// is the plug-in's text for it; or, when the plug-in refuses the call (page
// not on a vendor domain, wrong arguments, plug-in missing), with an Error
// holding what the call threw and no `code`. `onProgress`, optional, receives
// each progress report (a percentage; the last one is 100 or more).
//
// The plug-in keeps only the functions of its newest request, so a second
// update on the same element while one runs would leave the first one's
// promise waiting forever: the helper rejects it at once instead. Plain
// ECMAScript 5 plus Promise; no other dependencies.
(function (global) {
  "use strict";

  var SUCCESS = 0;
  var DOWNLOAD_FAILED = 15;
  var INSTALL_FAILED = 16;
  var busy = [];  // elements with an update in flight

  function codeError(element, code) {
    var text;
    try {
      text = element.getErrorString(code);
    } catch (e) {
      text = "Update failed";
    }
    var error = new Error(text);
    error.code = code;
    return error;
  }

  function asError(thrown) {
    if (thrown instanceof Error) return thrown;
    return new Error(thrown && thrown.message !== undefined ? thrown.message : String(thrown));
  }

  // A throwing progress callback must not stop the update's reports: its error
  // surfaces on its own, as an uncaught error of the page.
  function safeProgress(onProgress) {
    return function (percent) {
      if (typeof onProgress !== "function") return;
      try {
        onProgress(percent);
      } catch (e) {
        setTimeout(function () { throw e; }, 0);
      }
    };
  }

  function update(element, url, onProgress) {
    return new Promise(function (resolve, reject) {
      if (busy.indexOf(element) >= 0) {
        reject(new Error("An update is already running on this element"));
        return;
      }
      busy.push(element);
      function settle() {
        var at = busy.indexOf(element);
        if (at >= 0) busy.splice(at, 1);
      }
      try {
        element.updatePlugin(
            url,
            function (code) { settle(); resolve(code); },
            function (code) { settle(); reject(codeError(element, code)); },
            safeProgress(onProgress));
      } catch (e) {
        settle();
        reject(asError(e));
      }
    });
  }

  global.zvkInstall = {
    MIME_TYPE: "application/x-zvkinstallplugin",
    SUCCESS: SUCCESS,
    DOWNLOAD_FAILED: DOWNLOAD_FAILED,
    INSTALL_FAILED: INSTALL_FAILED,
    update: update
  };
})(this);
