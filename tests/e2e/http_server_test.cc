/*
 * Runs an HttpServer on a free port over a fresh temporary site tree and talks to it through raw
 * loopback sockets, so status lines, headers and body bytes are compared exactly as sent. The
 * fixture tests cover file serving, path escapes, faults from the query or from rules, generated
 * bodies, HEAD and POST, stop() during a paused response, proxy-domain filtering and report
 * callbacks. Plain tests call parseFault, parseRequestHead and hostInDomains directly. SetUp
 * builds the directory and the server, and TearDown destroys the server before deleting the
 * directory.
 */
#include "tools/httpserver/http_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <fstream>
#include <string>
#include <vector>

#include <boost/thread/mutex.hpp>

namespace zvk {
namespace httpserver {
namespace {

namespace fs = boost::filesystem;

// Every "Content-Length: 23" expectation and every full a.txt body below rely on this exact
// length.
const char kContent[] = "hello world 0123456789\n";  // 23 bytes

// A connected socket that has sent the request text, or -1.
int openAndSend(int port, const std::string& request) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // A 30 second receive timeout makes a server that never answers fail the test instead of hanging
  // it.
  timeval limit = {30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  // MSG_NOSIGNAL stops a peer that has already closed from raising SIGPIPE in the test process,
  // and a short send counts as a failure.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads until the text has arrived (or, with an empty text, until the
// server closes); returns what was read.
std::string readUntil(int fd, const std::string& text) {
  std::string response;
  char buffer[4096];
  ssize_t count;
  // The loop ends when the text is found, when the peer closes (recv returns 0), or on an error or
  // timeout; with an empty text only the last two end it.
  while ((text.empty() || response.find(text) == std::string::npos) &&
         (count = recv(fd, buffer, sizeof buffer, 0)) > 0) {
    response.append(buffer, count);
  }
  return response;
}

// Everything the server sends back until it closes the connection.
std::string sendRaw(int port, const std::string& request) {
  const int fd = openAndSend(port, request);
  // This marker never begins with a status line, so the caller's status check fails and prints it.
  if (fd < 0) return "connect failed";
  const std::string response = readUntil(fd, "");
  close(fd);
  return response;
}

std::string get(int port, const std::string& target) {
  // The target is sent unchanged, so a whole URL goes out the way a browser sends it to a proxy.
  return sendRaw(port, "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n");
}

std::string bodyOf(const std::string& response) {
  // The body is everything after the first blank line, and a response without one gives an empty
  // body.
  const size_t end = response.find("\r\n\r\n");
  return end == std::string::npos ? "" : response.substr(end + 4);
}

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // unique_path fills each % with a random hex digit, so parallel runs get separate directories.
    base_ = fs::temp_directory_path() / fs::unique_path("zvk-httpserver-%%%%%%%%");
    fs::create_directories(base_ / "site" / "sub");
    write(base_ / "site" / "a.txt", kContent);
    write(base_ / "site" / "sub" / "index.html", "<p>index</p>");
    // secret.txt lies outside the served root so the traversal cases can check that it never
    // leaks.
    write(base_ / "secret.txt", "secret");
    server_.reset(new HttpServer((base_ / "site").string()));
  }

  void TearDown() override {
    // The server is destroyed before its root directory is removed.
    server_.reset();
    fs::remove_all(base_);
  }

  int start() {
    std::string error;
    // Port 0 asks for any free port, and the tests rely on port() returning the one actually
    // bound.
    EXPECT_TRUE(server_->start(0, &error)) << error;
    return server_->port();
  }

  static void write(const fs::path& path, const std::string& text) {
    // The temporary stream is flushed and closed at the end of this statement, before the server
    // reads the file.
    std::ofstream(path.string().c_str()) << text;
  }

