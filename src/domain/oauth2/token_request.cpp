#include "domain/oauth2/token_request.h"

#include "domain/signing/url_parts.h"

#include "domain/json/json.h"
#include "domain/text/blank.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace selvor {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::optional<Pairs> json_pairs(std::string_view body) {
  auto value = parse_json(body);
  if (!value || !value->is_object())
    return std::nullopt;
  Pairs pairs;
  for (const JsonMember &member : value->members()) {
    std::string text;
    if (member.value.is_string()) {
      text = member.value.text();
    } else if (!member.value.is_null()) {
      JsonWriter compact(JsonLayout::compact);
      compact.value(member.value);
      text = compact.take();
    }
    // A repeated member keeps its first place and takes the later value, as JSON readers do.
    auto same = std::find_if(pairs.begin(), pairs.end(),
                             [&](const auto &p) { return p.first == member.name; });
    if (same != pairs.end())
      same->second = std::move(text);
    else
      pairs.emplace_back(member.name, std::move(text));
  }
  return pairs;
}

const std::string *first(const Pairs &pairs, std::string_view name) {
  for (const auto &[k, v] : pairs)
    if (k == name)
      return &v;
  return nullptr;
}

} // namespace

std::expected<OAuth2Token, Error> parse_oauth2_token_response(std::string_view body,
                                                              std::int64_t now) {
  Pairs pairs;
  if (auto json = json_pairs(body))
    pairs = std::move(*json);
  else
    pairs = signing::parse_form_pairs(body);

  if (const auto *error = first(pairs, "error"); error && !error->empty()) {
    const auto *description = first(pairs, "error_description");
    return std::unexpected(description && !description->empty() ? *error + ": " + *description
                                                                : *error);
  }
  const auto *access = first(pairs, "access_token");
  if (!access || is_blank(*access))
    return std::unexpected("The token endpoint returned no access_token");

  OAuth2Token token;
  token.access_token = *access;
  if (const auto *expires = first(pairs, "expires_in")) {
    std::string_view t = trim_unicode(*expires);
    std::int64_t seconds = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), seconds);
    constexpr std::int64_t latest = std::numeric_limits<std::int64_t>::max();
    const bool whole = !t.empty() && end == t.data() + t.size();
    // A lifetime past what the clock can count does not run out, rather than wrapping round to
    // expired; one far in the past has simply run out now.
    std::int64_t at = 0;
    if (whole && ec == std::errc::result_out_of_range)
      token.expires_at = t.front() == '-' ? now : latest;
    else if (whole && ec == std::errc())
      token.expires_at =
          __builtin_add_overflow(now, seconds, &at) ? (seconds < 0 ? now : latest) : at;
  }
  auto copy = [&](const char *name, std::string &into) {
    if (const auto *v = first(pairs, name))
      into = *v;
  };
  copy("token_type", token.token_type);
  copy("refresh_token", token.refresh_token);
  copy("scope", token.scope);
  copy("id_token", token.id_token);
  return token;
}

} // namespace selvor
