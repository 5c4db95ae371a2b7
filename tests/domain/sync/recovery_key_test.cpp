#include "domain/sync/recovery_key.h"
#include "domain/sync/sealed_blob.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

std::string key_bytes(char seed) {
  std::string k;
  for (int i = 0; i < 32; ++i)
    k += static_cast<char>(seed + i * 7);
  return k;
}

TEST(RecoveryKey, TextIsNineGroupsAndParsesBack) {
  std::string key = key_bytes(3);
  std::string text = recovery_key_text(key);
  EXPECT_EQ(text.size(), 62u);
  EXPECT_TRUE(text.starts_with("SV"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '-'), 8);
  EXPECT_EQ(parse_recovery_key(text), key);
}

TEST(RecoveryKey, ParsingForgivesSpacingCaseAndLookalikes) {
  std::string key(32, '\0');
  std::string text = recovery_key_text(key); // all zero symbols
  std::string lower = text;
  for (auto &c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {text, true},
      {lower, true},
      {" " + text.substr(0, 10) + "\t\n" + text.substr(10) + "\u00a0", true},
      {text.substr(2), true},                     // without "SV"
      {"SV" + std::string(52, 'O'), true},        // O reads as 0
      {"SV" + std::string(51, '0') + "U", false}, // U is no symbol
      {"SV" + std::string(50, '0'), false},       // too short
      {"SV" + std::string(60, '0'), false},       // too long
      {"", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(parse_recovery_key(c.text).has_value(), c.ok) << c.text;
  EXPECT_EQ(parse_recovery_key("SV" + std::string(52, 'O')), key);
}

TEST(SealedBlob, OpensWithTheRightKeyAndDataAndSaysWhyNot) {
  std::string key = key_bytes(1), nonce(24, 'n');
  std::string blob = seal_bytes(key, nonce, "secret", challenge_label);
  EXPECT_EQ(blob.size(), 6u + 48u);
  EXPECT_EQ(open_sealed_bytes(key, blob, challenge_label).value(), "secret");
  struct Case {
    std::string key, blob, ad, message;
  } cases[] = {
      {key_bytes(2), blob, "challenge", "Wrong key, or the file was changed"},
      {key, blob, "other", "Wrong key, or the file was changed"},
      {key, "plain text", "challenge", "Not a Selvor encrypted file"},
      {key, "sElV0rE", "challenge", "Truncated encrypted file"},
      {key, std::string("sElV0rE\x01") + "short", "challenge", "Truncated encrypted file"},
      {key, std::string("sElV0rE\x02") + std::string(40, 'x'), "challenge",
       "Encrypted with format v2; update Selvor on this machine"},
  };
  for (const auto &c : cases) {
    auto r = open_sealed_bytes(c.key, c.blob, c.ad);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, c.message);
  }
}

} // namespace
} // namespace selvor
