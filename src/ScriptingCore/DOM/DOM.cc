/*
 * Wraps page objects as DOM nodes and windows, made by each object's own host, and reads window
 * members by calling or reading the page object's properties.
 */
#include <boost/weak_ptr.hpp>

#include "ScriptingCore/BrowserHost.h"
#include "ScriptingCore/DOM/Window.h"

namespace FB {
namespace DOM {
namespace {

// Each wrapper comes from the host that owns the page object, so both wrap functions go through
// it.
BrowserHostPtr hostOf(const JSObjectPtr& object) { return BrowserHostPtr(object->getHost()); }

}  // namespace

NodePtr Node::wrapNode(const JSObjectPtr& object) {
  if (!object) return NodePtr();
  return hostOf(object)->_createNode(object);
}

NodePtr Node::propertyNode(const std::string& name) const {
  return wrapNode(readProperty<JSObjectPtr>(name));
}

WindowPtr Window::wrapWindow(const JSObjectPtr& object) {
  if (!object) return WindowPtr();
  return hostOf(object)->_createWindow(object);
}

JSObjectPtr Window::newArray() const {
  return m_element->Invoke("Array", VariantList()).convert_cast<JSObjectPtr>();
}

JSObjectPtr Window::newObject() const {
  return m_element->Invoke("Object", VariantList()).convert_cast<JSObjectPtr>();
}

std::string Window::pageLocation() const {
  // A page without a location object gives an empty string rather than an error.
  NodePtr location = propertyNode("location");
  if (!location) return std::string();
  return location->readProperty<std::string>("href");
}

}  // namespace DOM
}  // namespace FB
