/*
 * Words a cookie's expiry and flags for display and carries out the removals. Both removals edit
 * the jar in memory first, and only when something was removed do they set the status and save the
 * jar.
 */
#include "features/request/rows/cookie_rows.h"

#include "app/selvor_app.h"
#include "app/services/request_execution_services.h"
#include "domain/cookie/cookie_jar.h"

#include <fmt/format.h>

namespace selvor::rows {
namespace {

void save_jar(SelvorApp &app) { app.services.requests->save_cookie_jar(app); }

} // namespace

std::string cookie_expiry_label(std::optional<std::uint64_t> expires_at, std::uint64_t now_ms) {
  if (!expires_at)
    return "Session";
  // Must come before the subtraction, which is unsigned and would wrap for a past time. An expiry
  // equal to `now_ms` passes and reads "Expires in 0s".
  if (*expires_at < now_ms)
    return "Expired";
  std::uint64_t r = *expires_at - now_ms;
  // Times are in milliseconds and the largest whole unit wins: 5,400,000 left is 90 minutes and
  // reads "Expires in 1h".
  if (r < 60'000)
    return fmt::format("Expires in {}s", r / 1000);
  if (r < 3'600'000)
    return fmt::format("Expires in {}m", r / 60'000);
  if (r < 86'400'000)
    return fmt::format("Expires in {}h", r / 3'600'000);
  return fmt::format("Expires in {}d", r / 86'400'000);
}

std::string cookie_detail_line(const Cookie &cookie, std::uint64_t now_ms) {
  std::string line = cookie.path;
  // Puts the separator before each part, so the path needs none and the line never ends with one.
  auto add = [&](std::string_view part) {
    line += "  \u00b7  ";
    line += part;
  };
  add(cookie_expiry_label(cookie.expires_at, now_ms));
  if (cookie.host_only)
    add("Host only");
  if (cookie.secure)
    add("Secure");
  if (cookie.http_only)
    add("HttpOnly");
  if (!cookie.same_site.empty())
    add("SameSite=" + cookie.same_site);
  return line;
}

void delete_cookie(SelvorApp &app, const std::string &name, const std::string &domain,
                   const std::string &path) {
  if (!remove_cookie(app.cookie_jar, name, domain, path))
    return;
  set_status(app, "Deleted cookie " + name);
  save_jar(app);
}

void clear_domain_cookies(SelvorApp &app, const std::string &domain) {
  if (!remove_domain_cookies(app.cookie_jar, domain))
    return;
  set_status(app, "Cleared cookies for " + domain);
  save_jar(app);
}

} // namespace selvor::rows