  fs::path base_;
  std::unique_ptr<HttpServer> server_;
};

// A decoded "%2e%2e" must not climb out of the root any more than a literal "..", a bad escape or
// an unknown fault gives 400, and an empty fault value is accepted.
TEST_F(HttpServerTest, ServesFilesAndRefusesEverythingElse) {
  const int port = start();
  const struct {
    const char* target;
    const char* statusLine;
    const char* body;  // nullptr: not checked
  } cases[] = {
      {"/a.txt", "HTTP/1.1 200 OK", kContent},
      {"/a.txt?x=1&fault=", "HTTP/1.1 200 OK", kContent},
      {"http://www.fennolark.com/a.txt", "HTTP/1.1 200 OK", kContent},  // as sent to a proxy
      {"/sub/", "HTTP/1.1 200 OK", "<p>index</p>"},
      {"/missing.txt", "HTTP/1.1 404 Not Found", nullptr},
      {"/../secret.txt", "HTTP/1.1 404 Not Found", nullptr},
      {"/%2e%2e/secret.txt", "HTTP/1.1 404 Not Found", nullptr},
      {"/a%zz", "HTTP/1.1 400 Bad Request", nullptr},
      {"/a.txt?fault=bogus", "HTTP/1.1 400 Bad Request", nullptr},
  };
  for (const auto& c : cases) {
    const std::string response = get(port, c.target);
    EXPECT_EQ(0u, response.find(std::string(c.statusLine) + "\r\n")) << c.target << "\n"
                                                                     << response;
    if (c.body) {
      EXPECT_EQ(c.body, bodyOf(response)) << c.target;
    }
    EXPECT_EQ(std::string::npos, response.find("secret\n")) << c.target;
  }
}

TEST_F(HttpServerTest, FaultsFromTheQueryOrARule) {
  // A rule holding a default Fault leaves a.txt unchanged, so the query faults below act alone;
  // the cut:3 rule on index.html gives "<p>", while an empty "?fault=" replaces the rule and the
  // full 12 bytes are sent.
  server_->addFaultRule("/a.txt", Fault());
  Fault cutByRule;
  cutByRule.cutAfter = 3;
  server_->addFaultRule("/sub/index.html", cutByRule);
  const int port = start();
  const struct {
    const char* target;
    const char* statusLine;
    // A cut body still announces the full length (23) and then stops early; "nolength" drops the
    // header; status:503 replaces the body with "status 503\n", which is 11 bytes.
    const char* lengthHeader;  // nullptr: must be absent
    std::string body;
  } cases[] = {
      {"/a.txt?fault=cut:5", "HTTP/1.1 200 OK", "Content-Length: 23", "hello"},
      {"/a.txt?fault=cut:0", "HTTP/1.1 200 OK", "Content-Length: 23", ""},
      {"/a.txt?fault=cut:999", "HTTP/1.1 200 OK", "Content-Length: 23", kContent},
      {"/a.txt?fault=trickle:4/1", "HTTP/1.1 200 OK", "Content-Length: 23", kContent},
      {"/a.txt?fault=nolength", "HTTP/1.1 200 OK", nullptr, kContent},
      {"/a.txt?fault=status:503,delay:10", "HTTP/1.1 503 Service Unavailable", "Content-Length: 11",
       "status 503\n"},
      {"/sub/index.html", "HTTP/1.1 200 OK", "Content-Length: 12", "<p>"},
      {"/sub/index.html?fault=", "HTTP/1.1 200 OK", "Content-Length: 12", "<p>index</p>"},
  };
  for (const auto& c : cases) {
    const std::string response = get(port, c.target);
    EXPECT_EQ(0u, response.find(std::string(c.statusLine) + "\r\n")) << c.target;
    // The first Content-Length header must be exactly the expected one, not merely present
    // somewhere in the response.
    const size_t length = response.find("Content-Length:");
    if (c.lengthHeader) {
      EXPECT_EQ(length, response.find(c.lengthHeader)) << c.target;
    } else {
      EXPECT_EQ(std::string::npos, length) << c.target;
    }
    EXPECT_EQ(c.body, bodyOf(response)) << c.target;
  }
}

// Made-up bodies of any size: the pattern, cut and trickled like files, and
// 404 for names that are not a size.
TEST_F(HttpServerTest, GeneratedBodies) {
  const int port = start();
  std::string expected(300000, '\0');
  // Byte i is (i*31 + i/256) mod 256, so byte 1 is 31 and byte 256 is 1; this gives a long body
  // with no short repeat.
  for (size_t i = 0; i < expected.size(); ++i)
    expected[i] = static_cast<char>((i * 31 + (i >> 8)) & 0xff);
  const struct {
    const char* target;
    const char* statusLine;
    std::string body;  // checked only for 200
  } cases[] = {
      {"/generated/300000.bin", "HTTP/1.1 200 OK", expected},
      {"/generated/0.bin", "HTTP/1.1 200 OK", ""},
      {"/generated/300000.bin?fault=cut:1000", "HTTP/1.1 200 OK", expected.substr(0, 1000)},
      {"/generated/300.bin?fault=trickle:100/1", "HTTP/1.1 200 OK", expected.substr(0, 300)},
      {"/generated/.bin", "HTTP/1.1 404 Not Found", ""},
      {"/generated/12a.bin", "HTTP/1.1 404 Not Found", ""},
      {"/generated/99999999999.bin", "HTTP/1.1 404 Not Found", ""},
      {"/generated/10.txt", "HTTP/1.1 404 Not Found", ""},
  };
  for (const auto& c : cases) {
    const std::string response = get(port, c.target);
    EXPECT_EQ(0u, response.find(std::string(c.statusLine) + "\r\n")) << c.target;
    // The text " 200 " at index 8 follows "HTTP/1.1" directly, so only successful responses have
    // their body and length checked.
    if (response.find(" 200 ") == 8) {
      // EXPECT_TRUE with == keeps a mismatch from printing both 300 KB strings.
      EXPECT_TRUE(c.body == bodyOf(response)) << c.target;
      const std::string length =
          "Content-Length: " + std::to_string(std::stoul(std::string(c.target).substr(11)));
      EXPECT_NE(std::string::npos, response.find(length)) << c.target;
    }
  }
}

TEST_F(HttpServerTest, HeadSendsNoBodyAndPostBodiesAreRead) {
  const int port = start();
  // A HEAD request without a Host header still gets the status line and no body.
  const std::string head = sendRaw(port, "HEAD /a.txt HTTP/1.1\r\n\r\n");
  EXPECT_EQ(0u, head.find("HTTP/1.1 200 OK\r\n"));
  EXPECT_EQ("", bodyOf(head));
  // The five posted bytes are read per Content-Length, and the reply is still the file itself.
  const std::string post = sendRaw(port, "POST /a.txt HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde");
  EXPECT_EQ(kContent, bodyOf(post));
}

// A response paused by a fault must not hold up stop(): the pause ends and
// the connection closes with the body cut short.
TEST_F(HttpServerTest, StopEndsPausedResponses) {
  const int port = start();
  // Four bytes every 600000 ms means the pause after "hell" lasts ten minutes unless stop()
  // interrupts it.
  const int fd = openAndSend(port, "GET /a.txt?fault=trickle:4/600000 HTTP/1.1\r\n\r\n");
  ASSERT_GE(fd, 0);
  const std::string first = readUntil(fd, "\r\n\r\nhell");
  ASSERT_NE(std::string::npos, first.find("\r\n\r\nhell")) << first;
  server_->stop();
  // After stop(), nothing more of the body arrives before the connection closes; a hang would end
  // only at the 30 second timeout and fail.
  EXPECT_EQ("", readUntil(fd, ""));
  close(fd);
}

TEST(FaultTest, ParsesItemsAndRefusesBadOnes) {
  Fault fault;
  std::string error;
  // trickle:3/4 is 3 bytes every 4 ms, and length:4000000000 goes beyond a 32-bit int, so
  // announcedLength is checked as a 64-bit value.
  ASSERT_TRUE(parseFault("status:404,delay:20,cut:7,trickle:3/4,nolength,length:4000000000", &fault,
                         &error));
  EXPECT_EQ(404, fault.status);
  EXPECT_EQ(20, fault.delayMs);
  EXPECT_EQ(7, fault.cutAfter);
  EXPECT_EQ(3u, fault.trickleBytes);
  EXPECT_EQ(4, fault.trickleMs);
  EXPECT_TRUE(fault.noLength);
  EXPECT_EQ(4000000000LL, fault.announcedLength);
  // The same Fault is reused, so an empty string must reset every field set by the previous parse.
  ASSERT_TRUE(parseFault("", &fault, &error));
  EXPECT_FALSE(fault.any());
  for (const char* bad :
       {"cut", "cut:-1", "cut:x", "status:99", "status:600", "delay:-5", "trickle:0/5", "trickle:5",
        "nolength:1", "length:-1", "length", "boom:1"}) {
    EXPECT_FALSE(parseFault(bad, &fault, &error)) << bad;
  }
}

TEST(RequestTest, ParsesOriginAndAbsoluteFormsAndDecodes) {
  Request request;
  // '+' stays literal in the path but means a space in the query, a query key without a value maps
  // to "", header names become lower case and values are trimmed.
  ASSERT_TRUE(parseRequestHead(
      "GET http://h.example:81/a%20b/c+d?x=1+2&y=%26&z HTTP/1.1\r\nContent-Length: 4\r\n"
      "X-Thing:  v \r\n",
      &request));
  EXPECT_EQ("GET", request.method);
  EXPECT_EQ("/a b/c+d", request.path);
  EXPECT_EQ("1 2", request.query["x"]);
  EXPECT_EQ("&", request.query["y"]);
  EXPECT_EQ("", request.query["z"]);
  EXPECT_EQ("v", request.headers["x-thing"]);
  EXPECT_EQ(4, request.contentLength);
  // Refused heads: a negative Content-Length, a missing version, a target that is neither a path
  // nor a URL, a cut-short escape, and a header line without a colon.
  for (const char* bad : {"GET / HTTP/1.1\r\nContent-Length: -1", "GET /", "GET a HTTP/1.1",
                          "GET /%4 HTTP/1.1", "GET / HTTP/1.1\r\nno colon"}) {
    EXPECT_FALSE(parseRequestHead(bad, &request)) << bad;
  }
}

// As a browser's proxy: whole-URL requests are served only for the given
// domains, whatever the case of the host; path requests stay served.
TEST_F(HttpServerTest, ProxyRequestsOnlyForItsDomains) {
  // Domains match case-insensitively; lookalike hosts get 403, user info such as "fennolark.com@"
  // is not taken as the host, and an empty host gives 400.
  server_->setProxyDomains({"fennolark.com", "Fennolark.IO"});
  const int port = start();
  const struct {
    const char* target;
    const char* statusLine;
  } cases[] = {
      {"http://www.fennolark.com/a.txt", "HTTP/1.1 200 OK"},
      {"http://FENNOLARK.com:8080/a.txt", "HTTP/1.1 200 OK"},
      {"http://user@a.b.fennolark.io/a.txt", "HTTP/1.1 200 OK"},
      {"/a.txt", "HTTP/1.1 200 OK"},
      {"http://evilfennolark.com/a.txt", "HTTP/1.1 403 Forbidden"},
      {"http://fennolark.com.example/a.txt", "HTTP/1.1 403 Forbidden"},
      {"http://fennolark.com@evil.example/a.txt", "HTTP/1.1 403 Forbidden"},
      {"http:///a.txt", "HTTP/1.1 400 Bad Request"},
  };
  for (const auto& c : cases) {
    const std::string response = get(port, c.target);
    EXPECT_EQ(0u, response.find(std::string(c.statusLine) + "\r\n")) << c.target << "\n"
                                                                     << response;
  }
}

// A page hands lines over through the report path, in order; without a
// report function that path is just a file path.
TEST_F(HttpServerTest, ReportsReachTheRunner) {
  std::vector<std::string> lines;
  boost::mutex mutex;
  server_->setReport([&](const std::string& line) {
    // The lock guards lines against the server's calls into the callback.
    boost::mutex::scoped_lock lock(mutex);
    lines.push_back(line);
  });
  const int port = start();
  // The line is decoded before delivery, with %3A giving ':' and '+' a space, and whole-URL
  // requests reach the report path too.
  EXPECT_EQ(0u, get(port, "http://www.fennolark.com/zvk-report?line=verdict%3A+PASS")
                    .find("HTTP/1.1 200 OK\r\n"));
  EXPECT_EQ(0u, get(port, "/zvk-report?line=").find("HTTP/1.1 200 OK\r\n"));
  // A missing line parameter gives 400 and records nothing, while an empty one records "".
  EXPECT_EQ(0u, get(port, "/zvk-report").find("HTTP/1.1 400 Bad Request\r\n"));
  EXPECT_EQ((std::vector<std::string>{"verdict: PASS", ""}), lines);

  // The replacement server has no report function, so the same path is looked up as a file and
  // gives 404.
  server_.reset(new HttpServer((base_ / "site").string()));
  EXPECT_EQ(0u, get(start(), "/zvk-report?line=x").find("HTTP/1.1 404 Not Found\r\n"));
}

TEST(RequestTest, HostOfAWholeUrlTarget) {
  const struct {
    const char* head;
    const char* host;
  } cases[] = {
      {"GET /a HTTP/1.1", ""},
      {"GET http://WWW.Fennolark.com/a HTTP/1.1", "www.fennolark.com"},
      {"GET http://h.example:81 HTTP/1.1", "h.example"},
      {"GET http://u:p@h.example:81/x@y HTTP/1.1", "h.example"},
  };
  for (const auto& c : cases) {
    Request request;
    ASSERT_TRUE(parseRequestHead(c.head, &request)) << c.head;
    EXPECT_EQ(c.host, request.host) << c.head;
  }
  // A domain matches itself or any subdomain at a label boundary, and an empty list matches
  // nothing.
  EXPECT_TRUE(hostInDomains("a.b.example.com", {"other.org", "example.com"}));
  EXPECT_FALSE(hostInDomains("badexample.com", {"example.com"}));
  EXPECT_FALSE(hostInDomains("example.com", {}));
}

}  // namespace
}  // namespace httpserver
}  // namespace zvk
