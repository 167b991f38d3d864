// zvk-httpserver: serves a folder on 127.0.0.1 with faults on demand, for
// tests that need a web server outside the browser tool, also as a browser's
// proxy. Prints "listening on 127.0.0.1:PORT" once ready and runs until
// SIGINT or SIGTERM.

#include <signal.h>
#include <stdio.h>

#include <boost/algorithm/string.hpp>
#include <boost/thread/mutex.hpp>
#include <iostream>
#include <string>

#include "tools/httpserver/http_server.h"
#include "tools/httpserver/rules.h"

using namespace zvk::httpserver;

namespace {

// Printed to stderr, with exit code 2, when the arguments do not parse.
const char kUsage[] =
    "usage: zvk-httpserver --root DIR [--port N] [--fault PATH=FAULTS]... [--log]\n"
    "                      [--domains LIST] [--reports]\n"
    "\n"
    "Serves DIR on 127.0.0.1 (port 0 or none: a free one), also to browsers that\n"
    "use it as their HTTP proxy: a request for a whole URL gets the file of its\n"
    "path, whatever the host. --domains (comma-separated) serves such requests\n"
    "only for hosts in those domains and their subdomains, and refuses others\n"
    "with 403. --reports lets pages hand over lines: GET /zvk-report?line=TEXT\n"
    "prints \"report: TEXT\". --log prints a line per request.\n"
    "\n"
    "A fault spoils the\n"
    "responses for one URL path; a request can also ask for one itself with the\n"
    "query parameter fault=FAULTS. FAULTS is comma-separated items:\n"
    "  status:CODE    answer CODE instead of the file\n"
    "  delay:MS       wait before answering\n"
    "  cut:N          announce the full length, send N body bytes, close\n"
    "  trickle:N/MS   send the body N bytes at a time, MS apart\n"
    "  nolength       send no Content-Length (the close ends the body)\n"
    "  length:N       announce N bytes, whatever the body holds\n"
    "e.g. --fault /pkg/a.tgz=delay:200,cut:1000\n"
    "The path /generated/N.bin is N made-up bytes, byte i being\n"
    "(i * 31 + (i >> 8)) & 0xff, for transfers of any size.\n";

// Filled by parseArguments. faults keeps the raw PATH=FAULTS text, which addFaultRules parses
// later.
struct Arguments {
  std::string root;
  int port = 0;
  std::vector<std::string> faults;
  std::vector<std::string> domains;
  bool log = false;
  bool reports = false;
};

bool parseArguments(int argc, char** argv, Arguments* arguments) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    // An option that needs a value but is last on the line falls through to the final else and
    // fails the whole parse.
    const bool hasValue = i + 1 < argc;
    if (name == "--log") {
      arguments->log = true;
    } else if (name == "--reports") {
      arguments->reports = true;
    } else if (name == "--domains" && hasValue) {
      // token_compress_on merges runs of commas, so "a,,b" gives two domains. A repeated --domains
      // replaces the earlier list.
      boost::split(arguments->domains, argv[++i], boost::is_any_of(","), boost::token_compress_on);
    } else if (name == "--root" && hasValue) {
      arguments->root = argv[++i];
    } else if (name == "--port" && hasValue) {
      arguments->port = atoi(argv[++i]);
    } else if (name == "--fault" && hasValue) {
      arguments->faults.push_back(argv[++i]);
    } else {
      return false;
    }
  }
  // Every option is optional except --root. A repeated --root or --port keeps the last value,
  // while each --fault adds one more rule.
  return !arguments->root.empty();
}

void printLine(const std::string& line) {
  // Connection threads print too: one whole line at a time.
  static boost::mutex mutex;
  boost::mutex::scoped_lock lock(mutex);
  // std::endl flushes, so a test that reads the output through a pipe sees "listening on ..." as
  // soon as it is printed.
  std::cout << line << std::endl;
}

void printReport(const std::string& line) { printLine("report: " + line); }

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!parseArguments(argc, argv, &arguments)) {
    std::cerr << kUsage;
    return 2;
  }
  // Block the stop signals before any thread starts, so only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  HttpServer server(arguments.root);
  std::string error;
  if (!addFaultRules(arguments.faults, &server, &error)) {
    std::cerr << "zvk-httpserver: " << error << "\n";
    return 2;
  }
  // The log and report callbacks and the proxy domains go into the server's site settings, which
  // start() hands to the connection threads, so they are set first.
  if (arguments.log) server.setLog(&printLine);
  if (arguments.reports) server.setReport(&printReport);
  server.setProxyDomains(arguments.domains);
  // Exit codes are 2 for bad arguments or fault rules, 1 when the port cannot be listened on, and
  // 0 after a stop signal.
  if (!server.start(arguments.port, &error)) {
    std::cerr << "zvk-httpserver: " << error << "\n";
    return 1;
  }
  printLine("listening on 127.0.0.1:" + std::to_string(server.port()));
  int received = 0;
  // Blocks until SIGINT or SIGTERM arrives. stop() then ends delays and transfers and joins all
  // threads before main returns.
  sigwait(&stopSignals, &received);
  server.stop();
  return 0;
}
