#pragma once

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::url {

enum class HostKind { domain, ipv4, ipv6, opaque, empty };

struct Host {
  HostKind kind = HostKind::empty;
  // As the URL is written: lower-case domain, dotted IPv4, "[...]" IPv6, or the opaque text.
  std::string text;
};

// A parsed URL after the URL standard's basic parser (no state overrides).
struct Url {
  std::string scheme; // lower case, without ":"
  std::string username;
  std::string password;
  std::optional<Host> host;
  std::optional<std::uint16_t> port; // absent when not given or the scheme's default
  bool opaque_path = false;
  std::vector<std::string> path; // segments; with opaque_path the single opaque text
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool is_special() const;
  std::string href() const;
  std::string pathname() const;
  // Serialized host without port; empty when there is none.
  std::string host_text() const;
  // Host with ":port" when a non-default port is given.
  std::string host_and_port() const;
  // href without "?query" and "#fragment".
  std::string href_without_query() const;
  bool host_is_ip() const;
};

std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

// The failure text is the parser's message, such as "relative URL without a base".
std::expected<Url, Error> parse_url(std::string_view input, const Url *base = nullptr);

// Host parser of the URL standard; `special` selects domain rules over opaque hosts.
std::expected<Host, Error> parse_host(std::string_view input, bool special);

} // namespace selvor::url
