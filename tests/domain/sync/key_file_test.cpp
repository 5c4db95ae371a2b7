#include "domain/sync/key_file.h"
#include "domain/sync/recovery_key.h"

#include "support/process.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

const std::string key_a(32, '\x21');
const std::string key_b(32, '\x22');

const KeyFile &made_file() {
  static const KeyFile file = new_key_file(key_a, " pass word ").value();
  return file;
}

TEST(KeyFile, AFreshFileHasTheDefaultCostsAndSizes) {
  const KeyFile &f = made_file();
  EXPECT_EQ(f.version, 1u);
  EXPECT_EQ(f.cipher, "xchacha20poly1305");
  EXPECT_EQ(f.password,
            (PasswordWrap{"argon2id", 19456, 2, 1, f.password.salt, f.password.wrapped_key}));
  EXPECT_EQ(f.challenge.size(), 108u);
  EXPECT_EQ(f.password.wrapped_key.size(), 108u);
  EXPECT_EQ(f.password.salt.size(), 24u);
  EXPECT_GT(f.updated_at, 0u);
  EXPECT_FALSE(f.replaces);
  EXPECT_TRUE(key_opens_challenge(f, key_a));
  EXPECT_FALSE(key_opens_challenge(f, key_b));
  // Salt and challenge are drawn fresh each time.
  EXPECT_NE(new_key_file(key_a, " pass word ").value().challenge, f.challenge);
}

TEST(KeyFile, UnlockTakesThePasswordAsTypedOrTheRecoveryKey) {
  const KeyFile &f = made_file();
  std::string lower = recovery_key_text(key_a);
  for (auto &c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Case {
    std::string entered;
    bool ok;
  } cases[] = {
      {" pass word ", true},
      {"pass word", false}, // untrimmed: the spaces are part of it
      {recovery_key_text(key_a), true},
      {lower, true},
      {recovery_key_text(key_a).substr(2), true},
      {recovery_key_text(key_b), false}, // another workspace's key
      {"", false},
  };
  for (const auto &c : cases) {
    auto r = unlock_key_file(f, c.entered);
    ASSERT_EQ(r.has_value(), c.ok) << c.entered;
    if (c.ok)
      EXPECT_EQ(*r, key_a);
    else
      EXPECT_EQ(r.error().message, unlock_failed_message);
  }
}

TEST(KeyFile, HostileOrBrokenWrapsGiveTheOneMessageAndTheRecoveryKeyStillWorks) {
  struct Case {
    std::string name;
    void (*edit)(PasswordWrap &);
  } cases[] = {
      {"scrypt", [](PasswordWrap &w) { w.kdf = "scrypt"; }},
      {"m_cost 7", [](PasswordWrap &w) { w.m_cost = 7; }},
      {"m_cost 4 GiB", [](PasswordWrap &w) { w.m_cost = 4u * 1024 * 1024; }},
      {"m_cost below 8 per lane", [](PasswordWrap &w) { w.m_cost = 15, w.p_cost = 2; }},
      {"t_cost 10^9", [](PasswordWrap &w) { w.t_cost = 1000000000; }},
      {"t_cost 0", [](PasswordWrap &w) { w.t_cost = 0; }},
      {"p_cost 17", [](PasswordWrap &w) { w.p_cost = 17; }},
      {"p_cost 0", [](PasswordWrap &w) { w.p_cost = 0; }},
      {"salt not base64", [](PasswordWrap &w) { w.salt = "QR=="; }},
      {"wrapped key not base64", [](PasswordWrap &w) { w.wrapped_key = "QQ"; }},
      {"other salt", [](PasswordWrap &w) { w.salt = "AAAAAAAAAAAAAAAAAAAAAA=="; }},
  };
  for (const auto &c : cases) {
    KeyFile f = made_file();
    c.edit(f.password);
    auto r = unlock_key_file(f, " pass word ");
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error().message, unlock_failed_message) << c.name;
    EXPECT_EQ(unlock_key_file(f, recovery_key_text(key_a)).value(), key_a) << c.name;
  }
}

TEST(KeyFile, AWrapOfTheWrongLengthOrKeyDoesNotUnlock) {
  // A key file whose wrap holds another key than the challenge's.
  KeyFile mixed = made_file();
  mixed.password = new_key_file(key_b, "pw").value().password;
  EXPECT_FALSE(unlock_key_file(mixed, "pw"));
  EXPECT_EQ(unlock_key_file(new_key_file(key_b, "pw").value(), "pw").value(), key_b);
}

