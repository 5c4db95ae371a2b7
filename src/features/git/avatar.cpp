/*
 * Finds the picture of a commit's author in three steps: the repository's remote, the author's
 * avatar address on that hosting site, then the image itself. AvatarCache::commit_author_avatar
 * looks at the three caches in that order and returns either the image or one job for the first
 * missing step. run_avatar_job carries out that job with git or the fetcher and touches no cache.
 * Its result must come back through apply_avatar_result, which frees the job slot and settles the
 * pending entry, so that a later call can go one step further. Failures are cached too, with a
 * wait that depends on their kind.
 */
#include "features/git/avatar.h"

#include "domain/git/git_commands.h"
#include "domain/json/reader.h"
#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "domain/url/url.h"
#include "gui/scene/image_data.h"

#include <algorithm>
#include <filesystem>

namespace selvor::collection_git {
namespace {

using namespace std::chrono_literals;

// Byte caps handed to the fetcher, one for image bodies and one for JSON replies. A longer body
// fails the fetch and is not cut short.
constexpr std::uint64_t image_limit = 2097152;
constexpr std::uint64_t json_limit = 262144;
// How long the answer for a folder is kept, including the answer that it has no usable remote.
constexpr gui::Duration remote_lifetime = 60s;

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Segments are pasted into request paths unencoded, so this admits no slash, percent sign or
// question mark. "." and ".." are refused because they would change which path is meant.
bool valid_segment(std::string_view s) {
  return !s.empty() && s != "." && s != ".." && std::ranges::all_of(s, [](char c) {
    return is_ascii_alnum(c) || c == '-' || c == '.' || c == '_';
  });
}

// Requires a dot inside the name, so a bare machine name is refused, as is anything with a port,
// user part or bracket.
bool valid_host(std::string_view h) {
  return h.find('.') != std::string_view::npos && !h.starts_with('.') && !h.ends_with('.') &&
         h.find("..") == std::string_view::npos &&
         std::ranges::all_of(h, [](char c) { return is_ascii_alnum(c) || c == '-' || c == '.'; });
}

// Keeps empty parts: "a//b" gives "a", "" and "b", and empty text gives one empty part. The parts
// are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const auto at = text.find(sep, start);
    // On the last part `at` is npos, and substr clips the huge count to the end of the text.
    out.push_back(text.substr(start, at - start));
    if (at == std::string_view::npos)
      return out;
    start = at + 1;
  }
}

// The public hosts are compared first, and the index of the match becomes the enum value, so the
// table and HostingSite must keep the same order. Other hosts are judged by their first label,
// which is how a self-hosted server with the label "gitlab" is recognised. A "forgejo" label maps
// to Codeberg because both are asked through the same API paths.
std::optional<HostingSite> site_of_host(std::string_view host) {
  const auto &sites = avatar_hosts().sites;
  for (std::size_t i = 0; i < sites.size(); ++i)
    if (host == sites[i])
      return static_cast<HostingSite>(i);
  const std::string_view label = host.substr(0, host.find('.'));
  if (label == "gitlab")
    return HostingSite::GitLab;
  if (label == "bitbucket")
    return HostingSite::Bitbucket;
  if (label == "forgejo")
    return HostingSite::Codeberg;
  if (label == "gitea")
    return HostingSite::Gitea;
  return std::nullopt;
}

// Makes spellings of one folder share a cache entry: "/a/./b/" normalises to "/a/b/", which has no
// file name, so its parent "/a/b" is the key. A root path is left as it is.
std::string folder_key(const std::string &folder) {
  auto p = std::filesystem::path(folder).lexically_normal();
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path())
    p = p.parent_path();
  return p.string();
}

// Each "/"-separated key of `pointer` in turn; only a non-empty string is a value.
std::optional<std::string> json_string_at(const JsonValue &root, std::string_view pointer) {
  const JsonValue *v = &root;
  // The first character is dropped unread, so the pointer must begin with "/".
  // "/author/avatar_url" looks up "author" and then "avatar_url" inside it.
  for (auto key : split(pointer.substr(1), '/')) {
    v = v->is_object() ? v->find(key) : nullptr;
    if (!v)
      return std::nullopt;
  }
  if (!v->is_string() || v->text().empty())
    return std::nullopt;
  return v->text();
}

