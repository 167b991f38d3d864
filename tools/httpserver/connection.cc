/*
 * Serves one HTTP request per connection, with optional faults applied to the answer.
 * serveConnection reads and parses the head, picks the fault, skips any request body, waits out a
 * delay, and builds the response. It then logs a line, writes the head and, except for HEAD, the
 * body, before finishing the connection. The fault can change the status, the Content-Length
 * header and how much of the body is sent and how fast.
 */
#include "tools/httpserver/connection.h"

#include <algorithm>
#include <boost/format.hpp>
#include <vector>

#include "tools/httpserver/files.h"
#include "tools/httpserver/generated.h"
#include "tools/httpserver/socket_io.h"

namespace zvk {
namespace httpserver {

namespace {

const char* reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Codes not listed, e.g. a fault status of 418, go out as "HTTP/1.1 418 Status".
    default: return "Status";
  }
}

struct Response {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  // A made-up body of this many bytes instead of `body` (see generated.h).
  bool generated = false;
  uint64_t generatedSize = 0;

  uint64_t size() const { return generated ? generatedSize : body.size(); }
};

std::string headFor(const Response& response, const Fault& fault) {
  std::string head =
      (boost::format("HTTP/1.1 %d %s\r\n") % response.status % reasonPhrase(response.status)).str();
  head += "Content-Type: " + response.contentType + "\r\n";
  // A fault length overrides the true size in the header, e.g. "length:100" announces 100 bytes
  // even for a 10-byte body; "nolength" drops the header entirely.
  const uint64_t length =
      fault.announcedLength >= 0 ? static_cast<uint64_t>(fault.announcedLength) : response.size();
  if (!fault.noLength) head += (boost::format("Content-Length: %u\r\n") % length).str();
  head += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
  return head;
}

Response textResponse(int status, const std::string& text) {
  Response response;
  response.status = status;
  response.body = text + "\n";
  return response;
}

bool hostServed(const Request& request, const SiteConfig& site) {
  // A request without a host, or a server with no domain list, is always served.
  return request.host.empty() || site.proxyDomains.empty() ||
         hostInDomains(request.host, site.proxyDomains);
}

Response responseFor(const Request& request, const SiteConfig& site, const Fault& fault) {
  if (!hostServed(request, site)) return textResponse(403, "not a served host: " + request.host);
  // A fault status comes before the method check, so any method gets it.
  if (fault.status)
    return textResponse(fault.status, (boost::format("status %d") % fault.status).str());
  if (request.method != "GET" && request.method != "HEAD" && request.method != "POST")
    return textResponse(405, "method not allowed");
  if (site.report && request.path == kReportPath) {
    const auto line = request.query.find("line");
    if (line == request.query.end()) return textResponse(400, "no line to report");
    site.report(line->second);
    return textResponse(200, "reported");
  }
  std::string file;
  Response response;
  // Generated paths are checked before the file system, so they win over a file of the same path.
  if (generatedSize(request.path, &response.generatedSize)) {
    response.generated = true;
    response.contentType = "application/octet-stream";
    return response;
  }
  if (!resolveFile(site.root, request.path, &file) || !readWholeFile(file, &response.body))
    return textResponse(404, "not found: " + request.path);
  response.contentType = contentTypeFor(file);
  return response;
}

// Bytes [offset, offset + length) of the body.
bool writeBody(int fd, StopSignal& stop, const Response& response, uint64_t offset,
               uint64_t length) {
  if (!response.generated) return writeAll(fd, stop, response.body.data() + offset, length);
  // Made piece by piece: a large body is never held whole.
  std::vector<char> piece(static_cast<size_t>(std::min<uint64_t>(length, 1 << 16)));
  while (length) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(length, piece.size()));
    fillGenerated(offset, piece.data(), n);
    if (!writeAll(fd, stop, piece.data(), n)) return false;
    offset += n;
    length -= n;
  }
  return true;
}

// The body as the fault wants it: cut short and/or in slow pieces.
bool sendBody(int fd, StopSignal& stop, const Response& response, const Fault& fault) {
  uint64_t size = response.size();
  if (fault.cutAfter >= 0) size = std::min(size, static_cast<uint64_t>(fault.cutAfter));
  // Without trickle the whole body is one piece; the minimum of 1 keeps the loop step above zero.
  const uint64_t piece = fault.trickleBytes ? fault.trickleBytes : std::max<uint64_t>(size, 1);
  // With size 10 and "trickle:4/100", pieces of 4, 4 and 2 bytes go out with a 100 ms wait before
  // the second and third.
  for (uint64_t sent = 0; sent < size; sent += piece) {
    // A wait that returns true abandons the rest of the body.
    if (sent > 0 && fault.trickleMs && stop.waitFor(fault.trickleMs)) return false;
    if (!writeBody(fd, stop, response, sent, std::min(piece, size - sent))) return false;
  }
  return true;
}

void logLine(const SiteConfig& site, const std::string& line) {
  if (site.log) site.log(line);
}

}  // namespace

const char kReportPath[] = "/zvk-report";

bool faultForRequest(const Request& request, const SiteConfig& site, Fault* fault,
                     std::string* error) {
  const auto parameter = request.query.find("fault");
  // A malformed parameter fails without falling back to the path rule.
  if (parameter != request.query.end()) return parseFault(parameter->second, fault, error);
  const auto rule = site.faultRules.find(request.path);
  *fault = rule == site.faultRules.end() ? Fault() : rule->second;
  return true;
}

void serveConnection(int fd, const SiteConfig& site, StopSignal& stop) {
  std::string head, rest, error;
  Request request;
  Fault fault;
  Response response;
  // When no head is read, nothing is answered, not even a 400.
  if (!readRequestHead(fd, stop, &head, &rest)) {
    finishConnection(fd, stop);
    return;
  }
  if (!parseRequestHead(head, &request)) {
    response = textResponse(400, "bad request");
  } else if (!faultForRequest(request, site, &fault, &error)) {
    // This keeps the 400 answer free of any fault effect.
    fault = Fault();
    response = textResponse(400, error);
  } else {
    // The unread part of the request body is skipped, minus what was already read past the head.
    discardBytes(fd, stop, request.contentLength - static_cast<long long>(rest.size()));
    if (fault.delayMs && stop.waitFor(fault.delayMs)) {
      finishConnection(fd, stop);
      return;
    }
    response = responseFor(request, site, fault);
  }
  // A head that does not parse logs with an empty method, host and path.
  logLine(site, (boost::format("%s %s%s -> %d%s") % request.method % request.host % request.path %
                 response.status % (fault.any() ? " (fault)" : ""))
                    .str());
  const std::string responseHead = headFor(response, fault);
  if (writeAll(fd, stop, responseHead.data(), responseHead.size()) && request.method != "HEAD")
    sendBody(fd, stop, response, fault);
  finishConnection(fd, stop);
}

}  // namespace httpserver
}  // namespace zvk
