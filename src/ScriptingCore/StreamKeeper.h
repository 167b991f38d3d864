#ifndef SCRIPTINGCORE_STREAMKEEPER_H_
#define SCRIPTINGCORE_STREAMKEEPER_H_

// What keeps a browser host's streams alive from their opening until they
// complete. Declared here, below the streams themselves, so that the host can
// own one without knowing the stream classes; the stream layer supplies it
// (FB::BrowserStreamManager), handed in by whoever makes the host. Letting
// the keeper go closes the streams still running.

#include <cstddef>

#include <boost/shared_ptr.hpp>

namespace FB {

class BrowserStream;
typedef boost::shared_ptr<BrowserStream> BrowserStreamPtr;

class StreamKeeper {
 public:
  virtual ~StreamKeeper() {}
  virtual void retainStream(const BrowserStreamPtr& stream) = 0;
  virtual size_t streamCount() const = 0;
};

typedef boost::shared_ptr<StreamKeeper> StreamKeeperPtr;

}  // namespace FB

#endif  // SCRIPTINGCORE_STREAMKEEPER_H_
