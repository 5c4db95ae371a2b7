#pragma once

#include "domain/records/cookie.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::rows {

// "Session", "Expired", or "Expires in {n}s|m|h|d" (whole units, rounded down).
std::string cookie_expiry_label(std::optional<std::uint64_t> expires_at, std::uint64_t now_ms);
// The detail line: path, expiry and the flags that are set, joined by "  ·  ".
std::string cookie_detail_line(const Cookie &cookie, std::uint64_t now_ms);

// The Cookies panel's buttons. Removing something sets the status and writes the jar;
// a cookie or domain that is already gone changes nothing.
void delete_cookie(SelvorApp &app, const std::string &name, const std::string &domain,
                   const std::string &path);
void clear_domain_cookies(SelvorApp &app, const std::string &domain);

} // namespace selvor::rows
