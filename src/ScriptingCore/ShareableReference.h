#ifndef SCRIPTINGCORE_SHAREABLEREFERENCE_H_
#define SCRIPTINGCORE_SHAREABLEREFERENCE_H_

// A small shared object that points back at an object not owned by shared
// pointers (one the browser owns, for instance). The object keeps the only
// shared reference and drops it when it dies, so others holding weak
// references learn whether it still exists.

#include <boost/noncopyable.hpp>

namespace FB {

template <class T>
class ShareableReference : private boost::noncopyable {
 public:
  explicit ShareableReference(T* object) : m_object(object) {}
  T* getPtr() const { return m_object; }

 private:
  T* m_object;
};

}  // namespace FB

#endif  // SCRIPTINGCORE_SHAREABLEREFERENCE_H_
