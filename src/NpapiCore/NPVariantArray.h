#ifndef NPAPICORE_NPVARIANTARRAY_H_
#define NPAPICORE_NPVARIANTARRAY_H_

// Browser values the plug-in made for one browser call, released when the
// call is over, also when a conversion or the call throws.

#include <vector>

#include <boost/noncopyable.hpp>

#include "NpapiCore/NpapiBrowserHost.h"

namespace FB {
namespace Npapi {

class NPVariantArray : private boost::noncopyable {
 public:
  NPVariantArray(NpapiBrowserHost& host, size_t count) : m_host(host), m_values(count) {
    for (NPVariant& value : m_values) NPVariantSetVoid(&value);
  }
  // Converts `values` in order.
  NPVariantArray(NpapiBrowserHost& host, const VariantList& values)
      : NPVariantArray(host, values.size()) {
    for (size_t i = 0; i < values.size(); ++i) m_host.getNPVariant(&m_values[i], values[i]);
  }
  ~NPVariantArray() {
    for (NPVariant& value : m_values) m_host.ReleaseVariantValue(&value);
  }

  NPVariant* data() { return m_values.empty() ? NULL : &m_values[0]; }
  uint32_t size() const { return static_cast<uint32_t>(m_values.size()); }
  NPVariant& operator[](size_t i) { return m_values[i]; }
  // Releases the value at `i` and makes it void again.
  void clear(size_t i) {
    m_host.ReleaseVariantValue(&m_values[i]);
    NPVariantSetVoid(&m_values[i]);
  }

 private:
  NpapiBrowserHost& m_host;
  std::vector<NPVariant> m_values;
};

}  // namespace Npapi
}  // namespace FB

#endif  // NPAPICORE_NPVARIANTARRAY_H_
