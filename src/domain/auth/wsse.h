#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace selvor {

// The UsernameToken value of the "X-WSSE" header; the digest is the Base64 of the hex SHA-1
// of nonce, created time and password.
std::string wsse_header(std::string_view username, std::string_view password,
                        std::string_view nonce, std::string_view created);
// "2024-01-15T09:05:07.042Z".
std::string wsse_created(std::chrono::sys_time<std::chrono::milliseconds> instant);

} // namespace selvor
