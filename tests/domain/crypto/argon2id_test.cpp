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

std::string from_hex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// libsodium's own test vectors (memory given there in bytes, used in whole KiB).
TEST(Argon2id, MatchesTheLibraryVectors) {
  struct Case {
    std::string password_hex, salt_hex;
    std::size_t length;
    std::uint32_t t_cost;
    std::size_t memory_bytes;
    std::string expected_prefix;
  } cases[] = {
      {"a347ae92bce9f80f6f595a4480fc9c2fe7e7d7148d371e9487d75f5c23008ffae065577a928febd9b1973a5a"
       "95073acdbeb6a030cfc0d79caa2dc5cd011cef02c08da232d76d52dfbca38ca8dcbd665b17d1665f7cf5fe5977"
       "2ec909733b24de97d6f58d220b20c60d7c07ec1fd93c52c31020300c6c1facd77937a597c7a6",
       "5541fbc995d5c197ba290346d2c559de", 155, 5, 7256678,
       "18acec5d6507739f203d1f5d9f1d862f7c2cdac4f19d2bdff64487e60d969e3ced615337b9eec6ac4461c6ca"},
      {"e125cee61c8cb7778d9e5ad0a6f5d978ce9f84de213a8556d9ffe202020ab4a6ed9074a4eb3416f9b168f137"
       "510f3a30b70b96cbfa219ff99f6c6eaffb15c06b60e00cc2890277f0fd3c622115772f7048adaebed86e",
       "f1192dd5dc2368b9cd421338b2243345", 250, 4, 7849083,
       "26bab5f101560e48c711da4f05e81f5a3802b7a93d5155b9cab153069cc42b8e9f910bfead747652a0708d70"},
      {"4a857e2ee8aa9b6056f2424e84d24a72473378906ee04a46cb05311502d5250b82ad86b83c8f20a23dbb74f6"
       "da60b0b6ecffd67134d45946ac8ebfb3064294bc097d43ced68642bfb8bbbdd0f50b30118f5e",
       "39d82eef32010b8b79cc5ba88ed539fb", 190, 3, 1432947,
       "08d8cd330c57e1b4643241d05bb468ba4ee4e932cd0858816be9ef15360b27bbd06a87130ee92222be267a29"},
  };
  for (const auto &c : cases) {
    const std::uint32_t kib = static_cast<std::uint32_t>(c.memory_bytes / 1024);
    auto out =
        argon2id(from_hex(c.password_hex), from_hex(c.salt_hex), {kib, c.t_cost, 1}, c.length);
    ASSERT_TRUE(out) << out.error().message;
    EXPECT_EQ(out->size(), c.length);
    EXPECT_TRUE(hex_lower(*out).starts_with(c.expected_prefix)) << hex_lower(*out);
  }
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
