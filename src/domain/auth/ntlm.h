#pragma once

#include "domain/records/auth.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// NTLM (NTLMv2) messages carried in Authorization and WWW-Authenticate headers. Byte strings
// are std::string.
namespace selvor {

struct NtlmChallenge {
  std::string target_info;
  std::array<std::uint8_t, 8> server_challenge{};
  std::uint32_t flags = 0;
};

struct NtlmCredentials {
  std::string username;
  std::string password;
  std::string domain;
};

// "NTLM " and the Base64 NEGOTIATE message.
std::string ntlm_negotiate_header();
// The CHALLENGE message in one WWW-Authenticate value, or none when it holds none.
std::optional<NtlmChallenge> parse_ntlm_challenge(std::string_view value);
// "NTLM " and the Base64 AUTHENTICATE message.
std::string ntlm_message(const NtlmChallenge &challenge, const NtlmCredentials &credentials,
                         const std::array<std::uint8_t, 8> &client_challenge,
                         std::uint64_t timestamp);
// The AUTHENTICATE value for a request's auth settings, with a random client challenge and
// the current time.
std::string ntlm_authenticate_for(const NtlmChallenge &challenge, const AuthState &auth);

std::string ntlmv2_hash(std::string_view user, std::string_view password, std::string_view domain);
std::string ntlmv2_response(std::string_view ntlmv2_hash,
                            const std::array<std::uint8_t, 8> &server_challenge,
                            const std::array<std::uint8_t, 8> &client_challenge,
                            std::uint64_t timestamp, std::string_view target_info);
std::string lmv2_response(std::string_view ntlmv2_hash,
                          const std::array<std::uint8_t, 8> &server_challenge,
                          const std::array<std::uint8_t, 8> &client_challenge);
std::string utf16le_bytes(std::string_view text);
std::string md4(std::string_view bytes);
std::string hmac_md5(std::string_view key, std::string_view bytes);

} // namespace selvor