// A transport failure keeps its own kind, while a reply that does not parse or lacks the field
// counts as Unusable and so waits longer before a retry than a failed send.
std::expected<std::string, FetchFailure>
fetch_avatar_json(const AvatarFetcher &fetcher, const std::string &url, std::string_view pointer) {
  auto body = fetcher.fetch(url, json_limit, false);
  if (!body)
    return std::unexpected(body.error());
  auto doc = parse_json(*body);
  if (!doc)
    return std::unexpected(FetchFailure::Unusable);
  auto field = json_string_at(*doc, pointer);
  if (!field)
    return std::unexpected(FetchFailure::Unusable);
  return *field;
}

// The byte readers check no bounds; callers test the size first. Going through uint8_t stops bytes
// of 0x80 and above from being sign-extended into the upper bits.
std::uint32_t be32(std::string_view b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at])) << 24) |
         (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}
std::uint32_t be16(std::string_view b, std::size_t at) {
  return (std::uint32_t(std::uint8_t(b[at])) << 8) | std::uint32_t(std::uint8_t(b[at + 1]));
}
std::uint32_t le16(std::string_view b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | (std::uint32_t(std::uint8_t(b[at + 1])) << 8);
}
std::uint32_t le24(std::string_view b, std::size_t at) {
  return le16(b, at) | (std::uint32_t(std::uint8_t(b[at + 2])) << 16);
}

// Walks the JPEG segments until a frame header gives the size. Each round needs ten bytes from
// `i`, which covers every read below, and a file that ends earlier yields nothing.
std::optional<std::pair<std::uint32_t, std::uint32_t>> jpeg_dimensions(std::string_view b) {
  // Skips the two-byte start-of-image marker.
  std::size_t i = 2;
  while (b.size() >= i + 10) {
    const auto byte = std::uint8_t(b[i]);
    if (byte != 0xFF) {
      ++i;
      continue;
    }
    const auto marker = std::uint8_t(b[i + 1]);
    // A marker may be preceded by extra 0xFF fill bytes, so step one byte and look again.
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    // These markers stand alone with no length field; reading one would take image data for a
    // length.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      i += 2;
      continue;
    }
    // The frame headers lie in 0xC0 to 0xCF, but C4, C8 and CC in that range are other segments.
    // Height is stored before width, hence offset 7 is read first to return width, then height.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
      return std::pair{be16(b, i + 7), be16(b, i + 5)};
    // The stored length counts its own two bytes but not the marker's. With a length of 16 at i =
    // 2, the next marker is at 20.
    i += be16(b, i + 2) + 2;
  }
  return std::nullopt;
}

std::string https_url(std::string_view host, std::string_view path) {
  return "https://" + std::string(host) + avatar_hosts().port_suffix + std::string(path);
}

} // namespace

// One mutable instance for the whole process. Background jobs read it and nothing here locks it,
// so any change belongs before the first job starts.
AvatarHosts &avatar_hosts() {
  static AvatarHosts hosts;
  return hosts;
}

// Turns " <a@b> " into "a@b". Case is kept; commit_author_avatar lowers it before using the
// address as a key.
std::string normalise_author_email(std::string_view email) {
  std::string_view e = trim_ascii(email);
  while (e.starts_with('<'))
    e.remove_prefix(1);
  while (e.ends_with('>'))
    e.remove_suffix(1);
  return std::string(e);
}

