// Package signatures made by the real minisign tool at test time, checked
// against key rings of the test's choice: what is trusted and, for every
// refusal, that it names its reason.

#include "common/packageVerifier.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/algorithm/string/replace.hpp>

#include "tests/common/minisign_tool.h"
#include "tests/common/os_test_support.h"

namespace zvk {
namespace {

// The name the package is written under and signs as, and the name each check is told unless a
// case sets another; the verifier compares it with the file the trusted comment names.
const char kPackageName[] = "zvkplugin_3.1.4.1.tgz";

// Line `index` (from 0) of a signature file.
std::string lineOf(const std::string& file, int index) {
  size_t start = 0;
  // Each pass moves start just past the next line end, so for "a\nb\nc" and index 1 start is 2 and
  // the result is "b"; on the last line find gives npos and substr takes the rest.
  for (int i = 0; i < index; ++i) start = file.find('\n', start) + 1;
  return file.substr(start, file.find('\n', start) - start);
}

// The file with one character of line `index` at `column` changed to another
// character of the same kind, so that the line keeps its form.
std::string withCharacterFlipped(std::string file, int index, size_t column) {
  size_t start = 0;
  for (int i = 0; i < index; ++i) start = file.find('\n', start) + 1;
  char& c = file[start + column];
  // A becomes B, 1 becomes 2, x becomes y and any other character becomes A, so a base64 character
  // stays base64 and the line keeps its length and its line end.
  c = (c == 'A') ? 'B' : (c == '1' ? '2' : (c == 'x' ? 'y' : 'A'));
  return file;
}

class PackageVerifierTest : public ::testing::Test {
 protected:
  // Runs once for the suite: three key pairs are made and the package is signed twice in the
  // current format and once in the legacy one, all shared by every test. Without minisign it
  // returns early, leaving folder null so that SetUp skips each test of this fixture.
  static void SetUpTestSuite() {
    if (!testing::minisignAvailable()) return;
    folder = new testing::TempFolder("zvk-signatures");
    first = new testing::MinisignKeyPair(folder->path(), "first");
    second = new testing::MinisignKeyPair(folder->path(), "second");
    outsider = new testing::MinisignKeyPair(folder->path(), "outsider");
    package = "a package of some bytes\n" + std::string(1000, '\x7f');
    const std::string path = folder->path() + "/" + kPackageName;
    testing::writeWholeFile(path, package);
    signedByFirst = first->sign(path);
    signedBySecond = second->sign(path);
    // The second argument asks for the legacy format, which the table expects to be refused.
    legacy = first->sign(path, true);
  }
  // Deleting the null pointers left by an early return does nothing; the key pairs go before the
  // folder that holds their files.
  static void TearDownTestSuite() {
    delete first;
    delete second;
    delete outsider;
    delete folder;
  }
  void SetUp() override {
    // GTEST_SKIP here skips the test body; the TEST cases below use no fixture and run without
    // minisign.
    if (!folder) GTEST_SKIP() << "minisign is not installed: signature checks not run";
  }

