// Vectors from the NTLMv2 examples of the protocol documentation (MS-NLMP 4.2.4): user
// "User", domain "Domain", password "Password", server challenge 0123456789abcdef, client
// challenge aa x 8, time 0, and the server's AV pairs (NetBIOS domain "Domain", computer
// "Server").
#include "domain/auth/ntlm.h"
#include "domain/text/base64.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

std::string unhex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}
std::string hex(std::string_view bytes) {
  static constexpr char d[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out += d[static_cast<unsigned char>(c) >> 4];
    out += d[static_cast<unsigned char>(c) & 15];
  }
  return out;
}

const std::array<std::uint8_t, 8> server_challenge{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
const std::array<std::uint8_t, 8> client_challenge{0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa};
const std::string target_info =
    unhex("02000c0044006f006d00610069006e0001000c00530065007200760065007200"
          "00000000");

// A CHALLENGE message: header with version, target name "Server", then the AV pairs.
std::string challenge_message(std::uint32_t flags, const std::string &info) {
  std::string m = unhex("4e544c4d53535000020000000c000c0038000000");
  for (int i = 0; i < 4; ++i)
    m += static_cast<char>((flags >> (8 * i)) & 0xFF);
  m += unhex("0123456789abcdef0000000000000000");
  const std::size_t info_offset = 0x38 + 12;
  m += static_cast<char>(info.size() & 0xFF);
  m += static_cast<char>(info.size() >> 8);
  m += static_cast<char>(info.size() & 0xFF);
  m += static_cast<char>(info.size() >> 8);
  m += static_cast<char>(info_offset);
  m += std::string(3, '\0');
  m += unhex("0600701700000000f");
  m.resize(0x38);
  m += utf16le_bytes("Server");
  m += info;
  return m;
}

TEST(Ntlm, ProtocolDocumentationVectors) {
  EXPECT_EQ(hex(md4(utf16le_bytes("Password"))), "a4f49c406510bdcab6824ee7c30fd852");
  const std::string hash = ntlmv2_hash("User", "Password", "Domain");
  EXPECT_EQ(hex(hash), "0c868a403bfd7a93a3001ef22ef02e3f");
  EXPECT_EQ(hex(lmv2_response(hash, server_challenge, client_challenge)),
            "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");
  const std::string nt = ntlmv2_response(hash, server_challenge, client_challenge, 0, target_info);
  EXPECT_EQ(hex(nt.substr(0, 16)), "68cd0ab851e51c96aabc927bebef6a1c");
  EXPECT_EQ(nt.size(), 16 + 28 + target_info.size() + 4);
}

TEST(Ntlm, NegotiateMessage) {
  const std::string header = ntlm_negotiate_header();
  ASSERT_TRUE(header.starts_with("NTLM "));
  const auto message = base64_decode_strict(header.substr(5));
  ASSERT_TRUE(message);
  EXPECT_EQ(hex(*message), "4e544c4d5353500001000000078208a0" + std::string(32, '0'));
}

TEST(Ntlm, ChallengeParsing) {
  const std::string full = challenge_message(0xe28a8233, target_info);
  const auto parsed = parse_ntlm_challenge("ntlm  " + base64_standard(full) + " ");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->flags, 0xe28a8233u);
  EXPECT_EQ(parsed->server_challenge, server_challenge);
  EXPECT_EQ(parsed->target_info, target_info);

  std::string forty = full.substr(0, 40);
  const auto short_one = parse_ntlm_challenge("NTLM " + base64_standard(forty));
  ASSERT_TRUE(short_one);
  EXPECT_TRUE(short_one->target_info.empty());

  std::string past_end = full.substr(0, 48);
  for (const std::string_view refused :
       {std::string_view("NTLM"), std::string_view("Negotiate abc="), std::string_view("NTLM !!!!"),
        std::string_view("NTLM TlRMTVNTUAA="), std::string_view(past_end)}) {
    EXPECT_FALSE(parse_ntlm_challenge(refused)) << refused;
  }
  EXPECT_FALSE(parse_ntlm_challenge("NTLM " + base64_standard(past_end)));
  std::string type1 = full;
  type1[8] = 1;
  EXPECT_FALSE(parse_ntlm_challenge("NTLM " + base64_standard(type1)));
  EXPECT_FALSE(parse_ntlm_challenge("NTLM " + base64_standard(full) + "="));
}

