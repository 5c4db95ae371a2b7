/*
 * Checks which WWW-Authenticate values are picked out of a response's headers, and in what order.
 */
#include "domain/signing/challenge_values.h"

#include <gtest/gtest.h>

namespace selvor::signing {
namespace {

TEST(ChallengeValues, KeepsVisibleAsciiValuesInResponseOrder) {
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"www-authenticate", "Digest realm=\"a\", nonce=\"1\""},
      {"content-type", "text/plain"},
      {"www-authenticate", "Basic realm=\"caf\xc3\xa9\""},
      {"www-authenticate", "NTLM\tTlRMTVNTUAACAAAA"},
      {"www-authenticate", "Bearer\x01"},
      {"www-authenticate", ""},
  };
  // A tab and an empty value are accepted; a byte above ASCII or a control character drops that
  // whole value, not just the character.
  EXPECT_EQ(
      challenge_header_values(headers),
      (std::vector<std::string>{"Digest realm=\"a\", nonce=\"1\"", "NTLM\tTlRMTVNTUAACAAAA", ""}));
  EXPECT_TRUE(challenge_header_values({}).empty());
}

} // namespace
} // namespace selvor::signing
