/*
 * Checks a minisign-style signature text and takes it apart into a SignatureFile. parse first
 * rejects empty text, then has splitLines break it into lines, and checks the line count, both
 * comment prefixes and the exact decoded length of each base64 line. Each refusal writes its
 * reason to `malformation`, and parse returns at once. Fields are copied out only after every
 * check has passed.
 */
#include "common/signatureFile.h"

#include <algorithm>
#include <vector>

#include "common/sodiumSupport.h"

namespace zvk {
namespace {

const char kUntrustedPrefix[] = "untrusted comment: ";
const char kTrustedPrefix[] = "trusted comment: ";
const size_t kLineCount = 4;
const size_t kSignatureLineBytes = 2 + 8 + 64;

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The lines of `text` without their ends, or why it has none: every line,
// the last one too, ends with "\n" or "\r\n", and holds no other "\r".
std::string splitLines(const std::string& text, std::vector<std::string>* lines) {
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) return "the last line does not end with a line end";
    std::string line = text.substr(start, end - start);
    // Only one "\r" is removed, so "a\r\r\n" leaves "a\r" and is refused by the next check.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('\r') != std::string::npos) return "a line holds a carriage return";
    lines->push_back(line);
    // A final "\n" ends the loop without an empty last line; "x\n\n" gives two lines, the second
    // empty.
    start = end + 1;
  }
  return "";
}

}  // namespace

boost::optional<SignatureFile> SignatureFile::parse(const std::string& text,
                                                    std::string* malformation) {
  std::vector<std::string> lines;
  // Empty text would otherwise reach the count check as "0 lines instead of 4".
  if (text.empty()) {
    *malformation = "the signature file is empty";
    return boost::none;
  }
  *malformation = splitLines(text, &lines);
  if (!malformation->empty()) return boost::none;
  if (lines.size() != kLineCount) {
    *malformation =
        "the signature file has " + std::to_string(lines.size()) + " lines instead of 4";
    return boost::none;
  }
  if (!startsWith(lines[0], kUntrustedPrefix)) {
    *malformation = "line 1 is not an untrusted comment";
    return boost::none;
  }
  uint8_t signatureLine[kSignatureLineBytes];
  if (!decodeBase64Exactly(lines[1], signatureLine, sizeof signatureLine)) {
    *malformation = "line 2 is not base64 of 74 bytes";
    return boost::none;
  }
  if (!startsWith(lines[2], kTrustedPrefix)) {
    *malformation = "line 3 is not a trusted comment";
    return boost::none;
  }
  SignatureFile file;
  if (!decodeBase64Exactly(lines[3], file.globalSignature.data(), file.globalSignature.size())) {
    *malformation = "line 4 is not base64 of 64 bytes";
    return boost::none;
  }
  // Bytes 0–1 are the algorithm, 2–9 the key id, 10–73 the signature.
  file.algorithm.assign(signatureLine, signatureLine + 2);
  std::copy(signatureLine + 2, signatureLine + 10, file.keyId.begin());
  std::copy(signatureLine + 10, signatureLine + kSignatureLineBytes, file.signature.begin());
  // sizeof counts the closing zero byte, so the cut is at 17, the prefix's length.
  file.trustedComment = lines[2].substr(sizeof kTrustedPrefix - 1);
  return file;
}

}  // namespace zvk
