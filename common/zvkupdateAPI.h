#ifndef COMMON_ZVKUPDATEAPI_H_
#define COMMON_ZVKUPDATEAPI_H_

// zvkupdateAPI carries out the page's update request: it downloads the
// installer package through the browser, verifies its signature when the
// build has package keys, stores it in the product's downloads folder, runs
// the package installer on a thread of its own, and reports progress and the
// outcome to the page's three functions, each called later on the main thread
// with one argument (a percentage, or 0, 15 or 16). Every request that gets
// past the URL parser ends with one outcome: 15 while nothing is stored (the
// URL rule, a failed download of the package or of its signature), 16 after
// (a refused signature, an installer that failed or could not be run).
//
// The package is written to a file of its own in the downloads folder as it
// arrives (PackageFile), never held whole in memory, and is at most
// kMaxPackageBytes long. In signed mode its bytes are hashed on a thread of
// their own on the way, and the signature file is asked for together with
// the package, so that checking them adds little after the package's end;
// its outcome is still judged only then. What is left at the end is small:
// the check, emptying the downloads folder of what no update holds, and
// the installer thread, which gives the file its name.
//
// One installer runs at a time in this process: an installer thread waits
// for the one before (with a bound), and a package handed to an installer
// is held until it ends, so that no later request removes or replaces it.
//
// The download's reports and the installer thread refer to the updater only
// weakly: once it is gone (with its scripting object or instance) their late
// reports are dropped. The installer thread hands its status to the main
// thread, where the report is made; the page functions, the URL and the host
// are still kept under one lock, as the installer thread reads the host.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/optional.hpp>
#include <boost/shared_array.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "common/packageDownload.h"
#include "common/packageFile.h"
#include "common/packageVerifier.h"
#include "PluginCore/BrowserStreamRequest.h"
#include "ScriptingCore/APITypes.h"

