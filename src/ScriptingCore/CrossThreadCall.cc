#include "ScriptingCore/CrossThreadCall.h"

#include <boost/scoped_ptr.hpp>

#include "ScriptingCore/script_error.h"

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

void CrossThreadCall::syncCallbackFunctor(void* data) {
  boost::scoped_ptr<Cell> cell(static_cast<Cell*>(data));
  boost::shared_ptr<CrossThreadCall> call = cell->lock();
  if (!call || !call->start()) return;
  std::exception_ptr failure;
  try {
    call->funct_->call();
  } catch (...) {
    // The waiting thread gets it; the browser never does.
    failure = std::current_exception();
  }
  // Handed over whole: after the lock, nothing on this thread refers to the
  // exception, whose count lives in the uninstrumented runtime.
  boost::mutex::scoped_lock lock(call->mutex_);
  call->failure_ = std::move(failure);
  call->stage_ = Stage::kReturned;
  call->cond_.notify_all();
}

bool CrossThreadCall::start() {
  boost::mutex::scoped_lock lock(mutex_);
  if (stage_ == Stage::kAbandoned) return false;
  stage_ = Stage::kRunning;
  return true;
}

void CrossThreadCall::rethrowFailure() {
  std::exception_ptr failure;
  failure.swap(failure_);
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const script_error& e) {
    throw script_error(e.what());
  }
}

}  // namespace FB
