#include "domain/crypto/argon2id.h"
#include "domain/crypto/digest.h"

#include "support/process.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace selvor::crypto {
namespace {

TEST(Argon2id, MatchesTheReferenceVectorWithSecretAndAssociatedData) {
  // Four lanes, a secret and associated data: the published reference case.
  auto out = argon2id(std::string(32, '\x01'), std::string(16, '\x02'), {32, 3, 4}, 32,
                      std::string(8, '\x03'), std::string(12, '\x04'));
  ASSERT_TRUE(out) << out.error().message;
  EXPECT_EQ(hex_lower(*out), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

// The argon2 command-line tool as oracle, one lane (libsodium's road) and several (libargon2's).
TEST(Argon2id, AgreesWithTheCommandLineToolForEveryLaneCount) {
  support::TempDir dir;
  struct Case {
    std::string password;
    Argon2idCost cost;
  } cases[] = {
      {"correct horse", {19456, 2, 1}},
      {"x", {64, 1, 1}},
      {"p\xc3\xa4sswort with spaces ", {256, 3, 2}},
      {"four lanes", {1024, 2, 4}},
  };
  const std::string salt = "0123456789abcdef";
  for (const auto &c : cases) {
    const auto log = dir.path() / "out.txt";
    auto tool = support::ChildProcess::spawn(
        {"sh", "-c",
         fmt::format("printf %s \"$0\" | argon2 {} -id -t {} -k {} -p {} -l 32 -r", salt,
                     c.cost.t_cost, c.cost.m_cost, c.cost.p_cost),
         c.password},
        log);
    ASSERT_EQ(tool.wait(), 0) << support::read_text_file(log)
                              << " (argon2 comes from scripts/setup)";
    auto expected = support::read_text_file(log);
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == ' '))
      expected.pop_back();
    auto ours = argon2id(c.password, salt, c.cost, 32);
    ASSERT_TRUE(ours) << ours.error().message;
    EXPECT_EQ(hex_lower(*ours), expected) << c.password << " p=" << c.cost.p_cost;
  }
}

TEST(Argon2id, RefusesCostsBelowTheMinimum) {
  for (Argon2idCost cost : {Argon2idCost{7, 2, 1}, Argon2idCost{64, 0, 1}, Argon2idCost{8, 1, 2}})
    EXPECT_FALSE(argon2id("pw", std::string(16, 's'), cost, 32))
        << cost.m_cost << "/" << cost.t_cost << "/" << cost.p_cost;
}

TEST(HmacSha256, MatchesTheStandardCaseWithAShortKey) {
  EXPECT_EQ(hex_lower(hmac_sha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

} // namespace
} // namespace selvor::crypto