  static testing::TempFolder* folder;
  static testing::MinisignKeyPair *first, *second, *outsider;
  static std::string package, signedByFirst, signedBySecond, legacy;
};

testing::TempFolder* PackageVerifierTest::folder = nullptr;
testing::MinisignKeyPair* PackageVerifierTest::first = nullptr;
testing::MinisignKeyPair* PackageVerifierTest::second = nullptr;
testing::MinisignKeyPair* PackageVerifierTest::outsider = nullptr;
std::string PackageVerifierTest::package, PackageVerifierTest::signedByFirst,
    PackageVerifierTest::signedBySecond, PackageVerifierTest::legacy;

TEST_F(PackageVerifierTest, SignatureTable) {
  const std::vector<std::string> firstOnly = {first->publicKey()};
  const std::vector<std::string> both = {first->publicKey(), second->publicKey()};
  std::string flippedPackage = package;
  // Flipping the lowest bit keeps the length, so only the signature check can tell the package
  // changed.
  flippedPackage[500] ^= 0x01;
  std::string crlf = signedByFirst;
  // Every line end becomes CRLF; the table expects such a file to be trusted.
  boost::algorithm::replace_all(crlf, "\n", "\r\n");
  // The trusted comment (index 2); the column found in it, plus the ten characters of
  // "timestamp:", picks the first character after that label for a flip.
  const std::string trusted = lineOf(signedByFirst, 2);

  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string package;
    std::string signature;
    std::string fileName;
    // Matched as a prefix of the verdict's refusal, so "signed by an unknown key " stands for any
    // key id after it and "signed for the file" for any pair of names.
    const char* refusal;  // empty: trusted
  };
  // A signature file has four lines: untrusted comment, signature, trusted comment and global
  // signature. The malformed cases each break one rule of that form by a cut, an added line or a
  // changed character, and the expected texts count lines from 1.
  const Case cases[] = {
      {"good", firstOnly, package, signedByFirst, kPackageName, ""},
      {"second of two keys", both, package, signedBySecond, kPackageName, ""},
      {"first of two keys", both, package, signedByFirst, kPackageName, ""},
      {"CRLF line ends", firstOnly, package, crlf, kPackageName, ""},
      {"flipped package byte", firstOnly, flippedPackage, signedByFirst, kPackageName,
       "bad signature, the package is not what was signed"},
      {"empty package", firstOnly, "", signedByFirst, kPackageName,
       "bad signature, the package is not what was signed"},
      {"flipped trusted-comment byte", firstOnly, package,
       withCharacterFlipped(signedByFirst, 2, trusted.find("timestamp:") + 10), kPackageName,
       "bad global signature"},
      {"flipped global signature", firstOnly, package, withCharacterFlipped(signedByFirst, 3, 10),
       kPackageName, "bad global signature"},
      {"flipped signature", firstOnly, package, withCharacterFlipped(signedByFirst, 1, 40),
       kPackageName, "bad signature, the package is not what was signed"},
      {"unknown key",
       {outsider->publicKey()},
       package,
       signedByFirst,
       kPackageName,
       "signed by an unknown key "},
      {"legacy format", firstOnly, package, legacy, kPackageName,
       "legacy signature format (not prehashed), only \"ED\" signatures are accepted"},
      {"wrong file name", firstOnly, package, signedByFirst, "zvkplugin_9.9.9.9.tgz",
       "signed for the file \"zvkplugin_3.1.4.1.tgz\", not \"zvkplugin_9.9.9.9.tgz\""},
      {"file name differs in case", firstOnly, package, signedByFirst, "ZVKplugin_3.1.4.1.tgz",
       "signed for the file"},
      {"empty file", firstOnly, package, "", kPackageName,
       "malformed signature file: the signature file is empty"},
      {"last line without its end", firstOnly, package,
       signedByFirst.substr(0, signedByFirst.size() - 1), kPackageName,
       "malformed signature file: the last line does not end with a line end"},
      {"cut in the middle of line 4", firstOnly, package,
       signedByFirst.substr(0, signedByFirst.size() - 20), kPackageName,
       "malformed signature file: the last line does not end with a line end"},
      {"three lines", firstOnly, package,
       signedByFirst.substr(0, signedByFirst.size() - lineOf(signedByFirst, 3).size() - 1),
       kPackageName, "malformed signature file: the signature file has 3 lines instead of 4"},
      {"a fifth line", firstOnly, package, signedByFirst + "\n", kPackageName,
       "malformed signature file: the signature file has 5 lines instead of 4"},
      {"bad base64 on line 2", firstOnly, package,
       boost::algorithm::replace_first_copy(signedByFirst, lineOf(signedByFirst, 1).substr(0, 4),
                                            "R*Q="),
       kPackageName, "malformed signature file: line 2 is not base64 of 74 bytes"},
      {"line 2 one character short", firstOnly, package,
       boost::algorithm::replace_first_copy(signedByFirst, lineOf(signedByFirst, 1),
                                            lineOf(signedByFirst, 1).substr(1)),
       kPackageName, "malformed signature file: line 2 is not base64 of 74 bytes"},
      {"blank before line 4", firstOnly, package,
       boost::algorithm::replace_first_copy(signedByFirst, lineOf(signedByFirst, 3),
                                            " " + lineOf(signedByFirst, 3)),
       kPackageName, "malformed signature file: line 4 is not base64 of 64 bytes"},
      {"a lone carriage return", firstOnly, package,
       boost::algorithm::replace_first_copy(signedByFirst,
                                            "\ntrusted comment: ", "\ntrusted comment: \r"),
       kPackageName, "malformed signature file: a line holds a carriage return"},
      {"no untrusted comment", firstOnly, package,
       boost::algorithm::replace_first_copy(signedByFirst, "untrusted comment: ", "comment: "),
       kPackageName, "malformed signature file: line 1 is not an untrusted comment"},
      {"no trusted comment", firstOnly, package,
       boost::algorithm::replace_first_copy(signedByFirst,
                                            "\ntrusted comment: ", "\nTrusted comment: "),
       kPackageName, "malformed signature file: line 3 is not a trusted comment"},
      {"a public key file", firstOnly, package,
       testing::readWholeFile(folder->path() + "/first.pub"), kPackageName,
       "malformed signature file: the signature file has 2 lines instead of 4"},
      {"a damaged key list",
       {"RWQ" + std::string(53, '*')},
       package,
       signedByFirst,
       kPackageName,
       "signed by an unknown key "},
  };
  for (const Case& c : cases) {
    // A fresh verifier per case, holding only the case's keys.
    const PackageVerifier verifier{PackageKeyRing(c.keys)};
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(c.package.data());
    const SignatureVerdict verdict =
        verifier.check(bytes, c.package.size(), c.signature, c.fileName);
    // An empty expected refusal means the case must be trusted; the refusal is printed to show why
    // it was not.
    if (*c.refusal == '\0') {
      EXPECT_TRUE(verdict.trusted) << c.name << ": " << verdict.refusal;
    } else {
      EXPECT_FALSE(verdict.trusted) << c.name;
      // find returns 0 only when the refusal starts with the expected text, and npos or a later
      // index otherwise.
      EXPECT_EQ(0u, verdict.refusal.find(c.refusal)) << c.name << ": " << verdict.refusal;
    }
    // The same verdict for the package hashed as it arrives, in pieces.
    PackageHasher hasher;
    // Pieces of 7 bytes in order: the 1024-byte package gives 146 full pieces and a last one of 2;
    // an empty package adds none.
    for (size_t at = 0; at < c.package.size(); at += 7) {
      hasher.add(at, bytes + at, std::min<size_t>(7, c.package.size() - at));
    }
    const boost::optional<PackageHash> hash = hasher.finish(c.package.size());
    // In-order pieces covering the whole package must yield a hash whatever the signature case.
    ASSERT_TRUE(hash) << c.name;
    // The overload taking a finished hash must reach the same verdict and the same refusal text as
    // the one hashing the bytes itself.
    const SignatureVerdict hashed = verifier.check(*hash, c.signature, c.fileName);
    EXPECT_EQ(verdict.trusted, hashed.trusted) << c.name;
    EXPECT_EQ(verdict.refusal, hashed.refusal) << c.name;
  }
}

// Only bytes that arrived in order, all of them, give the package's hash;
// otherwise the hasher gives none and the package is hashed whole.
TEST(PackageHasherTest, GivesTheHashOnlyForEveryByteInOrder) {
  const std::string package = "0123456789abcdefghijklmnopqrstuvwxyz";
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(package.data());
  struct Piece {
    size_t offset, length;
  };
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    size_t size;
    bool hashed;
  };
  // A hash comes only when each piece starts where the previous one ended and the sum equals the
  // size given to finish: a gap at 10, a repeat of the first 10 bytes, an out-of-order start, 30
  // of 36 or 36 of 30 each give none.
  const Case cases[] = {
      {"one piece", {{0, 36}}, 36, true},
      {"pieces in order, some empty", {{0, 10}, {10, 0}, {10, 26}}, 36, true},
      {"an empty package", {}, 0, true},
      {"a gap", {{0, 10}, {11, 25}}, 36, false},
      {"a piece again", {{0, 10}, {0, 10}, {10, 26}}, 36, false},
      {"out of order", {{10, 26}, {0, 10}}, 36, false},
      {"fewer bytes than the package", {{0, 30}}, 36, false},
      {"more bytes than the package", {{0, 36}}, 30, false},
  };
  for (const Case& c : cases) {
    PackageHasher hasher;
    for (const Piece& p : c.pieces) hasher.add(p.offset, bytes + p.offset, p.length);
    const boost::optional<PackageHash> hash = hasher.finish(c.size);
    EXPECT_EQ(c.hashed, static_cast<bool>(hash)) << c.name;
    if (hash) {
      // A hash that is given must equal the one-shot hash of the first size bytes.
      EXPECT_TRUE(PackageHasher::hashOf(bytes, c.size) == *hash) << c.name;
    }
    // A second finish on the same hasher gives none, even where the first one succeeded.
    EXPECT_FALSE(hasher.finish(c.size)) << c.name << ": a hasher ends with its first hash";
  }
}

