#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

// One cookie of the jar; identity is (name, domain, path). Times in milliseconds since the
// Unix epoch.
struct Cookie {
  std::string name;
  std::string value;
  // Without leading dots.
  std::string domain;
  std::string path;
  bool host_only = false;
  bool secure = false;
  bool http_only = false;
  // As received; empty when there was none.
  std::string same_site;
  // None: a session cookie.
  std::optional<std::uint64_t> expires_at;
  std::uint64_t created_at = 0;

  bool operator==(const Cookie &) const = default;
};

// The jar file `cookies.json`.
struct CookieJarFile {
  std::vector<Cookie> cookies;

  bool operator==(const CookieJarFile &) const = default;
};

} // namespace selvor
