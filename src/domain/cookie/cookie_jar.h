#pragma once

#include "domain/records/cookie.h"
#include "domain/records/header_pair.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {

using CookieList = std::vector<Cookie>;

// Same cookie: equal name, domain and path.
bool same_cookie_identity(const Cookie &a, const Cookie &b);

// Inserts or replaces the cookie of its identity at the end; an expired cookie only deletes.
void upsert_cookie(CookieList &jar, Cookie cookie, std::uint64_t now);
bool store_set_cookie(CookieList &jar, std::string_view set_cookie, std::string_view request_url,
                      std::uint64_t now);
bool store_set_cookie_headers(CookieList &jar, const std::vector<HeaderPair> &headers,
                              std::string_view request_url, std::uint64_t now);
bool remove_cookie(CookieList &jar, std::string_view name, std::string_view domain,
                   std::string_view path);
bool remove_domain_cookies(CookieList &jar, std::string_view domain);
std::size_t remove_cookies_for_url(CookieList &jar, std::string_view url,
                                   std::optional<std::string_view> name);
CookieList unexpired_cookies(const CookieList &jar, std::uint64_t now);

// A Netscape cookie-file line; tabs, line breaks and backslashes in the fields are escaped
// as \t, \n, \r and \\ so that every cookie survives the trip.
std::string format_cookie_line(const Cookie &cookie);
std::optional<Cookie> parse_cookie_line(std::string_view line, std::uint64_t now);
std::vector<std::string> jar_cookie_lines(const CookieList &jar, std::uint64_t now);
CookieList store_response_cookies(const std::vector<std::string> &lines);

// Folds what a run ended with (`after`) into the jar, given what it started with.
// An empty `after` is a change only when the run started with cookies: the run deleted them.
bool merge_cookie_changes(CookieList &jar, const CookieList &before, const CookieList &after,
                          std::uint64_t now);

std::vector<std::pair<std::string, std::vector<const Cookie *>>>
cookies_by_domain(const CookieList &jar);

// Milliseconds since the Unix epoch (0 before 1970).
std::uint64_t cookie_clock_now();

} // namespace selvor