TEST_F(PackageVerifierTest, UnknownKeyIsNamedAsMinisignPrintsIt) {
  // The ring holds only the outsider's key while the file is signed by first, so the refusal must
  // name first's key id.
  const PackageVerifier verifier{PackageKeyRing({outsider->publicKey()})};
  const SignatureVerdict verdict = verifier.check(reinterpret_cast<const uint8_t*>(package.data()),
                                                  package.size(), signedByFirst, kPackageName);
  // minisign's public key file names the key id in its comment (without
  // leading zeros, so with 15 digits for one key in 16).
  const std::string pub = testing::readWholeFile(folder->path() + "/first.pub");
  // 11 is the length of "public key "; the id runs from there to the end of that comment line.
  const size_t start = pub.find("public key ") + 11;
  const std::string id = pub.substr(start, pub.find('\n', start) - start);
  // Exact equality, so the id must be printed as minisign's comment prints it.
  EXPECT_EQ("signed by an unknown key " + id, verdict.refusal);
}

TEST_F(PackageVerifierTest, TrustedCommentMustNameExactlyOneFile) {
  // Vendors may write their own trusted comment (minisign -t): it must
  // still name the file, once.
  const std::string path = folder->path() + "/" + kPackageName;
  struct Case {
    const char* comment;
    const char* refusal;
  };
  // A "file:" entry after a tab counts while one after a space does not, and a second "file:"
  // entry is refused even when the first names the right file.
  const Case cases[] = {
      {"release 3.1.4.1", "the trusted comment names no file"},
      {"file:zvkplugin_3.1.4.1.tgz\tfile:other.tgz",
       "the trusted comment names more than one file"},
      {"file:zvkplugin_3.1.4.1.tgz", ""},
      {"release\tfile:zvkplugin_3.1.4.1.tgz\tchannel:beta", ""},
      {"release file:zvkplugin_3.1.4.1.tgz", "the trusted comment names no file"},
  };
  for (const Case& c : cases) {
    // Re-signs the package with first's secret key and the case's comment, replacing the .minisig
    // file on each pass; stdin reads /dev/null and all output is discarded.
    ASSERT_EQ(0, std::system(("minisign -S -s " + folder->path() + "/first.key -m " + path +
                              " -t '" + c.comment + "' </dev/null >/dev/null 2>&1")
                                 .c_str()));
    const PackageVerifier verifier{PackageKeyRing({first->publicKey()})};
    const SignatureVerdict verdict =
        verifier.check(reinterpret_cast<const uint8_t*>(package.data()), package.size(),
                       testing::readWholeFile(path + ".minisig"), kPackageName);
    // Trusted exactly when no refusal is expected; a trusted verdict must carry an empty refusal.
    EXPECT_EQ(*c.refusal == '\0', verdict.trusted) << c.comment;
    EXPECT_EQ(c.refusal, verdict.refusal) << c.comment;
  }
}

