#ifndef COMMON_PACKAGEDOWNLOAD_H_
#define COMMON_PACKAGEDOWNLOAD_H_

// The browser's download of a package, written delivery by delivery into a
// PackageFile instead of gathered in memory. The file is made once the
// browser has answered (a refused request stores nothing), after the
// announced length has passed the bound. It reports each delivery as
// progress and then the end, once, on the browser's main thread; a package
// announced or grown past the file's bound, or a write that fails, ends the
// download at once as failed. A download that ends any other way than
// complete (cut, refused, its stream destroyed with the page) discards the
// file; so does a finished one that nobody takes. It keeps itself alive
// until its end, so callers need not hold it.

#include <cstddef>
#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "common/packageFile.h"
#include "PluginCore/BrowserStreamRequest.h"
#include "PluginCore/DefaultBrowserStreamHandler.h"
#include "ScriptingCore/APITypes.h"

namespace zvk {

class PackageDownload;
typedef boost::shared_ptr<PackageDownload> PackageDownloadPtr;

class PackageDownload : public FB::DefaultBrowserStreamHandler {
 public:
  typedef boost::function<void(float percent)> Progress;
  // The finished file on success; none after a failure.
  typedef boost::function<void(bool success, const PackageFilePtr& file)> Ended;
  // A new file for the package; none (after logging why) when it cannot be made.
  typedef boost::function<PackageFilePtr()> FileMaker;

  // Main thread. Asks the browser for `request` (its callback and observer
  // are not used); a refused request ends later, as a failure. Throws what
  // the host throws when it cannot be asked.
  static PackageDownloadPtr start(const FB::BrowserHostPtr& host,
                                  const FB::BrowserStreamRequest& request,
                                  const FileMaker& makeFile, uint64_t maxBytes,
                                  const Progress& progress, const Ended& ended);

  PackageDownload(const FileMaker& makeFile, uint64_t maxBytes, const Progress& progress,
                  const Ended& ended);

  bool handleOpened(FB::StreamOpenedEvent* evt, FB::BrowserStream* stream) override;
  bool handleDataArrived(FB::StreamDataArrivedEvent* evt, FB::BrowserStream* stream) override;
  bool handleCompleted(FB::StreamCompletedEvent* evt, FB::BrowserStream* stream) override;
  bool handleDestroyed(FB::StreamDestroyedEvent* evt, FB::BrowserStream* stream) override;
  bool handleDetached(FB::DetachedEvent* evt, FB::BrowserStream* stream) override;

  // Ends the download as failed, unless it has ended, and asks the browser
  // to stop it: for one that cannot go on, or whose requester is gone.
  void abandon();

 private:
  // Checks the announced length and makes the file, once; false, after
  // ending the download, when either fails.
  bool ready(FB::BrowserStream* stream);
  // The browser holds the package's bytes back while the file's writer has
  // no room for them, instead of its main thread waiting until there is.
  static void holdBackWhileWriting(FB::BrowserStream* stream, const PackageFilePtr& file);
  // The one report of the end; later calls do nothing.
  void end(bool success);

  FileMaker m_makeFile;
  PackageFilePtr m_file;
  const uint64_t m_maxBytes;
  size_t m_received = 0;
  Progress m_progress;
  Ended m_ended;
  PackageDownloadPtr m_self;
};

}  // namespace zvk

#endif  // COMMON_PACKAGEDOWNLOAD_H_
