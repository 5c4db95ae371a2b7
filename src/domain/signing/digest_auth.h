#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::signing {

enum class DigestAlgorithm { md5, md5_sess, sha256, sha256_sess, sha512_256, sha512_256_sess };

// One Digest challenge of a WWW-Authenticate value (RFC 7616).
struct DigestChallenge {
  std::string realm;
  std::string nonce;
  std::optional<std::string> qop; // "auth" when the server offers it
  std::optional<std::string> opaque;
  DigestAlgorithm algorithm = DigestAlgorithm::md5;
  // The algorithm word as the server wrote it; echoed back only when it was given.
  std::optional<std::string> algorithm_name;
};

// None when the value is not a Digest challenge this client can answer (no realm or
// nonce, or an algorithm it does not know).
std::optional<DigestChallenge> parse_digest_challenge(std::string_view value);

struct DigestCredentials {
  std::string username;
  std::string password;
};

// The Authorization value answering `challenge`.
std::string digest_authorization(const DigestChallenge &challenge,
                                 const DigestCredentials &credentials, std::string_view method,
                                 std::string_view digest_uri, std::string_view client_nonce,
                                 std::uint32_t nonce_count);

} // namespace selvor::signing
