#ifndef TOOLS_HTTPSERVER_HTTP_SERVER_H_
#define TOOLS_HTTPSERVER_HTTP_SERVER_H_

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <list>
#include <string>

#include "tools/httpserver/connection.h"
#include "tools/httpserver/stop_signal.h"

namespace zvk {
namespace httpserver {

// A small HTTP/1.1 server for tests: serves the files of one folder on
// 127.0.0.1, one request per connection, each connection on its own thread,
// with faults on demand (see fault.h). Not for untrusted networks.
class HttpServer {
 public:
  explicit HttpServer(const std::string& root);
  ~HttpServer();  // stops

  // Before start(): a fault for every request of one URL path ("/a/b.bin").
  void addFaultRule(const std::string& path, const Fault& fault);
  // Before start(): called with one line per request, from the connection's thread.
  void setLog(const LogFunction& log);
  // Before start(): see SiteConfig::proxyDomains and SiteConfig::report.
  void setProxyDomains(const std::vector<std::string>& domains);
  void setReport(const LogFunction& report);

  // Listens on 127.0.0.1:port (0 picks a free port). False with a reason.
  bool start(int port, std::string* error);
  int port() const { return port_; }

  // Ends delays and transfers in progress and joins every thread.
  void stop();

 private:
  void acceptLoop();
  void startConnection(int fd);
  void joinFinishedConnections();

  SiteConfig site_;
  StopSignal stop_;
  int listenFd_ = -1;
  int port_ = 0;
  boost::thread acceptor_;
  boost::mutex connectionsMutex_;
  std::list<boost::shared_ptr<boost::thread> > connections_;
};

}  // namespace httpserver
}  // namespace zvk

#endif  // TOOLS_HTTPSERVER_HTTP_SERVER_H_