namespace zvk {

class zvkupdateAPI;
typedef boost::shared_ptr<zvkupdateAPI> zvkupdateAPIPtr;

// The largest package taken, in bytes (the build's ZVK_MAX_PACKAGE_BYTES).
extern const uint64_t kMaxPackageBytes;
// The largest signature file taken, in bytes; a real one is about 300.
extern const size_t kMaxSignatureBytes;

// The signature file of a package, asked for beside it. Main thread only.
struct SignatureFetch {
  std::string packageUrl;  // the request's URL, as the page gave it
  bool ended = false;
  bool success = false;
  std::string file;
  // Set while a package that has ended waits for its signature.
  boost::function<void(bool success, const std::string& file)> whenEnded;
};
typedef boost::shared_ptr<SignatureFetch> SignatureFetchPtr;

// What a signed request gathers beside the package's download.
struct PackageCheck {
  SignatureFetchPtr signature;
};
typedef boost::shared_ptr<PackageCheck> PackageCheckPtr;

// Always owned through zvkupdateAPIPtr.
class zvkupdateAPI : public boost::enable_shared_from_this<zvkupdateAPI>,
                     private boost::noncopyable {
 public:
  // Wall-clock seconds; the runtime's clock unless a test gives its own.
  typedef boost::function<double()> Clock;

  // An empty key ring installs packages unverified.
  explicit zvkupdateAPI(const PackageKeyRing& keys, const Clock& clock = Clock(),
                        uint64_t maxPackageBytes = kMaxPackageBytes);
  virtual ~zvkupdateAPI();

  void setBrowserHost(const FB::BrowserHostPtr& host);

  // Main thread. Starts the download and returns; results come later through
  // the functions. A URL the parser rejects raises its error here, after the
  // functions are stored.
  void updatePlugin(const std::string& url, const FB::JSObjectPtr& success,
                    const FB::JSObjectPtr& failure, const FB::JSObjectPtr& progress);

  // The reports of a download gathered in memory (main thread): progress
  // while `completed` is false, then the end of the download, whose bytes
  // are then stored as a downloaded package file would be.
  // `check`, when given, holds the signature asked for beside the package;
  // without a signature of the same URL the signature is fetched now.
  void updatePluginCallback(bool success, const FB::ResponseHeaders& headers,
                            const boost::shared_array<uint8_t>& data, size_t size, float progress,
                            bool completed, const PackageCheckPtr& check = PackageCheckPtr());

  // The end of a package written to disk: the finished file on success.
  void packageEnded(bool success, const PackageFilePtr& file, const PackageCheckPtr& check);

  // Waits for the most recently started installer thread; false when it is
  // still running after `timeoutMs`.
  bool waitForInstaller(int timeoutMs);

 private:
  struct Handles {
    FB::JSObjectPtr success;
    FB::JSObjectPtr failure;
    FB::JSObjectPtr progress;
    std::string url;
  };

  // A downloaded package with the URL it was asked for under.
  struct Package {
    std::string url;
    PackageFilePtr file;
  };

  Handles handles() const;
  void reportProgress(float percent);
  // The downloads folder, made when missing; "" (logged) when there is none
  // or it is a symbolic link, which is never followed.
  std::string downloadsFolder();
  // A new package file there; none (logged) when it cannot be made.
  PackageFilePtr newPackageFile();
  void startDownload(const FB::BrowserHostPtr& host, const FB::BrowserStreamRequest& request,
                     const PackageCheckPtr& check);
  // Asks for the signature of the package at `uri`.
  void askForSignature(const SignatureFetchPtr& fetch, const FB::URI& uri,
                       const FB::BrowserHostPtr& host);
  void endDownload(bool success, const boost::shared_array<uint8_t>& data, size_t size,
                   const PackageCheckPtr& check);
  void endPackage(const PackageFilePtr& file, const PackageCheckPtr& check);
  // Goes on with the signature, once it is there: the one asked for beside
  // the package, or, when that is another URL's, one asked for now.
  void awaitSignature(const Package& package, const SignatureFetchPtr& fetch);
  // For a package whose URL is not the one its request asked a signature for.
  void fetchSignature(const Package& package);
  // Where a signature download ends: nothing escapes into the browser.
  void signatureArrived(const Package& package, bool success, const std::string& file);
  void endSignatureDownload(const Package& package, bool success, const std::string& file);
  // Reports 16 with the reason when the signature does not vouch for the package.
  bool isSignatureTrusted(const Package& package, const std::string& signatureFile);
  void storeAndInstall(const Package& package);
  // `removed`: the descriptors of the files the downloads folder was
  // emptied of, which the installer thread closes (see removeUnheld()).
  void startInstaller(const PackageFilePtr& file, const std::string& packagePath,
                      const boost::shared_ptr<std::vector<int> >& removed);
  // Takes `file`, so that the package is let go when the thread ends.
  static void runInstaller(const boost::weak_ptr<zvkupdateAPI>& updater,
                           const FB::BrowserHostWeakPtr& host, PackageFilePtr file,
                           const std::string& packagePath);
  // Installer thread: gives the package its name and runs the installer
  // once no other installer of this process runs; its status.
  static bool install(const PackageFilePtr& file, const std::string& packagePath);
  void reportInstallation(bool installed);
  // Reports to the failure function, when there is one, with `code`.
  void reportFailure(int code);
  void refuseSignature(int code, const std::string& why);

  mutable boost::mutex m_mutex;
  Handles m_handles;
  FB::BrowserHostPtr m_host;
  boost::thread m_installer;
  // Downloads still running, abandoned with the updater.
  std::vector<boost::weak_ptr<PackageDownload> > m_downloads;
  Clock m_clock;
  const uint64_t m_maxPackageBytes;
  double m_lastNotification;
  const PackageVerifier m_verifier;
  const bool m_verifies;
};

// The download's report, passed on to the updater while it lives.
void forwardDownloadReport(const boost::weak_ptr<zvkupdateAPI>& updater, bool success,
                           const FB::ResponseHeaders& headers,
                           const boost::shared_array<uint8_t>& data, size_t size, float progress,
                           bool completed, const PackageCheckPtr& check = PackageCheckPtr());

}  // namespace zvk

#endif  // COMMON_ZVKUPDATEAPI_H_