// Accepts the "git@host:path" form and https, http or ssh URLs, and returns nothing for other
// forms or for a host that site_of_host does not know. Only the host is lowered, since owner and
// repository go into request paths as written.
std::optional<HostingRemote> parse_hosting_remote(std::string_view url) {
  std::string_view u = trim_ascii(url);
  std::string_view host, path;
  if (u.starts_with("git@")) {
    u.remove_prefix(4);
    const auto colon = u.find(':');
    if (colon == std::string_view::npos)
      return std::nullopt;
    host = u.substr(0, colon);
    path = u.substr(colon + 1);
  } else {
    bool known = false;
    for (std::string_view scheme : {"https://", "http://", "ssh://"})
      if (u.starts_with(scheme)) {
        u.remove_prefix(scheme.size());
        known = true;
        break;
      }
    if (!known)
      return std::nullopt;
    const auto slash = u.find('/');
    if (slash == std::string_view::npos)
      return std::nullopt;
    host = u.substr(0, slash);
    path = u.substr(slash + 1);
    // Drops user name and password. Searching from the right keeps the host intact even if the
    // user part contains an "@" itself.
    if (const auto at = host.rfind('@'); at != std::string_view::npos)
      host = host.substr(at + 1);
  }
  // Drops the port, so later requests to this host use the port chosen by https_url, not the one
  // git uses.
  host = host.substr(0, host.find(':'));
  std::string h = ascii_lower(host);
  // Slashes go before the suffix, otherwise "/team/tools/app.git/" would keep its ".git". That
  // path ends as owner "team/tools" and repository "app".
  while (path.starts_with('/'))
    path.remove_prefix(1);
  while (path.ends_with('/'))
    path.remove_suffix(1);
  if (path.ends_with(".git"))
    path.remove_suffix(4);
  const auto segments = split(path, '/');
  // At least an owner and a repository are needed. A path such as "team/.git" leaves an empty last
  // segment here and is refused.
  if (segments.size() < 2 || !std::ranges::all_of(segments, valid_segment) || !valid_host(h))
    return std::nullopt;
  const auto site = site_of_host(h);
  if (!site)
    return std::nullopt;
  HostingRemote r;
  r.host = std::move(h);
  r.site = *site;
  r.repository = std::string(segments.back());
  for (std::size_t i = 0; i + 1 < segments.size(); ++i)
    r.owner.append(i ? "/" : "").append(segments[i]);
  return r;
}

std::string percent_encode(std::string_view text) {
  return url::percent_encode(text, url::EncodeSet::unreserved);
}

// Builds the address from the e-mail alone, with no request. Bot accounts on the no-reply domain
// give nothing, which sends resolve_avatar_url to the commit API instead.
std::optional<std::string> github_email_avatar_url(std::string_view email) {
  const std::string e = ascii_lower(email);
  const auto at = e.rfind('@');
  if (at != std::string::npos && std::string_view(e).substr(0, at).ends_with("[bot]") &&
      std::string_view(e).substr(at + 1) == avatar_hosts().github_noreply_domain)
    return std::nullopt;
  return https_url(avatar_hosts().github_avatar_service,
                   "/u/e?email=" + percent_encode(e) + "&s=128");
}

// Replaces the whole query; parameters already in the URL are lost.
std::optional<std::string> set_url_query(std::string_view url, std::string_view query) {
  auto u = url::parse_url(url);
  if (!u)
    return std::nullopt;
  u->query = std::string(query);
  return u->href();
}

// Asks for a 128 pixel image in the way the serving host understands, and drops the query for
// hosts of neither kind. `site_host` must already be lower case, because only the URL's host is
// lowered here.
std::optional<std::string> size_avatar_url(std::string_view url, std::string_view site_host,
                                           std::string_view parameter) {
  auto u = url::parse_url(url);
  if (!u || !u->host || u->host->text.empty())
    return std::nullopt;
  const std::string host = ascii_lower(u->host->text);
  const auto &hosts = avatar_hosts();
  if (host_matches(host, hosts.gravatar) || host_matches(host, hosts.libravatar))
    u->query = "s=128";
  else if (host == site_host)
    u->query = std::string(parameter);
  else
    u->query.reset();
  return u->href();
}

