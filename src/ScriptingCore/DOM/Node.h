#ifndef SCRIPTINGCORE_DOM_NODE_H_
#define SCRIPTINGCORE_DOM_NODE_H_

// FB::DOM::Node: typed reads of one page object. It holds the page object
// strongly and nothing else, so it may be used from any thread: every read
// is carried to the browser's main thread by the page object itself.

#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "ScriptingCore/JSObject.h"
#include "ScriptingCore/variant.h"

namespace FB {
namespace DOM {

class Node;
typedef boost::shared_ptr<Node> NodePtr;

class Node : public boost::enable_shared_from_this<Node> {
 public:
  explicit Node(const JSObjectPtr& element) : m_element(element) {}
  virtual ~Node() {}

  // Made by the object's host (_createNode); null for a null object. Throws
  // boost::bad_weak_ptr when the object's host is gone.
  static NodePtr wrapNode(const JSObjectPtr& object);

  const JSObjectPtr& getJSObject() const { return m_element; }

  template <class T>
  T readProperty(const std::string& name) const {
    return m_element->GetProperty(name).convert_cast<T>();
  }

  // The page object held by property `name`, wrapped; null when it holds
  // null or nothing.
  virtual NodePtr propertyNode(const std::string& name) const;

 protected:
  const JSObjectPtr m_element;
};

}  // namespace DOM
}  // namespace FB

#endif  // SCRIPTINGCORE_DOM_NODE_H_