TEST(KeyFile, CompatibleWhenTheKeyOpensOrTheFileReplacesTheRemoteOne) {
  const KeyFile &remote = made_file();
  KeyFile reset = new_key_file(key_b, "pw").value();
  KeyFile unrelated = reset;
  reset.replaces = remote.challenge;
  struct Case {
    std::string name;
    const KeyFile &local;
    std::string key;
    bool compatible;
  } cases[] = {
      {"same key", remote, key_a, true},
      {"reset of it", reset, key_b, true},
      {"other key", unrelated, key_b, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(key_file_compatible(c.local, remote, c.key), c.compatible) << c.name;
}

TEST(KeyFile, WritesItsMembersInOrderAndReadsThemInAny) {
  KeyFile f{1, "xchacha20poly1305", "Q0g=", {"argon2id", 19456, 2, 1, "U0E=", "V0s="}, 17, "UkU="};
  const std::string text = serialize_key_file(f);
  EXPECT_EQ(text, "{\n"
                  "  \"version\": 1,\n"
                  "  \"cipher\": \"xchacha20poly1305\",\n"
                  "  \"challenge\": \"Q0g=\",\n"
                  "  \"password\": {\n"
                  "    \"kdf\": \"argon2id\",\n"
                  "    \"m_cost\": 19456,\n"
                  "    \"t_cost\": 2,\n"
                  "    \"p_cost\": 1,\n"
                  "    \"salt\": \"U0E=\",\n"
                  "    \"wrapped_key\": \"V0s=\"\n"
                  "  },\n"
                  "  \"updated_at\": 17,\n"
                  "  \"replaces\": \"UkU=\"\n"
                  "}");
  EXPECT_EQ(deserialize_key_file(text).value(), f);

  const std::string wrap = R"("password": {"salt": "U0E=", "wrapped_key": "V0s=", "kdf": "argon2id",
      "p_cost": 1, "t_cost": 2, "m_cost": 19456})";
  auto bare = deserialize_key_file(R"({"extra": [1], "challenge": "Q0g=", "cipher": "c",)" + wrap +
                                   R"(, "version": 1})");
  ASSERT_TRUE(bare) << bare.error().message;
  EXPECT_EQ(bare->updated_at, 0u);
  EXPECT_FALSE(bare->replaces);
  EXPECT_EQ(serialize_key_file(*bare).find("updated_at"), std::string::npos);

  struct Case {
    std::string text, names;
  } broken[] = {
      {R"({"version": 1, "cipher": "c", "challenge": "Q0g="})", "password"},
      {R"({"version": 1, "cipher": "c", "challenge": "Q0g=", "password": {"kdf": "argon2id"}})",
       "m_cost"},
      {R"({"version": 1, "version": 1, "cipher": "c", "challenge": "Q0g=", )" + wrap + "}",
       "version"},
  };
  for (const auto &c : broken) {
    auto r = deserialize_key_file(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(r.error().message.find(c.names), std::string::npos) << r.error().message;
  }
  EXPECT_FALSE(deserialize_key_file(std::string(key_file_size_limit + 1, ' ')));
}

TEST(KeyFile, ReadingATreeGivesNothingForAnyProblem) {
  support::TempDir dir;
  EXPECT_FALSE(read_tree_key_file(dir.path()));
  support::write_text_file(dir.path() / "encryption.json", "{not json");
  EXPECT_FALSE(read_tree_key_file(dir.path()));
  support::write_text_file(dir.path() / "encryption.json", serialize_key_file(made_file()) + "\n");
  EXPECT_EQ(read_tree_key_file(dir.path()), made_file());
  // Past 64 KiB even a well-formed file is refused before it is read.
  const std::string text = serialize_key_file(made_file());
  for (const auto &[size, reads] : {std::pair{64 * 1024, true}, std::pair{64 * 1024 + 1, false}}) {
    const std::string padded = text + std::string(size - text.size(), ' ');
    EXPECT_EQ(deserialize_key_file(padded).has_value(), reads) << size;
    support::write_text_file(dir.path() / "encryption.json", padded);
    EXPECT_EQ(read_tree_key_file(dir.path()).has_value(), reads) << size;
  }
  EXPECT_EQ(deserialize_key_file(text + std::string(64 * 1024, ' ')).error().message,
            "The key file is larger than 64 KiB");
}

} // namespace
} // namespace selvor
