#include "domain/crypto/argon2id.h"
#include "domain/crypto/digest.h"
#include "domain/sync/env_file.h"
#include "domain/sync/key_file.h"
#include "domain/sync/sealed_blob.h"
#include "domain/text/base64.h"

#include "support/process.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

namespace fs = std::filesystem;

// A key file like a fresh one, but derived with other costs (four lanes go through libargon2).
KeyFile key_file_with_costs(const std::string &key, const std::string &password,
                            crypto::Argon2idCost cost) {
  KeyFile file = new_key_file(key, password).value();
  const std::string salt = crypto::random_bytes(16);
  const std::string derived = crypto::argon2id(password, salt, cost, 32).value();
  file.password.m_cost = cost.m_cost;
  file.password.t_cost = cost.t_cost;
  file.password.p_cost = cost.p_cost;
  file.password.salt = base64_standard(salt);
  file.password.wrapped_key =
      base64_standard(seal_bytes(derived, crypto::random_bytes(24), key, wrap_label));
  return file;
}

// What the opener prints for the key file, password and sealed file; its failure fails the test.
std::string run_opener(const fs::path &dir, const fs::path &key_file, const std::string &password,
                       const fs::path &sealed, const std::string &repo_path) {
  const std::string libs = SELVOR_SOURCE_DIR "/third_party/sync-opener";
  const std::string script = SELVOR_SOURCE_DIR "/tests/tools/sync-opener/open.mjs";
  EXPECT_TRUE(fs::exists(libs + "/node_modules/@noble/ciphers/package.json"))
      << "run scripts/setup";
  const auto out = dir / "out.txt";
  auto node = support::ChildProcess::spawn(
      {"sh", "-c", "node \"$0\" \"$1\" \"$2\" \"$3\" \"$4\" \"$5\" 2>&1 > \"$6\"", script, libs,
       key_file.string(), password, sealed.string(), repo_path, out.string()},
      dir / "node.log");
  EXPECT_EQ(node.wait(), 0) << support::read_text_file(dir / "node.log");
  return support::read_text_file(out);
}

constexpr const char *opener_password = "correct horse \xc3\xa9";
constexpr const char *opener_path = "collections/api--c1/environments/staging--e1.yml";

// Files an earlier build sealed, committed with what the opener printed for them: Selvor and the
// opener both still read them, so the formats have not moved.
TEST(NodeOpener, FilesSealedByAnEarlierBuildStillOpen) {
  const fs::path fixture = SELVOR_SOURCE_DIR "/tests/fixtures/sync/opener";
  const std::string printed = support::read_text_file(fixture / "opened.txt");
  auto file = deserialize_key_file(support::read_text_file(fixture / "encryption.json"));
  ASSERT_TRUE(file);
  auto key = unlock_key_file(*file, opener_password);
  ASSERT_TRUE(key);
  EXPECT_EQ(open_env_file(*key, opener_path, support::read_text_file(fixture / "staging--e1.yml"))
                .value(),
            printed);
  support::TempDir dir;
  EXPECT_EQ(run_opener(dir.path(), fixture / "encryption.json", opener_password,
                       fixture / "staging--e1.yml", opener_path),
            printed);
}

// The opener under tests/tools/sync-opener reads what Selvor sealed with other libraries.
TEST(NodeOpener, OpensAKeyFileAndAnEnvironmentSealedHere) {
  const std::string key = crypto::random_bytes(32);
  const std::string password = opener_password;
  const std::string yaml = "name: Staging\nvariables:\n  token: SAMPLE-SECRET\n";
  const std::string path = opener_path;
  struct Case {
    std::string name;
    KeyFile file;
  } cases[] = {
      {"fresh", new_key_file(key, password).value()},
      {"four lanes", key_file_with_costs(key, password, {2048, 2, 4})},
  };
  support::TempDir dir;
  support::write_text_file(dir.path() / "env.yml", seal_env_file(key, path, yaml));
  for (const auto &c : cases) {
    support::write_text_file(dir.path() / "encryption.json", serialize_key_file(c.file) + "\n");
    ASSERT_EQ(unlock_key_file(c.file, password).value(), key) << c.name;
    EXPECT_EQ(run_opener(dir.path(), dir.path() / "encryption.json", password,
                         dir.path() / "env.yml", path),
              yaml)
        << c.name;
  }
}

} // namespace
} // namespace selvor
