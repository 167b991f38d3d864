#ifndef TESTS_SUPPORT_FAKEBROWSER_INSTANCE_MODEL_H_
#define TESTS_SUPPORT_FAKEBROWSER_INSTANCE_MODEL_H_

// What the fake browser keeps per plug-in instance. Records stay until the
// browser goes, so an NPP of a destroyed instance is still recognised.

#include <string>
#include <vector>

#include "support/fakebrowser/fake_browser.h"

namespace fakebrowser {

struct InstanceModel {
  enum State { kStarting, kRunning, kDestroying, kDestroyed, kFailed };

  InstanceModel()
      : page(NULL),
        state(kStarting),
        newResult(NPERR_GENERIC_ERROR),
        element(NULL),
        scriptable(NULL),
        scriptableAsked(false) {
    npp.pdata = NULL;
    npp.ndata = this;
  }

  // Browser calls are allowed while NPP_New and NPP_Destroy run.
  bool acceptsCalls() const {
    return state == kStarting || state == kRunning || state == kDestroying;
  }

  NPP_t npp;
  PageModel* page;
  std::string mimeType;
  Params params;
  State state;
  NPError newResult;
  NPObject* element;     // the browser's reference
  NPObject* scriptable;  // the reference the plug-in handed over
  bool scriptableAsked;
  NPWindow window;
  // Room for the X11 set-window record (its size is checked where it is filled).
  union {
    void* align;
    char bytes[64];
  } wsInfo;
  std::vector<SetValueRecord> setValues;
};

}  // namespace fakebrowser

#endif  // TESTS_SUPPORT_FAKEBROWSER_INSTANCE_MODEL_H_
