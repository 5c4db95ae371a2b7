/*
 * Checks how environment files are encrypted for sync, from the bottom layer up. seal_bytes and
 * open_sealed_bytes handle the binary blob, strict base64 carries it as text, and seal_env_file
 * and open_env_file wrap that text in a small file with a flag line and a data line. The key and
 * the file's path both go into the sealing, so opening needs the same pair. Failures are checked
 * by their exact messages, as each layer has its own.
 */
#include "domain/crypto/digest.h"
#include "domain/sync/env_file.h"
#include "domain/sync/sealed_blob.h"
#include "domain/text/base64.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// Counts upwards from the first byte: 0x80 and 32 give the bytes 80 to 9f, the key of the
// reference vector.
std::string bytes_from(unsigned char first, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i)
    out += static_cast<char>(first + i);
  return out;
}

TEST(SealedBlob, MatchesTheExtendedNonceReferenceVector) {
  const std::string plaintext = "Ladies and Gentlemen of the class of '99: If I could offer you "
                                "only one tip for the future, sunscreen would be it.";
  // Built from a C string, which works only because none of these twelve bytes is zero; a zero
  // byte would cut it short.
  const std::string aad = "\x50\x51\x52\x53\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7";
  const std::string blob = seal_bytes(bytes_from(0x80, 32), bytes_from(0x40, 24), plaintext, aad);
  // The 48 extra bytes are 7 of magic, 1 of version, 24 of nonce and 16 of tag. The ciphertext
  // therefore starts at offset 32 and the tag fills the last 16 bytes.
  ASSERT_EQ(blob.size(), plaintext.size() + 48);
  EXPECT_EQ(blob.substr(0, 8), std::string("sElV0rE\x01"));
  EXPECT_EQ(crypto::hex_lower(blob.substr(32, 8)), "bd6d179d3e83d43b");
  EXPECT_EQ(crypto::hex_lower(blob.substr(blob.size() - 16)), "c0875924c1c7987947deafd8780acf49");
  EXPECT_EQ(open_sealed_bytes(bytes_from(0x80, 32), blob, aad).value(), plaintext);
}

TEST(SealedBlob, HeaderEdgesGiveTheirMessages) {
  const std::string header = std::string("sElV0rE\x01") + std::string(24, 'n');
  // The checks run in the order magic, version, length. The v2 blob is just 8 bytes long and still
  // gets the version message, not the one for truncation. With 23 bytes of nonce the blob is one
  // short of a header. Ten bytes after a full header are too few for a tag, yet this is reported
  // like a wrong key.
  struct Case {
    std::string blob, message;
  } cases[] = {
      {"sElV0r", "Not a Selvor encrypted file"},
      {"sElV0rE", "Truncated encrypted file"},
      {std::string("sElV0rE\x02"), "Encrypted with format v2; update Selvor on this machine"},
      {std::string("sElV0rE\x01") + std::string(23, 'n'), "Truncated encrypted file"},
      {header + std::string(10, 'x'), "Wrong key, or the file was changed"},
  };
  for (const auto &c : cases) {
    auto r = open_sealed_bytes(std::string(32, 'k'), c.blob, "ad");
    ASSERT_FALSE(r) << c.blob;
    EXPECT_EQ(r.error().message, c.message) << c.blob.size();
  }
}

// A key or nonce of another length is a caller's fault: no blob is made of it.
TEST(SealedBlobDeathTest, ASealThatCannotRunStopsTheProgram) {
  // In this style the child process runs the test binary afresh instead of going on from a fork,
  // which is sounder when threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string nonce(24, 'n');
  EXPECT_DEATH((void)seal_bytes(std::string(31, 'k'), nonce, "x", "ad"),
               "XChaCha20-Poly1305 encryption cannot fail for in-memory input");
  // Twelve bytes is the nonce length of plain ChaCha20-Poly1305; the extended variant takes 24.
  EXPECT_DEATH((void)seal_bytes(std::string(32, 'k'), std::string(12, 'n'), "x", "ad"),
               "XChaCha20-Poly1305 encryption cannot fail for in-memory input");
}

