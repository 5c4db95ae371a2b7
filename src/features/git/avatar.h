#pragma once

#include "features/git/avatar_fetch.h"
#include "gui/exec/clock.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace gui {
class ImageData;
}

// The avatars of commit authors: which hosting site a repository's remote is on, the
// author's avatar address there, and the checked image, each cached with its expiry so that
// hundreds of commits cost a handful of requests. Views ask every frame; a missing step comes
// back as one job for the background.
namespace selvor::collection_git {

enum class HostingSite : std::uint8_t { GitHub, GitLab, Bitbucket, Codeberg, Gitea, Gitee };

struct HostingRemote {
  std::string host; // lower case
  std::string owner;
  std::string repository;
  HostingSite site = HostingSite::GitHub;
  bool operator==(const HostingRemote &) const = default;
};

// The host names avatars are looked up on. Data, so that tests point them at a local peer.
struct AvatarHosts {
  // The public host of each site, in `HostingSite` order.
  std::array<std::string, 6> sites{"github.com",   "gitlab.com", "bitbucket.org",
                                   "codeberg.org", "gitea.com",  "gitee.com"};
  std::string github_avatar_service = "avatars.githubusercontent.com";
  std::string github_noreply_domain = "users.noreply.github.com";
  std::string gravatar = "gravatar.com";
  std::string libravatar = "libravatar.org";
  // Besides the repository's own host, the only hosts an avatar is taken from.
  std::vector<std::string> trusted{
      "githubusercontent.com", "gravatar.com", "libravatar.org", "bitbucket.org",
      "atl-paas.net",          "gitlab.com",   "gitee.com"};
  // ":PORT" after the host of every address made here; empty for the sites' own 443.
  std::string port_suffix;
};
AvatarHosts &avatar_hosts();

std::string normalise_author_email(std::string_view email);
std::optional<HostingRemote> parse_hosting_remote(std::string_view url);
std::optional<std::string> github_email_avatar_url(std::string_view email);
std::string percent_encode(std::string_view text);
std::optional<std::string> set_url_query(std::string_view url, std::string_view query);
std::optional<std::string> size_avatar_url(std::string_view url, std::string_view site_host,
                                           std::string_view parameter);
bool host_matches(std::string_view host, std::string_view domain);
bool is_trusted_avatar_url(std::string_view url, std::string_view site_host);

enum class ImageFormat : std::uint8_t { Png, Jpeg, Gif, WebP };
std::optional<ImageFormat> image_format(std::string_view bytes);
std::optional<std::pair<std::uint32_t, std::uint32_t>> image_dimensions(std::string_view bytes,
                                                                        ImageFormat format);

// Failure kinds as the cache keeps them: 0 unusable (retry after 300 s), 1 rate limited
// (900 s), 2 failed to send or 5xx (20 s).
using FetchFailure = AvatarFetchError;
gui::Duration avatar_retry_delay(FetchFailure kind);

// An avatar address: fetched as JSON when the site must be asked.
std::expected<std::string, FetchFailure> resolve_avatar_url(const AvatarFetcher &fetcher,
                                                            const HostingRemote &remote,
                                                            std::string_view sha,
                                                            std::string_view email);

using UrlKey = std::pair<std::string, std::string>; // (site host, e-mail)

struct LookupRemoteJob {
  std::string folder;
};
struct ResolveUrlJob {
  UrlKey key;
  HostingRemote remote;
  std::string sha, email;
};
struct DownloadJob {
  std::string url;
};
struct AvatarJob {
  std::variant<LookupRemoteJob, ResolveUrlJob, DownloadJob> step;
  std::shared_ptr<const AvatarFetcher> fetcher;
};

struct AvatarImage {
  std::shared_ptr<gui::ImageData> image;
  std::uint64_t bytes = 0;
};
struct AvatarJobResult {
  std::variant<LookupRemoteJob, ResolveUrlJob, DownloadJob> step;
  std::optional<HostingRemote> remote;
  std::optional<std::string> url;
  std::optional<AvatarImage> image;
  FetchFailure failure = FetchFailure::Unusable;
};

// Background executor: copies only, never the cache.
AvatarJobResult run_avatar_job(const AvatarJob &job);

struct AvatarLookup {
  std::shared_ptr<gui::ImageData> image; // ready
  std::optional<AvatarJob> job;          // to run, then apply
};

// The store of one UI thread (the application's). Main thread only.
class AvatarCache {
public:
  explicit AvatarCache(std::shared_ptr<const AvatarFetcher> fetcher = default_avatar_fetcher())
      : fetcher_(std::move(fetcher)) {}

  AvatarLookup commit_author_avatar(gui::Instant now, const std::optional<std::string> &folder,
                                    std::string_view sha, std::string_view email,
                                    bool show_avatars);
  void apply_avatar_result(gui::Instant now, AvatarJobResult result);

  std::uint32_t in_flight() const { return in_flight_; }
  std::size_t url_count() const { return urls_.size(); }
  std::size_t image_count() const { return images_.size(); }

  static constexpr std::size_t max_urls = 1024, max_images = 256;
  static constexpr std::uint64_t max_image_bytes = 16ull << 20;

private:
  enum class State : std::uint8_t { Pending, Done, Failed };
  struct RemoteEntry {
    State state = State::Pending;
    std::optional<HostingRemote> remote;
    gui::Instant expires_at;
  };
  struct UrlEntry {
    State state = State::Pending;
    std::string url;
    gui::Instant retry_at;
    std::uint64_t last_used = 0;
  };
  struct ImageEntry {
    State state = State::Pending;
    AvatarImage image;
    gui::Instant retry_at;
    std::uint64_t last_used = 0;
  };
  bool job_slot_free() const { return in_flight_ <= 3; }
  AvatarJob hand_out(std::variant<LookupRemoteJob, ResolveUrlJob, DownloadJob> step);
  void trim_avatar_urls();
  void trim_images();

  std::shared_ptr<const AvatarFetcher> fetcher_;
  std::map<std::string, RemoteEntry> remotes_;
  std::map<UrlKey, UrlEntry> urls_;
  std::map<std::string, ImageEntry> images_;
  std::uint32_t in_flight_ = 0;
  std::uint64_t use_counter_ = 0;
};

} // namespace selvor::collection_git
