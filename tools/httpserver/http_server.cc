/*
 * Owns the listening socket and one thread per accepted connection. start binds to loopback and
 * launches the accept thread. Each accepted socket gets a thread that runs serveConnection with
 * site_ and stop_, both passed by reference, so the settings must not change after start and must
 * outlive those threads. stop raises the signal, joins the accept thread, then joins every
 * connection thread. Finished threads are also reaped while accepting, so the list does not keep
 * growing.
 */
#include "tools/httpserver/http_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

namespace zvk {
namespace httpserver {

namespace {

const int kAcceptPollMs = 50;

std::string systemError(const std::string& what) { return what + ": " + strerror(errno); }

}  // namespace

HttpServer::HttpServer(const std::string& root) { site_.root = root; }

HttpServer::~HttpServer() { stop(); }

void HttpServer::addFaultRule(const std::string& path, const Fault& fault) {
  site_.faultRules[path] = fault;
}

void HttpServer::setLog(const LogFunction& log) { site_.log = log; }

void HttpServer::setProxyDomains(const std::vector<std::string>& domains) {
  site_.proxyDomains.clear();
  for (const std::string& domain : domains)
    site_.proxyDomains.push_back(boost::to_lower_copy(domain));
}

void HttpServer::setReport(const LogFunction& report) { site_.report = report; }

bool HttpServer::start(int port, std::string* error) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    *error = systemError("socket");
    return false;
  }
  const int on = 1;
  // SO_REUSEADDR lets a restarted server bind a port whose old connections are still in TIME_WAIT.
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t length = sizeof address;
  // getsockname reads back the port actually bound, which differs from port when port is 0.
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
      listen(listenFd_, 64) < 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) < 0) {
    *error = systemError("listen on 127.0.0.1:" + std::to_string(port));
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = boost::thread(boost::bind(&HttpServer::acceptLoop, this));
  return true;
}

void HttpServer::stop() {
  stop_.raise();
  if (acceptor_.joinable()) acceptor_.join();
  // The list is swapped out under the lock and joined outside it. The accept thread has already
  // been joined, so no connection can be added meanwhile.
  std::list<boost::shared_ptr<boost::thread> > connections;
  {
    boost::mutex::scoped_lock lock(connectionsMutex_);
    connections.swap(connections_);
  }
  for (const auto& connection : connections) connection->join();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
}

// Polls in short slices so that stop() is seen without closing the socket
// under a thread that is blocked on it.
void HttpServer::acceptLoop() {
  while (!stop_.raised()) {
    pollfd entry = {listenFd_, POLLIN, 0};
    if (poll(&entry, 1, kAcceptPollMs) <= 0) continue;
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) startConnection(fd);
    joinFinishedConnections();
  }
}

void HttpServer::startConnection(int fd) {
  boost::mutex::scoped_lock lock(connectionsMutex_);
  connections_.push_back(boost::make_shared<boost::thread>(
      boost::bind(&serveConnection, fd, boost::cref(site_), boost::ref(stop_))));
}

void HttpServer::joinFinishedConnections() {
  boost::mutex::scoped_lock lock(connectionsMutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    // A zero timeout makes this a non-blocking check: only threads that have already returned are
    // joined and dropped.
    if ((*it)->try_join_for(boost::chrono::milliseconds(0))) {
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace httpserver
}  // namespace zvk
