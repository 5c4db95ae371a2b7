/*
 * Exercises reading a workspace key from its text form, opening sealed values with it, and judging
 * a key against a challenge. The inputs are built here: test_key gives fixed bytes, crockford
 * spells them as text, and sealed encrypts under them with a fresh random nonce, so the ciphertext
 * differs between runs while the expected text and messages stay the same. Failures are compared
 * by their exact wording, so rewording a message in the parser or decryptor means changing the
 * tables here too.
 */
#include "domain/import/yaak/yaak_crypto.h"

#include "domain/text/base64.h"
#include "yaak_sealed.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;
using namespace selvor::importing;

YaakWorkspaceKey test_key() {
  YaakWorkspaceKey key{};
  for (std::size_t i = 0; i < key.size(); ++i)
    key[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return key;
}

std::string key_bytes(const YaakWorkspaceKey &key) {
  return {reinterpret_cast<const char *>(key.data()), key.size()};
}

using yaak_test::crockford;
using yaak_test::sealed;

TEST(YaakCrypto, ReadsTheKeyAsRevealKeyShowsIt) {
  const YaakWorkspaceKey key = test_key();
  const std::string base = crockford(key_bytes(key));
  // 32 bytes are 256 bits; at five bits a symbol that is 51 full symbols and a 52nd that carries
  // the last bit followed by four zero bits.
  ASSERT_EQ(base.size(), 52u);
  std::string grouped;
  for (std::size_t i = 0; i < base.size(); ++i) {
    if (i > 0 && i % 4 == 0)
      grouped += i % 8 == 0 ? " " : "-";
    grouped += base[i];
  }
  std::string lower = base;
  for (char &c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string confusable = base;
  for (char &c : confusable)
    c = c == '1' ? 'l' : c == '0' ? 'O' : c;
  for (const std::string &text : {"YK" + base, "  yk" + grouped + "\n", lower, confusable})
    EXPECT_EQ(parse_yaak_workspace_key(text), key) << text;

  struct Case {
    std::string text;
    std::string message;
  };
  const std::string bad = "Not a Yaak workspace key: expected YK… as shown by Reveal Key";
  // The byte counts follow from five bits a symbol: 51 symbols hold 255 bits, so 31 whole bytes.
  // Mixed-case "Yk" is not taken as the prefix, so 54 symbols hold 270 bits, or 33 bytes. The last
  // three rows drop one symbol before adding the bad one, so the symbol is what fails.
  const Case cases[] = {
      {"YK", "Not a Yaak workspace key: decodes to 0 bytes, expected 32"},
      {"YK" + base.substr(0, 51), "Not a Yaak workspace key: decodes to 31 bytes, expected 32"},
      {"Yk" + base, "Not a Yaak workspace key: decodes to 33 bytes, expected 32"},
      {"YK" + base.substr(1) + "U", bad},
      {"YK" + base.substr(1) + "=", bad},
      {"YK" + base.substr(1) + "é", bad},
  };
  for (const Case &c : cases) {
    auto r = parse_yaak_workspace_key(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
  // Spaces of any kind stand anywhere.
  EXPECT_EQ(parse_yaak_workspace_key("YK" + base.substr(0, 10) + "\xc2\xa0" + base.substr(10)),
            key);
}

TEST(YaakCrypto, OpensValuesAndSaysWhyNot) {
  const YaakWorkspaceKey key = test_key();
  YaakWorkspaceKey other = key;
  other[0] ^= 1;
  const std::string value = "YENC_" + base64_standard(sealed(key, "s3cret ü"));
  EXPECT_EQ(decrypt_yaak_value(key, "  " + value + " "), "s3cret ü");

  struct Case {
    std::string text;
    std::string message;
    const YaakWorkspaceKey *with = nullptr;
  };
  const std::string header = std::string("yA4k3nC") + '\x01';
  // The offset in a base64 error counts from after "YENC_", so '$' in "ab$=" is at 2. Ten bytes
  // after the header cut the nonce short, which is "truncated"; 24 complete it but leave no tag to
  // verify, which is reported as a wrong key.
  const Case cases[] = {
      {value, "wrong key", &other},
      {"YENC", "not an encrypted value"},
      {"ENC_abc", "not an encrypted value"},
      {"YENC_", "not Yaak-encrypted data"},
      {"YENC_ab$=", "bad base64: invalid symbol at offset 2"},
      {"YENC_abc", "bad base64: invalid length"},
      {"YENC_" + base64_standard("yA4k3nC"), "truncated"},
      {"YENC_" + base64_standard("xA4k3nC\x01"), "not Yaak-encrypted data"},
      {"YENC_" + base64_standard(std::string("yA4k3nC") + '\x02'),
       "unsupported encryption version 2"},
      {"YENC_" + base64_standard(header + std::string(10, 'n')), "truncated"},
      {"YENC_" + base64_standard(header + std::string(24, 'n')), "wrong key"},
      {"YENC_" + base64_standard(sealed(key, "\xff")), "decrypted bytes are not UTF-8"},
  };
  for (const Case &c : cases) {
    auto r = decrypt_yaak_value(c.with ? *c.with : key, c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.message) << c.text;
  }
}

TEST(YaakCrypto, ChecksTheKeyAgainstTheChallenge) {
  const YaakWorkspaceKey key = test_key();
  YaakWorkspaceKey other = key;
  other[31] ^= 0x80;
  const std::string challenge = base64_standard(sealed(key, "challenge"));
  EXPECT_EQ(check_yaak_key(key, challenge), YaakKeyCheck::opens);
  EXPECT_EQ(check_yaak_key(other, challenge), YaakKeyCheck::wrong);
  // Even a key that would fail gets no_challenge when there is nothing to test it on, and blank
  // text counts as nothing.
  EXPECT_EQ(check_yaak_key(other, std::nullopt), YaakKeyCheck::no_challenge);
  EXPECT_EQ(check_yaak_key(other, std::string(" ")), YaakKeyCheck::no_challenge);
  EXPECT_EQ(check_yaak_key(other, std::string("not base64!")), YaakKeyCheck::unchecked);
  // Bytes that decode but were never sealed with any key.
  EXPECT_EQ(check_yaak_key(key, base64_standard("yA4k3nC")), YaakKeyCheck::wrong);
}

} // namespace