TEST(PackageKeyTest, OnlyTheBase64OfAMinisignPublicKeyIsAKey) {
  // Made by minisign -G; its id as minisign prints it is 6117B1ADBAA25132.
  const std::string key = "RWQyUaK6rbEXYVzHUk275a2I6CnpuDOd7P07WradsxaBunbDdNPLQV13";
  // SigningKeyId holds the id's bytes in the reverse of the order minisign prints them, as the
  // comment and the array show.
  boost::optional<PackageKey> parsed = PackageKey::fromBase64(key);
  ASSERT_TRUE(parsed);
  EXPECT_EQ((SigningKeyId{0x32, 0x51, 0xA2, 0xBA, 0xAD, 0xB1, 0x17, 0x61}), parsed->id);
  EXPECT_EQ(0x5C, parsed->publicKey[0]);

  // The 56 characters decode to exactly 42 bytes with no padding; one character fewer, padding, a
  // trailing blank, the "ED" tag instead of "Ed" or extra characters are each refused.
  const char* const notKeys[] = {
      "",
      "RWQyUaK6rbEXYVzHUk275a2I6CnpuDOd7P07WradsxaBunbDdNPLQV1",    // 55 characters
      "RWQyUaK6rbEXYVzHUk275a2I6CnpuDOd7P07WradsxaBunbDdNPLQV13=",  // padding after 42 bytes
      "RWQyUaK6rbEXYVzHUk275a2I6CnpuDOd7P07WradsxaBunbDdNPLQV13 ",  // a blank
      "RUQyUaK6rbEXYVzHUk275a2I6CnpuDOd7P07WradsxaBunbDdNPLQV13",   // "ED", not "Ed"
      "RWQyUaK6rbEXYVzHUk275a2I6CnpuDOd7P07WradsxaBunbDdNPLQV13RWQy",
  };
  for (const char* text : notKeys) EXPECT_FALSE(PackageKey::fromBase64(text)) << text;
}

TEST(PackageKeyTest, ARingOfKeysThatDoNotDecodeStillAsksForVerification) {
  EXPECT_FALSE(PackageKeyRing().isSigned());
  EXPECT_FALSE(PackageKeyRing(std::vector<std::string>{}).isSigned());
  // A ring made from any entry counts as signed even when none decodes, so a damaged key list
  // still demands a signature and, as the table's damaged-key case shows, trusts none.
  const PackageKeyRing damaged({"not a key"});
  EXPECT_TRUE(damaged.isSigned());
}

}  // namespace
}  // namespace zvk