bool host_matches(std::string_view host, std::string_view domain) {
  return host == domain || (host.size() > domain.size() && host.ends_with(domain) &&
                            host[host.size() - domain.size() - 1] == '.');
}

// Decides whether an address taken from a site's reply may be used at all. It must be https with a
// domain name as host, so a numeric IP address is refused.
bool is_trusted_avatar_url(std::string_view url, std::string_view site_host) {
  auto u = url::parse_url(url);
  if (!u || u->scheme != "https" || !u->host || u->host->kind != url::HostKind::domain)
    return false;
  const std::string host = ascii_lower(u->host->text);
  // The hosting site itself only: its subdomains may serve anyone's content.
  if (host == ascii_lower(site_host))
    return true;
  return std::ranges::any_of(avatar_hosts().trusted,
                             [&](const std::string &d) { return host_matches(host, d); });
}

// Goes by the leading bytes, whatever content type the server declared.
std::optional<ImageFormat> image_format(std::string_view b) {
  if (b.starts_with("\x89PNG\r\n\x1a\n"))
    return ImageFormat::Png;
  if (b.starts_with("\xFF\xD8\xFF"))
    return ImageFormat::Jpeg;
  if (b.starts_with("GIF8"))
    return ImageFormat::Gif;
  if (b.size() >= 13 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP")
    return ImageFormat::WebP;
  return std::nullopt;
}

// Reads width and height from the header without decoding any pixels. Each branch checks the size
// up to the last byte it reads.
std::optional<std::pair<std::uint32_t, std::uint32_t>> image_dimensions(std::string_view b,
                                                                        ImageFormat format) {
  switch (format) {
  case ImageFormat::Png:
    if (b.size() < 24)
      return std::nullopt;
    return std::pair{be32(b, 16), be32(b, 20)};
  case ImageFormat::Jpeg:
    return jpeg_dimensions(b);
  case ImageFormat::Gif:
    if (b.size() < 10)
      return std::nullopt;
    return std::pair{le16(b, 6), le16(b, 8)};
  case ImageFormat::WebP:
    if (b.size() < 16 || b.substr(12, 3) != "VP8")
      return std::nullopt;
    // The fourth character of the chunk name selects the WebP layout. In the lossy one each side
    // has 14 bits, and the mask removes the scaling bits stored above them.
    if (b[15] == ' ') {
      if (b.size() < 30)
        return std::nullopt;
      return std::pair{le16(b, 26) & 0x3FFFu, le16(b, 28) & 0x3FFFu};
    }
    if (b[15] == 'L') {
      if (b.size() < 25)
        return std::nullopt;
      // Lossless WebP packs both sides, each less one, into 14 bits apiece. For 128 by 64 the bits
      // are 127 + 63 * 16384 = 1032319, which unpacks to 1 + 127 and 1 + 63.
      const std::uint32_t bits = le16(b, 21) | (std::uint32_t(std::uint8_t(b[23])) << 16) |
                                 (std::uint32_t(std::uint8_t(b[24])) << 24);
      return std::pair{1 + (bits & 0x3FFFu), 1 + ((bits >> 14) & 0x3FFFu)};
    }
    if (b[15] == 'X') {
      if (b.size() < 30)
        return std::nullopt;
      // The extended header stores each side less one in 24 bits.
      return std::pair{1 + le24(b, 24), 1 + le24(b, 27)};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

// A rate limit waits longest, and a failed exchange is tried again soon because it may pass
// quickly.
gui::Duration avatar_retry_delay(FetchFailure kind) {
  switch (kind) {
  case FetchFailure::RateLimited:
    return 900s;
  case FetchFailure::Failed:
    return 20s;
  case FetchFailure::Unusable:
    break;
  }
  return 300s;
}

// Asks the hosting site who wrote the commit and returns that author's image address. It blocks on
// up to two requests. `email` is used only for GitHub; the other sites go by `sha`.
std::expected<std::string, FetchFailure> resolve_avatar_url(const AvatarFetcher &fetcher,
                                                            const HostingRemote &r,
                                                            std::string_view sha,
                                                            std::string_view email) {
  // The parts are checked again because they are joined into URLs as they are, and a HostingRemote
  // can be filled in without parse_hosting_remote.
  const bool hex = !sha.empty() && std::ranges::all_of(sha, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
  if (!hex || !valid_host(r.host) || !valid_segment(r.repository) ||
      !std::ranges::all_of(split(r.owner, '/'), valid_segment))
    return std::unexpected(FetchFailure::Unusable);
  const std::string repo = r.owner + "/" + r.repository;
  const std::string s(sha);
  std::expected<std::string, FetchFailure> url = std::unexpected(FetchFailure::Unusable);
  switch (r.site) {
  case HostingSite::GitHub: {
    if (auto direct = github_email_avatar_url(email))
      return *direct;
    url = fetch_avatar_json(fetcher, https_url("api." + r.host, "/repos/" + repo + "/commits/" + s),
                            "/author/avatar_url");
    if (url)
      url = set_url_query(*url, "size=128").value_or("");
    break;
  }
  // GitLab needs two requests: the commit gives the author's e-mail, and the e-mail gives the
  // avatar. The project is a single path segment there, so "team/app" is encoded as "team%2Fapp".
  case HostingSite::GitLab: {
    const std::string base = "/api/v4/";
    auto address = fetch_avatar_json(
        fetcher,
        https_url(r.host, base + "projects/" + percent_encode(repo) + "/repository/commits/" + s),
        "/author_email");
    if (!address)
      return std::unexpected(address.error());
    url = fetch_avatar_json(fetcher,
                            https_url(r.host, base + "avatar?email=" + percent_encode(*address)),
                            "/avatar_url");
    if (url)
      url = size_avatar_url(*url, r.host, "width=128").value_or("");
    break;
  }
  case HostingSite::Bitbucket:
    url = fetch_avatar_json(
        fetcher, https_url("api." + r.host, "/2.0/repositories/" + repo + "/commit/" + s),
        "/author/user/links/avatar/href");
    break;
  case HostingSite::Codeberg:
  case HostingSite::Gitea:
    url = fetch_avatar_json(fetcher,
                            https_url(r.host, "/api/v1/repos/" + repo + "/git/commits/" + s +
                                                  "?stat=false&verification=false&files=false"),
                            "/author/avatar_url");
    if (url)
      url = size_avatar_url(*url, r.host, "size=128").value_or("");
    break;
  case HostingSite::Gitee:
    url = fetch_avatar_json(fetcher, https_url(r.host, "/api/v5/repos/" + repo + "/commits/" + s),
                            "/author/avatar_url");
    if (url)
      url = size_avatar_url(*url, r.host, "width=128").value_or("");
    break;
  }
  if (!url)
    return url;
  // The address came out of a reply, so its host is checked before the cache can hand it to a
  // download.
  if (!is_trusted_avatar_url(*url, r.host))
    return std::unexpected(FetchFailure::Unusable);
  return url;
}

// Runs one step and reports it. The failure starts as Unusable, so the early returns below need
// not set it. Resolve and download jobs must carry a fetcher, as it is dereferenced without a
// test.
AvatarJobResult run_avatar_job(const AvatarJob &job) {
  AvatarJobResult out;
  // The step travels back with the result, since the cache finds the entry to settle from it.
  out.step = job.step;
  if (const auto *lookup = std::get_if<LookupRemoteJob>(&job.step)) {
    auto names = git::list_remotes(lookup->folder);
    if (!names || names->empty())
      return out;
    const auto origin = std::ranges::find(*names, "origin");
    const std::string name = origin != names->end() ? *origin : names->front();
    // Git would read a name with a leading dash as an option.
    if (name.starts_with('-'))
      return out;
    auto url = git::run_git_trimmed(lookup->folder, {"remote", "get-url", name});
    if (url && !url->empty())
      out.remote = parse_hosting_remote(*url);
  } else if (const auto *resolve = std::get_if<ResolveUrlJob>(&job.step)) {
    auto url = resolve_avatar_url(*job.fetcher, resolve->remote, resolve->sha, resolve->email);
    if (url)
      out.url = std::move(*url);
    else
      out.failure = url.error();
  } else if (const auto *download = std::get_if<DownloadJob>(&job.step)) {
    auto body = job.fetcher->fetch(download->url, image_limit, true);
    if (!body) {
      out.failure = body.error();
      return out;
    }
    const auto format = image_format(*body);
    const auto size = format ? image_dimensions(*body, *format) : std::nullopt;
    // Sides of 1 to 1024 pixels are accepted, so a small file cannot announce a huge picture and
    // still become an image.
    auto fits = [](std::uint32_t n) { return n >= 1 && n <= 1024; };
    if (!size || !fits(size->first) || !fits(size->second))
      return out;
    // The size is taken before the body is moved away, as a moved-from string's length is
    // unspecified.
    const std::uint64_t bytes = body->size();
    out.image = AvatarImage{gui::ImageData::from_bytes(std::move(*body)), bytes};
  }
  return out;
}

// Takes a slot without checking; callers test job_slot_free first, which holds the number of jobs
// out at once to four. The slot stays taken until apply_avatar_result gets the result.
AvatarJob AvatarCache::hand_out(std::variant<LookupRemoteJob, ResolveUrlJob, DownloadJob> step) {
  ++in_flight_;
  return AvatarJob{std::move(step), fetcher_};
}

// Called again and again by views, so it does no git or network work itself. An empty answer means
// wait or nothing to show; a job in the answer must be run and its result applied, or its entry
// stays Pending.
AvatarLookup AvatarCache::commit_author_avatar(gui::Instant now,
                                               const std::optional<std::string> &folder,
                                               std::string_view sha, std::string_view email,
                                               bool show_avatars) {
  const std::string e = ascii_lower(normalise_author_email(email));
  if (!folder || !show_avatars || sha.empty() || e.empty())
    return {};
  const std::string key = folder_key(*folder);
  auto remote_it = remotes_.find(key);
  if (remote_it == remotes_.end()) {
    // Nothing is recorded when no slot is free, so a later call simply tries again.
    if (!job_slot_free())
      return {};
    remotes_[key] = RemoteEntry{State::Pending, std::nullopt, now + remote_lifetime};
    return {nullptr, hand_out(LookupRemoteJob{*folder})};
  }
  auto &remote = remote_it->second;
  if (remote.state == State::Pending)
    return {};
  bool stale = false;
  if (now >= remote.expires_at) {
    // Moved forward before any new lookup, so that many commits asked for in one frame do not each
    // start a refresh. The entry stays Done, and the old remote keeps serving meanwhile.
    remote.expires_at = now + remote_lifetime;
    stale = true;
  }
  auto look_again = [&]() -> AvatarLookup {
    if (stale && job_slot_free())
      return {nullptr, hand_out(LookupRemoteJob{*folder})};
    return {};
  };
  if (!remote.remote)
    return look_again();
  const HostingRemote r = *remote.remote;
  const std::uint64_t u = ++use_counter_;
  // The commit is not part of the key: all commits by one author on one host share the address
  // found through the first of them, and also share its failure wait.
  UrlKey k{r.host, e};

  std::optional<std::string> url;
  auto url_it = urls_.find(k);
  if (url_it != urls_.end() && url_it->second.state == State::Done) {
    url_it->second.last_used = u;
    url = url_it->second.url;
  } else if (url_it != urls_.end() &&
             (url_it->second.state == State::Pending || now < url_it->second.retry_at)) {
    return look_again();
  } else {
    // GitHub addresses can often be built on the spot, so they are stored as Done and the same
    // call goes on to the image.
    std::optional<std::string> direct;
    if (r.site == HostingSite::GitHub)
      direct = github_email_avatar_url(e);
    if (direct) {
      urls_[k] = UrlEntry{State::Done, *direct, {}, u};
      trim_avatar_urls();
      url = std::move(direct);
    } else {
      if (!job_slot_free())
        return look_again();
      urls_[k] = UrlEntry{State::Pending, {}, {}, u};
      return {nullptr, hand_out(ResolveUrlJob{k, r, std::string(sha), e})};
    }
  }

  auto image_it = images_.find(*url);
  if (image_it != images_.end() && image_it->second.state == State::Done) {
    image_it->second.last_used = u;
    return {image_it->second.image.image, std::nullopt};
  }
  if (image_it != images_.end() &&
      (image_it->second.state == State::Pending || now < image_it->second.retry_at))
    return look_again();
  if (!job_slot_free())
    return look_again();
  // Marked Pending before the job leaves, which keeps the next frame from starting a second
  // download of the same address. A failed entry past its retry time also comes through here.
  images_[*url] = ImageEntry{State::Pending, {}, {}, u};
  return {nullptr, hand_out(DownloadJob{*url})};
}

// Settles the entry that the job left Pending and frees its slot. It must be called for failed
// jobs too.
void AvatarCache::apply_avatar_result(gui::Instant now, AvatarJobResult result) {
  if (in_flight_ > 0)
    --in_flight_;
  const std::uint64_t u = ++use_counter_;
  if (const auto *lookup = std::get_if<LookupRemoteJob>(&result.step)) {
    // The job carries the folder as the caller wrote it, so it is normalised again to hit the same
    // entry. A missing remote is stored as well and holds for the full lifetime.
    remotes_[folder_key(lookup->folder)] =
        RemoteEntry{State::Done, std::move(result.remote), now + remote_lifetime};
  } else if (const auto *resolve = std::get_if<ResolveUrlJob>(&result.step)) {
    if (result.url)
      urls_[resolve->key] = UrlEntry{State::Done, std::move(*result.url), {}, u};
    else
      urls_[resolve->key] =
          UrlEntry{State::Failed, {}, now + avatar_retry_delay(result.failure), u};
    trim_avatar_urls();
  } else if (const auto *download = std::get_if<DownloadJob>(&result.step)) {
    if (result.image)
      images_[download->url] = ImageEntry{State::Done, std::move(*result.image), {}, u};
    else
      images_[download->url] =
          ImageEntry{State::Failed, {}, now + avatar_retry_delay(result.failure), u};
    trim_images();
  }
}

namespace {

// The least recently used entry that is not waiting for its job.
template <class Map> typename Map::iterator oldest_settled(Map &map) {
  // Pending entries are passed over: removing one would allow a second job for the same key while
  // the first still runs. If nothing is settled the result is end().
  auto best = map.end();
  for (auto it = map.begin(); it != map.end(); ++it)
    if (it->second.state != decltype(it->second.state)::Pending &&
        (best == map.end() || it->second.last_used < best->second.last_used))
      best = it;
  return best;
}

} // namespace

// Gives up when only pending entries are left, so the map may stay over its limit until their
// results arrive.
void AvatarCache::trim_avatar_urls() {
  while (urls_.size() > max_urls) {
    auto it = oldest_settled(urls_);
    if (it == urls_.end())
      return;
    urls_.erase(it);
  }
}

// Enforces both a count, which includes failed and pending entries, and a byte total over loaded
// images. Eight images of 2097152 bytes make exactly 16 MiB and stay; a ninth makes the oldest
// settled entries go. A view that still holds the shared pointer keeps its picture after the entry
// is erased.
void AvatarCache::trim_images() {
  auto loaded_bytes = [this] {
    std::uint64_t n = 0;
    for (const auto &[url, entry] : images_)
      if (entry.state == State::Done)
        n += entry.image.bytes;
    return n;
  };
  while (images_.size() > max_images || loaded_bytes() > max_image_bytes) {
    auto it = oldest_settled(images_);
    if (it == images_.end())
      return;
    images_.erase(it);
  }
}

} // namespace selvor::collection_git
