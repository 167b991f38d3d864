#include "ScriptingCore/CrossThreadCall.h"

#include <exception>

#include <boost/scoped_ptr.hpp>

namespace FB {

void CrossThreadCall::asyncCallbackFunctor(void* data) {
  boost::scoped_ptr<CrossThreadCall> call(static_cast<CrossThreadCall*>(data));
  try {
    call->funct_->call();
  } catch (const std::exception&) {
    // Nobody waits for the result, and the browser must never see an
    // exception: script errors, failed conversions and a page that went
    // away meanwhile all end here.
  } catch (...) {
  }
}

}  // namespace FB
