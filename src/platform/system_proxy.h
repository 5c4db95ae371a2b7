#pragma once

#include <string>

namespace selvor::platform {

// The proxy the desktop's settings give for `url` (a PAC file they name is run where the
// system's proxy library has a runner for it), as a URL the transfer library takes: "http://",
// "https://", "socks4://", "socks4a://", "socks5://" or "socks5h://" and host:port. Empty for a
// direct connection, and when the system has no proxy library: then nothing is known beyond
// the environment variables the transfer library reads itself.
std::string system_proxy_for(const std::string &url);

} // namespace selvor::platform
