#include "common/zvkupdateAPI.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>

#include <boost/chrono/duration.hpp>
#include <boost/filesystem.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>
#include <boost/thread/mutex.hpp>

#include "common/errorTable.h"
#include "common/OsServices.h"
#include "common/packageFileName.h"
#include "common/packageUrlRule.h"
#include "common/zvkhelpers.h"
#include "PluginCore/SimpleStreamHelper.h"
#include "PluginCore/URI.h"
#include "ScriptingCore/BrowserHost.h"
#include "ScriptingCore/JSObject.h"
#include "talk/base/logging.h"
#include "talk/base/timeutils.h"

namespace fs = boost::filesystem;

namespace zvk {

const uint64_t kMaxPackageBytes = ZVK_MAX_PACKAGE_BYTES;
const size_t kMaxSignatureBytes = 4096;

namespace {

const double kNotifyInterval = 0.5;  // seconds between progress reports
const size_t kDownloadBlockSize = 131072;
const char kSignatureRefused[] = "Package signature refused: ";
// How long an installer thread waits for the one before it to end.
const int kInstallerTurnSeconds = 600;

// One installer at a time in this process. Never destroyed: an installer
// thread may outlive everything else (the library stays loaded for it).
boost::timed_mutex& installerTurn() {
  static boost::timed_mutex* turn = new boost::timed_mutex;
  return *turn;
}

// Installer threads of this process at work: counted up on the main thread
// as each starts, down by the thread once its installer has ended.
std::atomic<int>& installersAtWork() {
  static std::atomic<int>* count = new std::atomic<int>(0);
  return *count;
}

bool isSymbolicLink(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Stops a signature download that is announced as, or grows, larger than a
// signature file can be, before the download helper, which takes the
// announced length at once, gathers it. Sees each event before the helper.
class SignatureSizeGuard : public FB::DefaultBrowserStreamHandler {
 public:
  bool handleOpened(FB::StreamOpenedEvent* /*evt*/, FB::BrowserStream* stream) override {
    return stream->length() > kMaxSignatureBytes && refuse();
  }
  bool handleDataArrived(FB::StreamDataArrivedEvent* evt, FB::BrowserStream* stream) override {
    const bool tooLarge = stream->length() > kMaxSignatureBytes ||
                          evt->length > kMaxSignatureBytes ||
                          evt->offset > kMaxSignatureBytes - evt->length;
    return tooLarge && refuse();
  }

 private:
  // Answers true, so that the helper never sees the event.
  bool refuse() {
    LOG(LS_ERROR) << "The package signature is larger than " << kMaxSignatureBytes << " bytes";
    try {
      closeStream();
    } catch (const std::exception& e) {
      LOG(LS_WARNING) << "The signature download could not be stopped: " << e.what();
    }
    return true;
  }
};

double wallClockSeconds() {
  talk_base::Timing timing;
  return timing.WallClockSeconds();
}

// Calls the page function later on the main thread with one argument. A
// missing function, or a page that is gone, loses the report.
void callLater(const FB::JSObjectPtr& function, const FB::variant& value) {
  if (!function) return;
  try {
    function->InvokeAsync("", FB::VariantList(1, value));
  } catch (const std::exception& e) {
    LOG(LS_WARNING) << "Report to the page dropped: " << e.what();
  }
}

// The last segment of the URL's decoded path ("" when it cannot be parsed).
std::string lastPathSegment(const std::string& url) {
  try {
    const std::string path = FB::parseUri(url).path;
    return path.substr(path.find_last_of('/') + 1);
  } catch (const std::exception&) {
    return "";
  }
}

SignatureFetchPtr newSignatureFetch(const std::string& packageUrl) {
  const SignatureFetchPtr fetch = boost::make_shared<SignatureFetch>();
  fetch->packageUrl = packageUrl;
  return fetch;
}

// The end of a signature download: kept for the package's end, or handed to
// the package that waits for it.
void endSignatureFetch(const SignatureFetchPtr& fetch, bool success,
                       const boost::shared_array<uint8_t>& data, size_t size, bool completed) {
  if (!completed) return;
  boost::function<void(bool, const std::string&)> then;
  then.swap(fetch->whenEnded);
  fetch->ended = true;
  fetch->success = success && size <= kMaxSignatureBytes;
  try {
    if (fetch->success && data) fetch->file.assign(reinterpret_cast<const char*>(data.get()), size);
  } catch (const std::exception& e) {
    // Runs inside the browser's stream delivery: nothing may escape.
    LOG(LS_ERROR) << "Signature download: " << e.what();
    fetch->success = false;
  }
  if (then) then(fetch->success, fetch->file);
}

}  // namespace

zvkupdateAPI::zvkupdateAPI(const PackageKeyRing& keys, const Clock& clock, uint64_t maxPackageBytes)
    : m_clock(clock ? clock : Clock(&wallClockSeconds)),
      m_maxPackageBytes(maxPackageBytes),
      m_lastNotification(0),
      m_verifier(keys),
      m_verifies(keys.isSigned()) {}

zvkupdateAPI::~zvkupdateAPI() {
  // A download that outlives the updater keeps neither a hashing thread
  // nor its partial file.
  for (const boost::weak_ptr<PackageDownload>& weak : m_downloads) {
    if (PackageDownloadPtr download = weak.lock()) download->abandon();
  }
  // A running installer goes on; its report finds no updater and is dropped.
  if (m_installer.joinable()) m_installer.detach();
}

void zvkupdateAPI::setBrowserHost(const FB::BrowserHostPtr& host) {
  boost::mutex::scoped_lock lock(m_mutex);
  m_host = host;
}

zvkupdateAPI::Handles zvkupdateAPI::handles() const {
  boost::mutex::scoped_lock lock(m_mutex);
  return m_handles;
}

void zvkupdateAPI::updatePlugin(const std::string& url, const FB::JSObjectPtr& success,
                                const FB::JSObjectPtr& failure, const FB::JSObjectPtr& progress) {
  FB::BrowserHostPtr host;
  {
    boost::mutex::scoped_lock lock(m_mutex);
    m_handles.url = url;
    m_handles.success = success;
    m_handles.failure = failure;
    m_handles.progress = progress;
    host = m_host;
  }
  const size_t slash = url.rfind('/');
  getPluginColor(slash == std::string::npos ? url : url.substr(slash + 1));
  findMasterPluginVersion();

  LOG(LS_INFO) << "Request for URL " << url;
  // Legal, but usually a page mistake or a browser that dropped them (a
  // WebKit engine does so for functions from a frame without a plug-in).
  if (!success && !failure && !progress) {
    LOG(LS_WARNING) << "Request without page functions: no report will reach the page";
  }
  if (!m_verifies) LOG(LS_WARNING) << "Packages are not verified";
  const FB::URI uri = FB::parseUri(url);
  const std::string refusal = packageUrlRefusal(url, uri, m_verifies);
  if (!refusal.empty()) {
    LOG(LS_ERROR) << "Package URL refused: " << refusal;
    reportFailure(kErrorDownloadFailed);
    return;
  }
  LOG(LS_INFO) << "*****Start SimpleStreamHelper::AsyncGet";
  FB::BrowserStreamRequest request(uri, "GET");
  request.cache = true;
  request.bufferSize = kDownloadBlockSize;
  request.accepted = true;
  PackageCheckPtr check;
  if (m_verifies) {
    check = boost::make_shared<PackageCheck>();
    check->signature = newSignatureFetch(url);
  }
  startDownload(host, request, check);
  LOG(LS_INFO) << "****End  SimpleStreamHelper::AsyncGet";
  if (check) askForSignature(check->signature, uri, host);
}

std::string zvkupdateAPI::downloadsFolder() {
  const std::string folder = getDownloadsFolder();
  // Followed, it would have another folder emptied.
  if (isSymbolicLink(folder)) {
    LOG(LS_ERROR) << "The downloads folder is a symbolic link, not followed: " << folder;
    return "";
  }
  boost::system::error_code error;
  if (fs::is_directory(folder, error)) return folder;
  fs::create_directories(folder, error);
  LOG(LS_INFO) << "Creating directory with path: " << folder;
  if (error || !fs::is_directory(folder)) {
    osServices().systemLog("Fenno Lark Install Error in creating dir");
    return "";
  }
  return folder;
}

PackageFilePtr zvkupdateAPI::newPackageFile() {
  try {
    const std::string folder = downloadsFolder();
    if (!folder.empty())
      return boost::make_shared<PackageFile>(folder, m_maxPackageBytes, m_verifies);
  } catch (const std::exception& e) {
    LOG(LS_ERROR) << "Could not create the package: " << e.what();
  }
  return PackageFilePtr();
}

// The package goes to its file delivery by delivery, hashed on the way in
// signed mode, so that neither memory nor the end of the download grows
// with its size.
void zvkupdateAPI::startDownload(const FB::BrowserHostPtr& host,
                                 const FB::BrowserStreamRequest& request,
                                 const PackageCheckPtr& check) {
  if (!host) throw std::runtime_error("No browser host");
  boost::weak_ptr<zvkupdateAPI> self(shared_from_this());
  const PackageDownloadPtr download = PackageDownload::start(
      host, request,
      [self] {
        zvkupdateAPIPtr live = self.lock();
        return live ? live->newPackageFile() : PackageFilePtr();
      },
      m_maxPackageBytes,
      [self](float percent) {
        forwardDownloadReport(self, true, FB::ResponseHeaders(), boost::shared_array<uint8_t>(), 0,
                              percent, false);
      },
      [self, check](bool success, const PackageFilePtr& finished) {
        if (zvkupdateAPIPtr live = self.lock()) live->packageEnded(success, finished, check);
      });
  m_downloads.erase(
      std::remove_if(m_downloads.begin(), m_downloads.end(),
                     [](const boost::weak_ptr<PackageDownload>& weak) { return weak.expired(); }),
      m_downloads.end());
  m_downloads.push_back(download);
}

// The signature comes the way the package comes, through the browser, and
// as a rule at the same time, so that its round trip does not follow the
// package's end; its progress is not the page's concern. It is judged only
// once the package has ended.
void zvkupdateAPI::askForSignature(const SignatureFetchPtr& fetch, const FB::URI& uri,
                                   const FB::BrowserHostPtr& host) {
  const FB::URI signature = signatureUri(uri);
  LOG(LS_INFO) << "Fetching the package signature " << FB::uriText(signature, true);
  try {
    FB::BrowserStreamRequest request(signature, "GET");
    request.cache = true;
    request.bufferSize = kDownloadBlockSize;
    request.accepted = true;
    // The stream holds its sinks weakly: the guard lives in the callback,
    // which the download keeps until its end.
    const boost::shared_ptr<SignatureSizeGuard> guard = boost::make_shared<SignatureSizeGuard>();
    request.sink = guard;
    request.callback = [fetch, guard](bool success, const FB::ResponseHeaders& /*headers*/,
                                      const boost::shared_array<uint8_t>& data, size_t size,
                                      float /*progress*/, bool completed) {
      endSignatureFetch(fetch, success, data, size, completed);
    };
    FB::SimpleStreamHelper::AsyncRequest(host, request);
  } catch (const std::exception& e) {
    // Heard as a signature that could not be downloaded, once the package ends.
    LOG(LS_ERROR) << "The package signature could not be asked for: " << e.what();
    fetch->ended = true;
  }
}

void forwardDownloadReport(const boost::weak_ptr<zvkupdateAPI>& updater, bool success,
                           const FB::ResponseHeaders& headers,
                           const boost::shared_array<uint8_t>& data, size_t size, float progress,
                           bool completed, const PackageCheckPtr& check) {
  if (zvkupdateAPIPtr live = updater.lock()) {
    live->updatePluginCallback(success, headers, data, size, progress, completed, check);
  }
}

void zvkupdateAPI::updatePluginCallback(bool success, const FB::ResponseHeaders& /*headers*/,
                                        const boost::shared_array<uint8_t>& data, size_t size,
                                        float progress, bool completed,
                                        const PackageCheckPtr& check) {
  try {
    if (completed) {
      endDownload(success, data, size, check);
    } else {
      reportProgress(progress);
    }
  } catch (const std::exception& e) {
    // Runs inside the browser's stream delivery: nothing may escape. The
    // steps after the package is stored report their own failures.
    LOG(LS_ERROR) << "updatePluginCallback: " << e.what();
    if (completed) reportFailure(kErrorDownloadFailed);
  }
}

void zvkupdateAPI::reportProgress(float percent) {
  const double elapsed = m_clock() - m_lastNotification;
  if (elapsed >= kNotifyInterval || percent >= 100) {
    m_lastNotification = m_clock();
    LOG(LS_INFO) << "Notified We have Completed % " << percent << "Notify Duration is " << elapsed;
    callLater(handles().progress, FB::variant(percent));
  } else {
    LOG(LS_VERBOSE) << "Skip Notification  Hi We have Completed % " << percent
                    << "Notify Duration is " << elapsed;
  }
}

void zvkupdateAPI::reportFailure(int code) {
  FB::JSObjectPtr failure = handles().failure;
  if (!failure) return;
  callLater(failure, FB::variant(code));
  if (code == kErrorDownloadFailed) {
    LOG(LS_INFO) << "updatePluginCallback FAILED ";
  }
}

void zvkupdateAPI::endDownload(bool success, const boost::shared_array<uint8_t>& data, size_t size,
                               const PackageCheckPtr& check) {
  LOG(LS_INFO) << "Started updatePluginCallback ";
  if (!success || (size && !data)) {
    reportFailure(kErrorDownloadFailed);
    return;
  }
  const PackageFilePtr file = newPackageFile();
  if (!file || !file->write(0, data.get(), size) || !file->finish(size)) {
    reportFailure(kErrorDownloadFailed);
    return;
  }
  endPackage(file, check);
}

void zvkupdateAPI::packageEnded(bool success, const PackageFilePtr& file,
                                const PackageCheckPtr& check) {
  try {
    LOG(LS_INFO) << "Started updatePluginCallback ";
    if (success && file) {
      endPackage(file, check);
    } else {
      reportFailure(kErrorDownloadFailed);
    }
  } catch (const std::exception& e) {
    // Runs inside the browser's stream delivery: nothing may escape.
    LOG(LS_ERROR) << "updatePluginCallback: " << e.what();
    reportFailure(kErrorDownloadFailed);
  }
}

void zvkupdateAPI::endPackage(const PackageFilePtr& file, const PackageCheckPtr& check) {
  const Package package = {handles().url, file};
  if (m_verifies) {
    awaitSignature(package, check ? check->signature : SignatureFetchPtr());
  } else {
    storeAndInstall(package);
  }
}

void zvkupdateAPI::awaitSignature(const Package& package, const SignatureFetchPtr& fetch) {
  // A newer request may have replaced the URL the package is stored under:
  // the signature must be that URL's.
  if (!fetch || fetch->packageUrl != package.url) {
    fetchSignature(package);
  } else if (fetch->ended) {
    endSignatureDownload(package, fetch->success, fetch->file);
  } else {
    boost::weak_ptr<zvkupdateAPI> self(shared_from_this());
    fetch->whenEnded = [self, package](bool success, const std::string& file) {
      if (zvkupdateAPIPtr live = self.lock()) live->signatureArrived(package, success, file);
    };
  }
}

void zvkupdateAPI::signatureArrived(const Package& package, bool success, const std::string& file) {
  try {
    endSignatureDownload(package, success, file);
  } catch (const std::exception& e) {
    LOG(LS_ERROR) << "Signature download: " << e.what();
    reportFailure(kErrorDownloadFailed);
  }
}

void zvkupdateAPI::fetchSignature(const Package& package) {
  FB::BrowserHostPtr host;
  {
    boost::mutex::scoped_lock lock(m_mutex);
    host = m_host;
  }
  // The request URL is the newest request's; one that the URL rule refused
  // may have replaced the URL of the download that just ended.
  const FB::URI packageUri = FB::parseUri(package.url);
  if (!packageUrlRefusal(package.url, packageUri, true).empty()) {
    refuseSignature(kErrorDownloadFailed, "the request URL is not an http or https URL");
    return;
  }
  const SignatureFetchPtr fetch = newSignatureFetch(package.url);
  askForSignature(fetch, packageUri, host);
  awaitSignature(package, fetch);
}

void zvkupdateAPI::endSignatureDownload(const Package& package, bool success,
                                        const std::string& file) {
  if (!success) {
    refuseSignature(kErrorDownloadFailed, "the signature could not be downloaded");
    return;
  }
  if (isSignatureTrusted(package, file)) storeAndInstall(package);
}

bool zvkupdateAPI::isSignatureTrusted(const Package& package, const std::string& signatureFile) {
  const std::string fileName = lastPathSegment(package.url);
  const boost::optional<PackageHash> hash = package.file->hash();
  if (!hash) {
    refuseSignature(kErrorInstallFailed, "the package file could not be read back");
    return false;
  }
  const SignatureVerdict verdict = m_verifier.check(*hash, signatureFile, fileName);
  if (!verdict.trusted) {
    refuseSignature(kErrorInstallFailed, verdict.refusal);
    return false;
  }
  LOG(LS_INFO) << "Package signature verified";
  return true;
}

void zvkupdateAPI::refuseSignature(int code, const std::string& why) {
  LOG(LS_ERROR) << kSignatureRefused << why;
  reportFailure(code);
}

void zvkupdateAPI::storeAndInstall(const Package& package) {
  const std::string folder = downloadsFolder();
  if (folder.empty()) {
    reportFailure(kErrorDownloadFailed);
    return;
  }
  const std::string packagePath = folder + "/" + packageFileName(lastPathSegment(package.url));
  // Packages an installer still holds, and the files of downloads still
  // running, stay.
  const boost::shared_ptr<std::vector<int> > removed =
      PackageFile::removeUnheld(folder, package.file->path());
  // While an installer of this process is at work the name may be its
  // package's, or become it: the installer thread gives it once its turn
  // comes. Else the package gets it now.
  if (installersAtWork() == 0 && !package.file->moveTo(packagePath)) {
    reportFailure(kErrorDownloadFailed);
    return;
  }
  LOG(LS_INFO) << "installerPath " << packagePath;
  LOG(LS_INFO) << "Close successfully ";
  LOG(LS_INFO) << "Create process started";
  // The file is the installer thread's from here on.
  const size_t size = package.file->size();
  try {
    startInstaller(package.file, packagePath, removed);
  } catch (const std::exception& e) {
    LOG(LS_ERROR) << "The installer thread could not start: " << e.what();
    reportFailure(kErrorInstallFailed);
    return;
  }
  LOG(LS_INFO) << "Create process stopped ";
  LOG(LS_INFO) << "updatePluginCallback SUCCESS ";
  LOG(LS_INFO) << "Len  " << size;
}

void zvkupdateAPI::startInstaller(const PackageFilePtr& file, const std::string& packagePath,
                                  const boost::shared_ptr<std::vector<int> >& removed) {
  FB::BrowserHostWeakPtr host;
  {
    boost::mutex::scoped_lock lock(m_mutex);
    host = m_host;
  }
  // An earlier installer thread that still runs goes on; the new one waits
  // for it (install()).
  if (m_installer.joinable()) m_installer.detach();
  ++installersAtWork();
  try {
    // The thread object keeps what it was started with until it is
    // detached: the package and the removed files are taken out of it.
    boost::weak_ptr<zvkupdateAPI> self(shared_from_this());
    PackageFilePtr package = file;
    boost::shared_ptr<std::vector<int> > freed = removed;
    m_installer = boost::thread([self, host, package, packagePath, freed]() mutable {
      PackageFile::closeRemoved(freed.get());
      freed.reset();
      runInstaller(self, host, std::move(package), packagePath);
    });
  } catch (...) {
    --installersAtWork();
    throw;
  }
}

bool zvkupdateAPI::install(const PackageFilePtr& file, const std::string& packagePath) {
  boost::unique_lock<boost::timed_mutex> turn(installerTurn(), boost::defer_lock);
  if (!turn.try_lock_for(boost::chrono::seconds(kInstallerTurnSeconds))) {
    LOG(LS_ERROR) << "Installer not run: the one before still runs after " << kInstallerTurnSeconds
                  << " s";
    return false;
  }
  if (file->path() != packagePath && !file->moveTo(packagePath)) {
    LOG(LS_ERROR) << "The package could not be put at " << packagePath << ": " << file->error();
    return false;
  }
  const std::string target = getInternetPlugInsFolder();
  LOG(LS_INFO) << "installer path is: " << quotePath(packagePath);
  LOG(LS_INFO) << "installer command is: "
               << "installer -pkg " << quotePath(packagePath) << " -target " << quotePath(target);
  const int status = osServices().runPackageInstaller(packagePath, target);
  LOG(LS_INFO) << "installer return code  is: " << status;
  return isPackageInstalled(status);
}

// The thread holds neither the updater nor a page function: its status goes
// to the main thread, which reports it if the updater is still there. So the
// updater and the page's objects are always let go on the main thread.
void zvkupdateAPI::runInstaller(const boost::weak_ptr<zvkupdateAPI>& updater,
                                const FB::BrowserHostWeakPtr& weakHost, PackageFilePtr file,
                                const std::string& packagePath) {
  bool installed = false;
  try {
    installed = install(file, packagePath);
  } catch (const std::exception& e) {
    LOG(LS_ERROR) << "Installer thread: " << e.what();
  }
  file.reset();
  --installersAtWork();
  try {
    if (FB::BrowserHostPtr host = weakHost.lock()) {
      host->ScheduleOnMainThread(boost::shared_ptr<void>(), [updater, installed] {
        if (zvkupdateAPIPtr live = updater.lock()) live->reportInstallation(installed);
      });
    }
  } catch (const std::exception& e) {
    LOG(LS_ERROR) << "Installer thread, report lost: " << e.what();
  }
}

void zvkupdateAPI::reportInstallation(bool installed) {
  if (installed) {
    callLater(handles().success, FB::variant(static_cast<int>(kErrorSuccess)));
  } else {
    reportFailure(kErrorInstallFailed);
  }
}

bool zvkupdateAPI::waitForInstaller(int timeoutMs) {
  if (!m_installer.joinable()) return true;
  return m_installer.try_join_for(boost::chrono::milliseconds(timeoutMs));
}

}  // namespace zvk
