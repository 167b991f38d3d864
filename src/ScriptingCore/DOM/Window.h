#ifndef SCRIPTINGCORE_DOM_WINDOW_H_
#define SCRIPTINGCORE_DOM_WINDOW_H_

// FB::DOM::Window: the page's window, with what the plug-in needs of it:
// the page address and new empty page arrays and objects.

#include <string>

#include "ScriptingCore/DOM/Node.h"

namespace FB {
namespace DOM {

class Window;
typedef boost::shared_ptr<Window> WindowPtr;

class Window : public virtual Node {
 public:
  explicit Window(const JSObjectPtr& element) : Node(element) {}
  ~Window() override {}

  static WindowPtr wrapWindow(const JSObjectPtr& object);

  // What the page's Array() and Object() give.
  virtual JSObjectPtr newArray() const;
  virtual JSObjectPtr newObject() const;
  // location.href, unchanged.
  virtual std::string pageLocation() const;
};

}  // namespace DOM
}  // namespace FB

#endif  // SCRIPTINGCORE_DOM_WINDOW_H_