TEST(Base64, StrictReadingRefusesNonCanonicalPadding) {
  // "QQ==" and "QR==" both carry the byte 0x41 in their first eight bits, but R leaves a 1 in the
  // four unused bits, so only the first is accepted. "Q===" holds six bits, less than a byte.
  // Empty text is valid and gives empty bytes, not a failure.
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  } cases[] = {
      {"QQ==", "A"},  {"QR==", std::nullopt}, {"QQ", std::nullopt},
      {"QUI=", "AB"}, {"QUJD", "ABC"},        {"Q===", std::nullopt},
      {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(base64_decode_strict(c.text), c.bytes) << c.text;
}

const std::string env_key(32, '\x11');
const std::string yaml = "name: Staging\nvariables:\n  token: SAMPLE-SECRET\n";

// Sealing has to be repeatable: the same key, path and content give the same text, so an unchanged
// environment makes no change in Git. A random nonce would break this.
TEST(EnvFile, SealsToOneTextPerKeyPathAndContent) {
  const std::string text = seal_env_file(env_key, "environments/staging.yml", yaml);
  EXPECT_TRUE(text.starts_with(
      "# Encrypted by Selvor Git Sync. Unlock it in Selvor with the sync password\n"
      "# or the recovery key.\nselvor_encrypted: 1\ndata: "));
  EXPECT_TRUE(text.ends_with("\n"));
  EXPECT_EQ(text.find("SAMPLE-SECRET"), std::string::npos);
  EXPECT_EQ(seal_env_file(env_key, "environments/staging.yml", yaml), text);
  std::string edited = yaml;
  // Replaces the final line break with a space, so the length stays the same and only the content
  // can make the texts differ.
  edited.back() = ' ';
  EXPECT_NE(seal_env_file(env_key, "environments/staging.yml", edited), text);
  EXPECT_EQ(open_env_file(env_key, "environments/staging.yml", text).value(), yaml);
}

TEST(EnvFile, OpeningSaysWhatIsWrong) {
  const std::string path = "environments/staging.yml";
  const std::string sealed = seal_env_file(env_key, path, yaml);
  // Runs from "data: " to the end and so includes the final line break, which the CRLF case cuts
  // off to put its own.
  const std::string data = sealed.substr(sealed.find("data: "));
  // The field result holds the plaintext when ok is true and the error message otherwise. "QUJD"
  // is valid base64 for "ABC", so it passes the text layer and fails on the magic. A file moved to
  // another path fails with the same message as a wrong key.
  struct Case {
    std::string name, key, path, text, result;
    bool ok;
  } cases[] = {
      {"crlf and indentation", env_key, path,
       "# c\r\n  selvor_encrypted:   1  \r\n\t" + data.substr(0, data.size() - 1) + "\r\n", yaml,
       true},
      {"last data line wins", env_key, path, "selvor_encrypted: 1\ndata: AAAA\n" + data, yaml,
       true},
      {"flag true is not 1", env_key, path, "selvor_encrypted: true\n" + data,
       path + " is not encrypted", false},
      {"no data line", env_key, path, "selvor_encrypted: 1\n", path + " is not encrypted", false},
      {"plain yaml", env_key, path, yaml, path + " is not encrypted", false},
      {"data not base64", env_key, path, "selvor_encrypted: 1\ndata: QR==\n",
       path + " is not valid encrypted data", false},
      {"moved to another path", env_key, "environments/prod.yml", sealed,
       "environments/prod.yml: Wrong key, or the file was changed", false},
      {"another key", std::string(32, '\x12'), path, sealed,
       path + ": Wrong key, or the file was changed", false},
      {"not a blob", env_key, path, "selvor_encrypted: 1\ndata: QUJD\n",
       path + ": Not a Selvor encrypted file", false},
  };
  for (const auto &c : cases) {
    auto r = open_env_file(c.key, c.path, c.text);
    // Must stop the test on a mismatch, since the next line reads either the value or the error
    // according to c.ok.
    ASSERT_EQ(r.has_value(), c.ok) << c.name;
    EXPECT_EQ(c.ok ? *r : r.error().message, c.result) << c.name;
  }
}

TEST(EnvFile, AFlippedByteOfTheDataFailsTheOpen) {
  const std::string path = "environments/secrets.json";
  const std::string sealed = seal_env_file(env_key, path, "{\"a\":\"b\"}");
  // Skips the six characters of "data: "; the decoding below also leaves out the final line break.
  const auto at = sealed.find("data: ") + 6;
  auto blob = base64_decode_strict(sealed.substr(at, sealed.size() - at - 1)).value();
  // Index 40 is past the 32 header bytes, so the magic and version still pass and the change has
  // to be caught by the tag.
  blob[40] = static_cast<char>(blob[40] ^ 1);
  const std::string changed = sealed.substr(0, at) + base64_standard(blob) + "\n";
  EXPECT_EQ(open_env_file(env_key, path, changed).error().message,
            path + ": Wrong key, or the file was changed");
}

} // namespace
} // namespace selvor
