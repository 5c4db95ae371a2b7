/*
 * Fetches the gallery's listing and its extension archives over HTTP and hands the bodies to the
 * code that parses or installs them. Both fetch_gallery_listing and download_gallery_extension go
 * through gallery_get, which checks the address, the address that answered and the status, in that
 * order. Failures come back as text for the user, so a step runs only when the one before it
 * succeeded.
 */
#include "features/themes/gallery_requests.h"

#include "app/build_info.h"
#include "base/try.h"
#include "core/transport/http_client.h"
#include "domain/response/reason_phrase.h"
#include "domain/text/blank.h"
#include "domain/themes/extension_archive.h"
#include "domain/themes/extension_install.h"

#include <fmt/format.h>

namespace selvor::gallery {

namespace {

constexpr std::string_view unreachable = "couldn't reach Vennic's extension server: ";

// https anywhere; plain http only to this machine.
bool allowed_address(std::string_view url) {
  if (url.starts_with("https://"))
    return true;
  if (!url.starts_with("http://"))
    return false;
  // The host part ends at the first '/', '?' or '#'; with none of them the whole rest is kept.
  std::string_view rest = url.substr(7);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // What stands before the last '@' is user info, not the host. Without this cut,
  // "localhost:1@other" would pass as "localhost" once the port is removed below.
  if (const auto at = rest.rfind('@'); at != std::string_view::npos)
    rest.remove_prefix(at + 1);
  std::string_view host = rest;
  // A bracketed IPv6 host holds colons itself, so it is cut after ']': "[::1]:8080" gives "[::1]".
  // With no ']' the npos + 1 wraps to 0, and the empty host matches nothing.
  if (host.starts_with("[")) {
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

} // namespace

std::string_view gallery_base_address() { return theme_gallery_address(); }

std::expected<std::string, Error> gallery_get(const std::string &url, std::size_t max_body) {
  // With an empty base the callers' address begins with "/extensions", so it gets this message and
  // not the https one below.
  if (url.find("://") == std::string::npos || url.starts_with("/"))
    return std::unexpected(Error(std::string(unreachable) +
                                 "no address of the extension server is set in this build"));
  if (!allowed_address(url))
    return std::unexpected(
        Error(std::string(unreachable) + "only https addresses are used for the gallery"));
  transport::HttpRequest request;
  request.method = "GET";
  request.url = url;
  request.timeout_secs = 30;
  transport::SendOptions options;
  options.max_body_bytes = max_body;
  auto response = transport::HttpClient::default_client().send(request, options);
  if (!response)
    return std::unexpected(Error(std::string(unreachable) + response.error().text()));
  // After a redirect the answer can come from another address than the one checked above, so its
  // body is used only if that address passes too.
  if (!allowed_address(response->url))
    return std::unexpected(
        Error(std::string(unreachable) + "it redirected to an address that is not https"));
  if (response->status < 200 || response->status > 299) {
    std::string status = std::to_string(response->status);
    if (auto phrase = reason_phrase(response->status); !phrase.empty())
      status += " " + std::string(phrase);
    return std::unexpected(Error("Vennic's extension server answered " + status));
  }
  return std::move(response->body);
}

std::expected<std::vector<GalleryExtension>, Error> fetch_gallery_listing(std::string_view base,
                                                                          std::string_view query) {
  std::string url = std::string(base) + "/extensions?max_schema_version=1&provides=themes";
  const std::string q(trim_unicode(query));
  // A query of blanks alone adds no filter, so the full listing is asked for.
  if (!q.empty())
    url += "&filter=" + encode_url_component(q);
  const std::string body = SELVOR_TRY(gallery_get(url, extension_download_limit));
  auto listing = read_gallery_listing(body);
  if (!listing)
    return std::unexpected(
        Error("unexpected answer from Vennic's extension server: " + listing.error().text()));
  return listing;
}

std::expected<std::vector<std::string>, Error>
download_gallery_extension(std::string_view base, const GalleryExtension &record,
                           const std::filesystem::path &themes_folder) {
  const std::string url = std::string(base) + "/extensions/" + encode_url_component(record.id) +
                          "/" + encode_url_component(record.version) + "/download";
  const std::string body = SELVOR_TRY(gallery_get(url, extension_download_limit));
  const auto files = SELVOR_TRY(read_extension_archive(body));
  return install_theme_extension(themes_folder, record, files);
}

std::string installed_status(const std::string &name, std::size_t themes) {
  // Only 1 takes the singular: 0 gives "(0 themes)".
  return fmt::format("Installed {} ({} theme{})", name, themes, themes == 1 ? "" : "s");
}

} // namespace selvor::gallery
