/*
 * Checks which stored recovery keys are given back from a keys file: those that open the challenge
 * sealed beside them. The helpers build entries from one-character seeds, so a test makes a
 * matching or a mismatched pair by its choice of letters. The tests write such entries to a
 * temporary folder, read them back and compare the raw keys by workspace id. The second test also
 * covers files that hold no entries and bytes that need a callback to become JSON.
 */
#include "app/unlocked_env_keys.h"
#include "domain/sync/recovery_key.h"
#include "domain/sync/sealed_blob.h"
#include "domain/text/base64.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <fstream>

namespace selvor {
namespace {

// The 32 bytes are the seed repeated, so different letters give different keys.
std::string key_for(char seed) { return std::string(32, seed); }

// One stored entry whose key file's challenge opens with `challenge_key`.
std::string entry(char seed, char challenge_seed) {
  // The challenge is sealed with one seed's key while the entry stores the other's. entry('a',
  // 'a') therefore unlocks, and entry('b', 'z') holds a well-formed key that cannot open its
  // challenge.
  std::string challenge = seal_bytes(key_for(challenge_seed), std::string(24, 'n'),
                                     std::string(32, 'c'), challenge_label);
  return R"({"recovery_key": ")" + recovery_key_text(key_for(seed)) +
         R"(", "keyfile": {"version": 1, "cipher": "xchacha20poly1305", "challenge": ")" +
         base64_standard(challenge) + R"("}})";
}

TEST(UnlockedEnvKeys, OnlyEntriesWhoseKeyOpensTheirChallengeUnlock) {
  support::TempDir dir;
  auto file = sync_env_keys_path(dir.path());
  std::filesystem::create_directories(file.parent_path());
  // The other accepted shape: an array with the challenge object first and the recovery key's text
  // second, without version or cipher.
  std::string array_form =
      R"([{"challenge": ")" +
      base64_standard(seal_bytes(key_for('d'), std::string(24, 'n'), "x", challenge_label)) +
      R"("}, ")" + recovery_key_text(key_for('d')) + R"("])";
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // read.
  std::ofstream(file) << "{\"ws-good\": " << entry('a', 'a')
                      << ", \"ws-wrong\": " << entry('b', 'z')
                      << ", \"ws-bad\": {\"recovery_key\": \"nope\"}"
                      << ", \"ws-array\": " << array_form << "}";
  auto keys = read_unlocked_env_keys(file, nullptr);
  // The count also rules out ws-bad, whose key text is malformed and which is not looked up below.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys.at("ws-good").key, key_for('a'));
  EXPECT_EQ(keys.at("ws-array").key, key_for('d'));
  EXPECT_FALSE(keys.contains("ws-wrong"));
}

TEST(UnlockedEnvKeys, MissingOrMalformedFilesGiveNoKeysAndProtectedBytesAreTurnedBack) {
  support::TempDir dir;
  auto file = dir.path() / "sync-env-keys.json";
  EXPECT_TRUE(read_unlocked_env_keys(file, nullptr).empty());
  // Valid JSON, but an array at the top level instead of an object keyed by workspace.
  std::ofstream(file) << "[1, 2]";
  EXPECT_TRUE(read_unlocked_env_keys(file, nullptr).empty());
  std::ofstream(file, std::ios::trunc) << "PROTECTED";
  // Stands in for the platform's decryption: it accepts just the exact bytes of the file, so the
  // keys below prove that the reader passed them on unchanged and parsed what came back.
  auto unprotect = [](const std::string &bytes) -> std::optional<std::string> {
    if (bytes != "PROTECTED")
      return std::nullopt;
    return "{\"ws\": " + entry('a', 'a') + "}";
  };
  auto keys = read_unlocked_env_keys(file, unprotect);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.at("ws").key, key_for('a'));
}

} // namespace
} // namespace selvor
