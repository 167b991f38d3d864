// The windowless X11 window of an instance. Kept apart: Xlib's headers
// define macros that other files should not see.

#include <string.h>

#include "NpapiCore/npapi/x11_callbacks.h"
#include "support/fakebrowser/instance_model.h"

namespace fakebrowser {

static_assert(sizeof(NPSetWindowCallbackStruct) <= sizeof(InstanceModel().wsInfo.bytes),
              "room for the set-window record");

NPError Instance::setWindow(uint32_t width, uint32_t height) {
  if (!model_) return NPERR_INVALID_INSTANCE_ERROR;
  // As browsers fill it for a windowless plug-in: no window, a drawable
  // type, the set-window record with a zero tag and no display.
  NPSetWindowCallbackStruct* info =
      reinterpret_cast<NPSetWindowCallbackStruct*>(model_->wsInfo.bytes);
  memset(info, 0, sizeof(*info));
  info->depth = 24;
  NPWindow& window = model_->window;
  memset(&window, 0, sizeof(window));
  window.width = width;
  window.height = height;
  window.clipRect.right = static_cast<uint16_t>(width);
  window.clipRect.bottom = static_cast<uint16_t>(height);
  window.ws_info = info;
  window.type = NPWindowTypeDrawable;
  return setWindow(&window);
}

}  // namespace fakebrowser
