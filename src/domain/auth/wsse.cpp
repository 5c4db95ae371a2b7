#include "domain/auth/wsse.h"

#include "domain/crypto/digest.h"
#include "domain/text/base64.h"

#include <date/date.h>
#include <fmt/format.h>

namespace selvor {

std::string wsse_header(std::string_view username, std::string_view password,
                        std::string_view nonce, std::string_view created) {
  const std::string input = std::string(nonce) + std::string(created) + std::string(password);
  const std::string digest =
      base64_standard(crypto::hex_lower(crypto::digest(crypto::HashAlgorithm::sha1, input)));
  return fmt::format("UsernameToken Username=\"{}\", PasswordDigest=\"{}\", Nonce=\"{}\", "
                     "Created=\"{}\"",
                     username, digest, nonce, created);
}

std::string wsse_created(std::chrono::sys_time<std::chrono::milliseconds> instant) {
  return date::format("%Y-%m-%dT%H:%M:%SZ", instant);
}

} // namespace selvor
