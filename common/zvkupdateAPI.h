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
// In signed mode the package's bytes are hashed on a thread of their own as
// they arrive, and the signature file is asked for together with the
// package, so that checking them adds little after the package's end; its
// outcome is still judged only then.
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

#include "common/backgroundPackageHasher.h"
#include "common/packageVerifier.h"
#include "PluginCore/BrowserStreamRequest.h"
#include "ScriptingCore/APITypes.h"

namespace zvk {

class zvkupdateAPI;
typedef boost::shared_ptr<zvkupdateAPI> zvkupdateAPIPtr;
typedef boost::shared_ptr<BackgroundPackageHasher> PackageHasherPtr;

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
  PackageHasherPtr hasher;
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
  explicit zvkupdateAPI(const PackageKeyRing& keys, const Clock& clock = Clock());
  virtual ~zvkupdateAPI();

  void setBrowserHost(const FB::BrowserHostPtr& host);

  // Main thread. Starts the download and returns; results come later through
  // the functions. A URL the parser rejects raises its error here, after the
  // functions are stored.
  void updatePlugin(const std::string& url, const FB::JSObjectPtr& success,
                    const FB::JSObjectPtr& failure, const FB::JSObjectPtr& progress);

  // The download's reports (main thread): progress while `completed` is
  // false, then the end of the download.
  // `check`, when given, holds the hash of the package's bytes taken as they
  // arrived and the signature asked for beside it; without a hash (or when
  // it missed bytes) a package to verify is hashed whole, and without a
  // signature of the same URL the signature is fetched now.
  void updatePluginCallback(bool success, const FB::ResponseHeaders& headers,
                            const boost::shared_array<uint8_t>& data, size_t size, float progress,
                            bool completed, const PackageCheckPtr& check = PackageCheckPtr());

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

  // A downloaded package with the URL it was asked for under, and its hash
  // when that was taken as it arrived.
  struct Package {
    std::string url;
    boost::shared_array<uint8_t> data;
    size_t size;
    boost::optional<PackageHash> hash;
  };

  Handles handles() const;
  void reportProgress(float percent);
  // A signed request's hasher, which sees the package request's deliveries,
  // and the record of its signature download.
  PackageCheckPtr startPackageCheck(const std::string& url, FB::BrowserStreamRequest* request);
  // Asks for the signature of the package at `uri`.
  void askForSignature(const SignatureFetchPtr& fetch, const FB::URI& uri,
                       const FB::BrowserHostPtr& host);
  void endDownload(bool success, const boost::shared_array<uint8_t>& data, size_t size,
                   const PackageCheckPtr& check);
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
  // Empties the downloads folder, or makes it; false when there is none.
  bool prepareDownloadsFolder(const std::string& folder);
  // The whole package in one file; false when any part of it failed.
  bool writePackage(const std::string& path, const boost::shared_array<uint8_t>& data, size_t size);
  void startInstaller(const std::string& packagePath);
  static void runInstaller(const boost::weak_ptr<zvkupdateAPI>& updater,
                           const FB::BrowserHostWeakPtr& host, const std::string& packagePath);
  void reportInstallation(bool installed);
  // Reports to the failure function, when there is one, with `code`.
  void reportFailure(int code);
  void refuseSignature(int code, const std::string& why);

  mutable boost::mutex m_mutex;
  Handles m_handles;
  FB::BrowserHostPtr m_host;
  boost::thread m_installer;
  // The hashers of requests still downloading, stopped with the updater.
  std::vector<boost::weak_ptr<BackgroundPackageHasher> > m_hashers;
  Clock m_clock;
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