struct Authenticate {
  std::uint32_t flags;
  std::string lm, nt, domain, user;
};

Authenticate read_authenticate(const std::string &header) {
  const auto m = base64_decode_strict(header.substr(5)).value();
  const auto field = [&](std::size_t at) {
    const std::size_t len =
        static_cast<unsigned char>(m[at]) | (static_cast<unsigned char>(m[at + 1]) << 8);
    const std::size_t off =
        static_cast<unsigned char>(m[at + 4]) | (static_cast<unsigned char>(m[at + 5]) << 8);
    return m.substr(off, len);
  };
  std::uint32_t flags = 0;
  for (int i = 3; i >= 0; --i)
    flags = (flags << 8) | static_cast<unsigned char>(m[60 + static_cast<std::size_t>(i)]);
  EXPECT_EQ(m.substr(0, 12), std::string("NTLMSSP\0\3\0\0\0", 12));
  return {flags, field(12), field(20), field(28), field(36)};
}

TEST(Ntlm, AuthenticateMessage) {
  NtlmChallenge challenge{target_info, server_challenge, 0xe28a8233};
  const auto a = read_authenticate(
      ntlm_message(challenge, {"User", "Password", " Domain "}, client_challenge, 0));
  EXPECT_EQ(a.flags, 0xa0088203u);
  EXPECT_EQ(a.domain, utf16le_bytes("Domain"));
  EXPECT_EQ(a.user, utf16le_bytes("User"));
  EXPECT_EQ(hex(a.lm), "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");
  EXPECT_EQ(hex(a.nt.substr(0, 16)), "68cd0ab851e51c96aabc927bebef6a1c");

  // CORP\alice with no domain setting: the domain comes from the user name.
  const auto split =
      read_authenticate(ntlm_message(challenge, {"CORP\\alice", "", ""}, client_challenge, 5));
  EXPECT_EQ(split.domain, utf16le_bytes("CORP"));
  EXPECT_EQ(split.user, utf16le_bytes("alice"));
  EXPECT_EQ(split.nt.substr(0, 16),
            ntlmv2_response(ntlmv2_hash("alice", "", "CORP"), server_challenge, client_challenge, 5,
                            target_info)
                .substr(0, 16));
  const auto whole = read_authenticate(
      ntlm_message(challenge, {"CORP\\alice", "", " CORP "}, client_challenge, 5));
  EXPECT_EQ(whole.user, utf16le_bytes("CORP\\alice"));

  // A server time in the target info replaces ours and zeroes the LM response.
  std::string with_time = unhex("0700080011223344556677880000000000");
  with_time = with_time.substr(0, 12) + std::string("\0\0\0\0", 4);
  challenge.target_info = with_time;
  const auto timed =
      read_authenticate(ntlm_message(challenge, {"u", "p", "d"}, client_challenge, 9));
  EXPECT_EQ(timed.lm, std::string(24, '\0'));
  EXPECT_EQ(hex(timed.nt.substr(24, 8)), "1122334455667788");

  // OEM only: plain bytes and character-set flag 2.
  challenge.flags = 0x00000002;
  const auto oem =
      read_authenticate(ntlm_message(challenge, {"u", "p", "dom"}, client_challenge, 9));
  EXPECT_EQ(oem.domain, "dom");
  EXPECT_EQ(oem.flags, 0x00000202u);
  challenge.flags = 0x00000003;
  EXPECT_EQ(read_authenticate(ntlm_message(challenge, {"u", "p", "d"}, client_challenge, 9)).flags,
            0x00000203u);
}

TEST(Ntlm, Utf16WithSurrogates) {
  EXPECT_EQ(hex(utf16le_bytes("a\u00e9\U0001F600")), "6100e9003dd800de");
}

} // namespace
