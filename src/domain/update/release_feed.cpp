/*
 * Builds the address for asking about a new release and turns the HTTP answer into an available
 * update, no update or an error. An answer is either one release already selected by the service
 * or GitHub releases that still have to be filtered by channel and searched for the asset. Both
 * paths meet in a version text and a download address, and the version is then compared with the
 * installed one.
 */
#include "domain/update/release_feed.h"

#include "base/try.h"
#include "domain/records/release_json.h"
#include "domain/response/reason_phrase.h"
#include "domain/text/blank.h"

#include <fmt/format.h>
#include <variant>
#include <vector>

namespace selvor {
namespace {

// The channel is read from the tag's suffix alone. A channel other than preview or stable matches
// no release.
bool passes_channel(const GithubRelease &r, std::string_view channel) {
  bool pre = r.tag_name.ends_with("-pre");
  if (channel == "preview")
    return pre;
  if (channel == "stable")
    return !pre;
  return false;
}

std::size_t utf8_length(unsigned char lead) {
  // A stray continuation byte, 0x80 to 0xBF, counts as length 1, so a caller stepping through
  // malformed text still moves forward.
  return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The code point starting at s[i] and its byte length.
std::pair<char32_t, std::size_t> decode_at(std::string_view s, std::size_t i) {
  auto lead = static_cast<unsigned char>(s[i]);
  // The length is cut to what is left, so a sequence broken off at the end is not read past. The
  // index must be below the size.
  std::size_t n = std::min(utf8_length(lead), s.size() - i);
  if (n == 1)
    return {lead, 1};
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For C3 A9 this gives 3, and then (3 << 6) | 0x29 = 0xE9.
  char32_t c = lead & (0x3F >> (n - 1));
  for (std::size_t k = 1; k < n; ++k)
    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return {c, n};
}

} // namespace

std::string release_query_address(const ReleaseQuery &q) {
  std::string address;
  if (q.api_url && !trim_unicode(*q.api_url).empty()) {
    address = *q.api_url;
  } else if (q.repository) {
    address = fmt::format("{}/repos/{}{}", github_api_base, *q.repository,
                          q.channel == "preview" ? "/releases?per_page=30" : "/releases/latest");
  } else {
    address = fmt::format("{}/releases/{}/latest/asset", release_service_base, q.channel);
  }
  // The preview address already carries a per_page query, and a configured address may have one
  // too, so further parameters must then be joined with an ampersand.
  address += address.find('?') == std::string::npos ? '?' : '&';
  address += fmt::format("asset={}&os={}&arch={}", update_asset_name, update_os, update_arch);
  return address;
}

// Strips one leading v and a "-pre" suffix, so "v1.4.0-pre" gives "1.4.0". A preview tag is
// therefore compared as the plain version.
std::string normalize_release_tag(std::string_view tag) {
  std::string_view s = tag;
  if (s.starts_with('v'))
    s.remove_prefix(1);
  if (s.size() >= 4 && tag.ends_with("-pre"))
    s.remove_suffix(4);
  return std::string(s);
}

std::string text_snippet(std::string_view text) {
  std::string_view t = trim_unicode(text);
  std::string out;
  std::size_t chars = 0, i = 0;
  while (i < t.size()) {
    auto [c, n] = decode_at(t, i);
    // Tested before the next character is added, so a text of exactly 200 code points comes back
    // whole and only a 201st brings the ellipsis.
    if (chars == 200)
      return out + "…";
    if (c == '\r' || c == '\n')
      out += ' ';
    else
      out.append(t.substr(i, n));
    ++chars;
    i += n;
  }
  return out;
}

std::expected<std::optional<AvailableUpdate>, Error>
read_release_answer(std::uint16_t status, std::string_view body, std::string_view channel,
                    const SemanticVersion &installed) {
  // Not found counts as no release yet, not as a failure, and so must be handled before the
  // general status check.
  if (status == 404)
    return std::nullopt;
  if (status < 200 || status > 299) {
    // A code without a standard phrase is shown alone, not with a dangling space.
    std::string code = std::to_string(status);
    if (const auto phrase = reason_phrase(status); !phrase.empty())
      code += " " + std::string(phrase);
    return std::unexpected(
        Error(fmt::format("release service answered {}: {}", code, text_snippet(body))));
  }
  auto response = parse_release_response(body);
  if (!response)
    return std::unexpected(Error("invalid release response: " + response.error().message));
  std::string version_text, url, asset = std::string(update_asset_name);
  if (auto *s = std::get_if<SelectedRelease>(&*response)) {
    version_text = s->version;
    url = s->url;
  } else {
    // Points into the parsed response, which stays alive until the function returns; the strings
    // needed later are copied out.
    const GithubRelease *kept = nullptr;
    if (auto *g = std::get_if<GithubRelease>(&*response)) {
      if (passes_channel(*g, channel))
        kept = g;
    } else {
      for (const auto &r : std::get<std::vector<GithubRelease>>(*response))
        if (passes_channel(r, channel)) {
          // The first match in the order of the answer wins; versions are not compared between
          // releases.
          kept = &r;
          break;
        }
    }
    if (!kept)
      return std::nullopt;
    version_text = normalize_release_tag(kept->tag_name);
    const GithubAsset *found = nullptr;
    for (const auto &a : kept->assets)
      if (a.name == update_asset_name) {
        found = &a;
        break;
      }
    if (!found)
      return std::unexpected(
          Error(fmt::format("release {} has no {} asset", version_text, update_asset_name)));
    url = found->browser_download_url;
    asset = found->name;
  }
  std::string_view bare = version_text;
  // A version selected by the service has not been through the tag normalisation, so leading v
  // characters are removed here for both paths.
  while (bare.starts_with('v'))
    bare.remove_prefix(1);
  auto version = parse_semantic_version(bare);
  if (!version)
    return std::unexpected(Error(
        fmt::format("invalid release version {}: {}", version_text, version.error().message)));
  // An equal or older version is no update: with 1.4.0 installed, an answer of 1.4.0 or 1.3.9
  // gives none.
  if (compare_versions(*version, installed) <= 0)
    return std::nullopt;
  return AvailableUpdate{std::move(url), std::move(asset), std::move(*version)};
}

} // namespace selvor
