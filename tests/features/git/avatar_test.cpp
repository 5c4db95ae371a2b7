// The commit avatars: the download against a local TLS nginx that the client trusts through a
// test authority, and the cache's steps from a real repository's remote to a shown image.
#include "app/selvor_app.h"
#include "core/transport/http_client.h"
#include "features/git/avatar.h"
#include "features/git/avatar_fetch.h"
#include "features/git/git_panel_state.h"
#include "gui/scene/image_data.h"

#include "domain/git/git_repo.h"
#include "gui/window/window.h"
#include "support/peers.h"
#include "support/process.h"
#include "tests/features/git/git_panel_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace selvor::collection_git {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The byte limit handed to the fetch: a body of exactly this size passes and one byte more fails.
constexpr std::uint64_t two_mib = 2097152;

std::string face_png() {
  return support::read_text_file(fs::path(SELVOR_SOURCE_DIR) / "tests/fixtures/avatars/face.png");
}

// A PNG head that claims the given size; the cache reads no further.
std::string png_head(std::uint32_t w, std::uint32_t h) {
  // The signature takes 8 bytes, the chunk's length and type 8 more, then width and height 4 each,
  // so the size is complete at byte 24.
  std::string b = "\x89PNG\r\n\x1a\n";
  // The length is given because the literal holds zero bytes; without it the string would end at
  // the first one.
  b += std::string("\0\0\0\x0dIHDR", 8);
  // PNG numbers start with the highest byte: 1025 becomes 00 00 04 01.
  for (auto v : {w, h})
    for (int s = 24; s >= 0; s -= 8)
      b += static_cast<char>((v >> s) & 0xFF);
  b += std::string("\x08\x02\0\0\0", 5);
  return b;
}

// Makes the parent folders first, since a stream does not create them and most of the peer's files
// lie in subfolders.
void write_bytes(const fs::path &p, const std::string &bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

const std::vector<std::string> peer_names{"avatars.github.localhost", "api.github.localhost",
                                          "gitlab.localhost", "elsewhere.localhost"};

// Answers of every kind the fetch and the cache tell apart.
const char *peer_locations = R"(
    location = /redirect.png { return 302 /face.png; }
    location = /limited { return 429 "slow down"; }
    location = /busy { return 503 "busy"; }
    location /odd/ { default_type "Image/PNG "; }
    location /html/ { default_type text/html; }
    location /packed/ { gzip on; gzip_types *; gzip_min_length 1; }
    location = /u/e {
      default_type image/png;
      if ($arg_email = "limited%40x.test") { return 429; }
      if ($arg_email = "busy%40x.test") { return 503; }
      rewrite ^ /faces/$arg_email break;
    }
    location /repos/ { default_type application/json; }
    location /api/ { default_type application/json; }
)";

// One nginx serves the whole process; it starts at the first call, together with its files. Its
// access log therefore grows from test to test, so a test that counts lines has to look for
// requests that no other test makes.
support::NginxTlsPeer &peer() {
  static auto p = [] {
    auto started = support::NginxTlsPeer::start(peer_names, peer_locations);
    const auto www = started->www();
    const std::string face = face_png();
    write_bytes(www / "face.png", face);
    write_bytes(www / "odd/face", face);
    write_bytes(www / "html/face", face);
    // The padded files begin with a real PNG, so it can only be their length that gets the larger
    // one refused.
    std::string exact = face;
    exact.resize(two_mib, '\0');
    std::string over = exact + '\0';
    write_bytes(www / "exact.png", exact);
    write_bytes(www / "over.png", over);
    write_bytes(www / "packed/exact.png", exact);
    write_bytes(www / "packed/over.png", over);
    // The file name holds "%40" literally, because nginx puts the query argument into the path as
    // it came, without decoding it.
    write_bytes(www / "faces/ada%40example.test", face);
    write_bytes(www / "faces/ada%40example.com", face);
    // 1025 pixels is one more than the largest side the cache accepts.
    write_bytes(www / "faces/wide%40x.test", png_head(1025, 10));
    // 1024 pixels is the largest side that still passes.
    write_bytes(www / "faces/tall%40x.test", png_head(10, 1024) + std::string(64, '\0'));
    write_bytes(www / "faces/svg%40x.test", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    write_bytes(www / "faces/huge%40x.test", over);
    return started;
  }();
  return *p;
}

// Builds a client that accepts the test authority's certificates and hands a redirect back as an
// answer instead of following it. Asking for the authority starts the peer if it is not running
// yet.
transport::HttpClient trusting_client() {
  RequestSettings s;
  s.follow_redirects = false;
  auto c = transport::HttpClient::build(s, nullptr, peer().authority().string());
  EXPECT_TRUE(c);
  return *c;
}

TEST(AvatarFetch, AnswersOfTheLocalPeer) {
  auto &p = peer();
  const auto client = trusting_client();
  const std::string host = "avatars.github.localhost";
  using E = AvatarFetchError;
  // A case with `bytes` has to succeed with that many; one without has to fail with `error`.
  struct Case {
    std::string url;
    bool image_only;
    std::optional<std::size_t> bytes; // none: fails with `error`
    E error = E::Unusable;
  };
  // A content type passes whatever its case and with a space at its end, while text/html fails
  // only if an image type is demanded. A redirect, a missing file and too many bytes are Unusable,
  // 429 is RateLimited, and 503, a refused connection or a URL without a host are Failed.
  const Case cases[] = {
      {p.url(host, "/face.png"), true, face_png().size()},
      {p.url(host, "/redirect.png"), true, std::nullopt, E::Unusable},
      {p.url(host, "/odd/face"), true, face_png().size()},
      {p.url(host, "/html/face"), true, std::nullopt, E::Unusable},
      {p.url(host, "/html/face"), false, face_png().size()},
      {p.url(host, "/exact.png"), true, two_mib},
      {p.url(host, "/over.png"), true, std::nullopt, E::Unusable},
      // Packed on the way: no length is announced, the read itself stops.
      {p.url(host, "/packed/exact.png"), true, two_mib},
      {p.url(host, "/packed/over.png"), true, std::nullopt, E::Unusable},
      {p.url(host, "/missing.png"), true, std::nullopt, E::Unusable},
      {p.url(host, "/limited"), true, std::nullopt, E::RateLimited},
      {p.url(host, "/busy"), true, std::nullopt, E::Failed},
      {fmt::format("https://127.0.0.1:{}/face.png", support::free_port()), true, std::nullopt,
       E::Failed},
      {"https://", true, std::nullopt, E::Failed},
  };
  for (const auto &c : cases) {
    auto got = fetch_avatar_image_with(&client, c.url, two_mib, c.image_only);
    if (c.bytes) {
      ASSERT_TRUE(got) << c.url << " gave " << int(got.error());
      EXPECT_EQ(got->size(), *c.bytes) << c.url;
    } else {
      ASSERT_FALSE(got) << c.url;
      EXPECT_EQ(got.error(), c.error) << c.url;
    }
  }
  // Without a client the fetch returns an error and asks nobody, as the count below confirms.
  EXPECT_FALSE(fetch_avatar_image_with(nullptr, p.url(host, "/face.png"), two_mib, true));

  // The location of the redirect was never asked for, and every request said who sent it.
  const auto log = p.access_log();
  // The one line comes from the first case. Following the redirect would have added a second, and
  // the space after the path keeps addresses with a query out of the count.
  EXPECT_EQ(std::ranges::count_if(log,
                                  [](const std::string &l) {
                                    return l.starts_with("avatars.github.localhost /face.png ");
                                  }),
            1);
  for (const auto &line : log)
    EXPECT_TRUE(line.ends_with(" Selvor")) << line;
}

TEST(AvatarFetch, TheProcessClientChecksCertificatesAndFollowsNoRedirect) {
  // The peer's authority is not the system's: the process's own client refuses it.
  ASSERT_TRUE(avatar_http_client());
  // The TLS handshake fails, so this is Failed, the same as for a server that cannot be reached,
  // and not Unusable.
  auto got = fetch_avatar_image(peer().url("avatars.github.localhost", "/face.png"), two_mib, true);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), AvatarFetchError::Failed);
  EXPECT_FALSE(avatar_http_client()->is_default());
}

TEST(AvatarText, AddressesAndRemotes) {
  // Outer spaces and all the angle brackets go, but the letters keep their case; the avatar
  // address below is what lowers them.
  EXPECT_EQ(normalise_author_email("  <<Ada@Example.TEST>> "), "Ada@Example.TEST");
  // Letters, digits and "~", "_", "-", "." stay as they are; the rest is encoded byte by byte, so
  // "é" gives two groups.
  EXPECT_EQ(percent_encode("a+b@c.d~_-/é"), "a%2Bb%40c.d~_-%2F%C3%A9");

  struct Remote {
    const char *url;
    std::optional<HostingRemote> want;
  };
  using S = HostingSite;
  // User, port, a final "/" and ".git" are dropped and the host is lowered; the last part of the
  // path is the project and what comes before it the owner, so "group/sub" is one owner. No result
  // comes from a path with one part, "." or "..", a space, an unknown host, a host that merely
  // ends in a known name, a file URL or an empty host label.
  const Remote remotes[] = {
      {"git@gitlab.com:group/sub/project.git",
       HostingRemote{"gitlab.com", "group/sub", "project", S::GitLab}},
      {" https://user@GitHub.com:443/owner/repo/ ",
       HostingRemote{"github.com", "owner", "repo", S::GitHub}},
      {"ssh://git@gitlab.example.org:2222/a/b",
       HostingRemote{"gitlab.example.org", "a", "b", S::GitLab}},
      {"https://forgejo.example.org/a/b.git",
       HostingRemote{"forgejo.example.org", "a", "b", S::Codeberg}},
      {"https://gitea.example.org/a/b", HostingRemote{"gitea.example.org", "a", "b", S::Gitea}},
      {"https://bitbucket.org/a/b", HostingRemote{"bitbucket.org", "a", "b", S::Bitbucket}},
      {"https://gitee.com/a/b", HostingRemote{"gitee.com", "a", "b", S::Gitee}},
      {"https://github.com/repo", std::nullopt},
      {"https://github.com/./repo", std::nullopt},
      {"https://github.com/a/../b", std::nullopt},
      {"https://github.com/a b/c", std::nullopt},
      {"https://example.org/a/b", std::nullopt},
      {"https://mygithub.com/a/b", std::nullopt},
      {"file:///srv/git/a/b", std::nullopt},
      {"https://github..com/a/b", std::nullopt},
  };
  for (const auto &r : remotes)
    EXPECT_EQ(parse_hosting_remote(r.url), r.want) << r.url;

  EXPECT_EQ(github_email_avatar_url("Ada@Example.test"),
            "https://avatars.githubusercontent.com/u/e?email=ada%40example.test&s=128");
  // The noreply domain gives no address by email, so such an author needs the commit's page
  // instead. The same name at another domain does get one.
  EXPECT_EQ(github_email_avatar_url("dependabot[bot]@users.noreply.github.com"), std::nullopt);
  EXPECT_TRUE(github_email_avatar_url("dependabot[bot]@example.com"));

  // The old query is replaced as a whole, not added to.
  EXPECT_EQ(set_url_query("https://a.example/x?old=1", "size=128"), "https://a.example/x?size=128");
  EXPECT_EQ(set_url_query("not a url", "size=128"), std::nullopt);
  struct Sized {
    const char *url, *want;
  };
  // Gravatar and Libravatar take their own "s=128"; the repository's host, compared without regard
  // to case, takes the query that was passed in; for another host the query is removed and nothing
  // put in its place.
  const Sized sized[] = {
      {"https://secure.gravatar.com/avatar/x?d=y", "https://secure.gravatar.com/avatar/x?s=128"},
      {"https://seccdn.libravatar.org/avatar/x", "https://seccdn.libravatar.org/avatar/x?s=128"},
      {"https://GitLab.Example.org/uploads/a.png?x=1",
       "https://gitlab.example.org/uploads/a.png?width=128"},
      {"https://cdn.example.net/a.png?x=1", "https://cdn.example.net/a.png"},
  };
  for (const auto &s : sized)
    EXPECT_EQ(size_avatar_url(s.url, "gitlab.example.org", "width=128"), s.want) << s.url;
  EXPECT_EQ(size_avatar_url("mailto:x@y", "gitlab.example.org", "width=128"), std::nullopt);

  struct Trust {
    const char *url;
    bool want;
  };
  // Only https passes. A public avatar domain passes with its subdomains, matched at a dot, so
  // "evilgithubusercontent.com" fails; the repository's own host has to match exactly, and its
  // subdomains fail.
  const Trust trust[] = {
      {"https://avatars.githubusercontent.com/u/1", true},
      {"https://githubusercontent.com/u/1", true},
      {"https://evilgithubusercontent.com/u/1", false},
      {"https://githubusercontent.com.evil.net/u/1", false},
      {"http://avatars.githubusercontent.com/u/1", false},
      {"https://secure.gravatar.com/avatar/1", true},
      {"https://avatar-management.prod.public.atl-paas.net/a.png", true},
      {"https://git.example.org/uploads/a.png", true},
      {"https://Git.Example.org/uploads/a.png", true},
      {"https://sub.git.example.org/uploads/a.png", false},
      {"https://pages.git.example.org/a.png", false},
      {"https://203.0.113.9/a.png", false},
      {"https://elsewhere.example/a.png", false},
  };
  for (const auto &t : trust)
    EXPECT_EQ(is_trusted_avatar_url(t.url, "git.example.org"), t.want) << t.url;
}

TEST(AvatarText, ImageFormatsAndSizes) {
  // Takes ints because values such as 0xFF do not fit a signed char in a braced list; the cast
  // keeps the low byte.
  auto bytes = [](std::initializer_list<int> v) {
    std::string s;
    for (int b : v)
      s += static_cast<char>(b);
    return s;
  };
  // After the start mark comes a segment of length 4 to be skipped, then an extra 0xFF before the
  // mark 0xC0, which a reader has to step over. Behind the length 0x0011 and the precision 8
  // follow height 0x0030 = 48 and then width 0x0040 = 64, high byte first.
  const std::string jpeg =
      bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xC0,
             0x00, 0x11, 0x08, 0x00, 0x30, 0x00, 0x40, 0x03, 0x00, 0x00, 0x00, 0x00});
  // GIF stores width before height with the low byte first: 20 00 is 32 and 10 00 is 16.
  const std::string gif = std::string("GIF89a") + bytes({0x20, 0x00, 0x10, 0x00});
  // The four zero bytes stand where RIFF keeps its size, which the checks do not depend on. These
  // 12 bytes come before the chunk name, so the offsets below count from here.
  const std::string riff = std::string("RIFF") + std::string(4, '\0') + "WEBP";
  // "VP8 ": 64 × 48 at offsets 26 and 28.
  const std::string vp8 = riff + "VP8 " + std::string(10, '\0') + bytes({0x40, 0x00, 0x30, 0x00});
  // "VP8L": width − 1 = 63 and height − 1 = 47 in 14 bits each, from offset 21.
  const std::uint32_t bits = 63u | (47u << 14);
  // The 32 bits go out lowest byte first: 63 + 47 × 16384 is 0x000BC03F, so the bytes are 3F C0 0B
  // 00.
  const std::string vp8l = riff + "VP8L" + std::string(5, '\0') +
                           bytes({int(bits & 0xFF), int((bits >> 8) & 0xFF),
                                  int((bits >> 16) & 0xFF), int((bits >> 24) & 0xFF)});
  // "VP8X": 64 × 48, each less one, at offsets 24 and 27.
  const std::string vp8x =
      riff + "VP8X" + std::string(8, '\0') + bytes({0x3F, 0x00, 0x00, 0x2F, 0x00, 0x00});
  struct Case {
    std::string bytes;
    std::optional<ImageFormat> format;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> size;
  };
  using F = ImageFormat;
  using WH = std::pair<std::uint32_t, std::uint32_t>;
  // Cut to 23 bytes, the PNG is still known by its signature but lacks the last byte of its
  // height, so it has a format and no size. RIFF alone does not make a WebP: the "WAVE" file has
  // no format.
  const Case cases[] = {
      {face_png(), F::Png, WH{32, 32}},
      {png_head(1025, 10), F::Png, WH{1025, 10}},
      {png_head(1, 1).substr(0, 23), F::Png, std::nullopt},
      {jpeg, F::Jpeg, WH{64, 48}},
      {gif, F::Gif, WH{32, 16}},
      {vp8, F::WebP, WH{64, 48}},
      {vp8l, F::WebP, WH{64, 48}},
      {vp8x, F::WebP, WH{64, 48}},
      {"<svg/>", std::nullopt, std::nullopt},
      {std::string("RIFF") + std::string(4, '\0') + "WAVEfmt ", std::nullopt, std::nullopt},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(image_format(c.bytes), c.format) << c.bytes.size();
    // The size is asked for only with a known format, since the call needs one.
    if (c.format) {
      EXPECT_EQ(image_dimensions(c.bytes, *c.format), c.size) << c.bytes.size();
    }
  }
}

// The hosts of the local peer in place of the public ones, for one test.
struct LocalHosts {
  // This initialiser runs before the constructor's body, so it holds the hosts as they were before
  // the change, and the destructor puts them back. The table is shared by the process, so an
  // object of this type has to live as long as its test uses the cache.
  AvatarHosts saved = avatar_hosts();
  LocalHosts() {
    auto &h = avatar_hosts();
    h.sites = {"github.localhost",   "gitlab.localhost", "bitbucket.localhost",
               "codeberg.localhost", "gitea.localhost",  "gitee.localhost"};
    h.github_avatar_service = "avatars.github.localhost";
    h.github_noreply_domain = "users.noreply.github.localhost";
    h.gravatar = "gravatar.localhost";
    h.libravatar = "libravatar.localhost";
    h.trusted = {"github.localhost", "gravatar.localhost"};
    // The peer does not listen on the standard https port, so the addresses that the cache builds
    // need its port.
    h.port_suffix = ":" + std::to_string(peer().port());
  }
  ~LocalHosts() { avatar_hosts() = saved; }
};

// Runs each job the cache hands out as the views would, until it gives an image or nothing.
struct Driver {
  // The clock is a fixed value that the test passes in, so waiting times are checked without
  // waiting.
  AvatarCache cache{avatar_fetcher_with(trusting_client())};
  gui::Instant now{};
  std::vector<std::string> steps;

  // Asks the cache, runs the job it hands out on this thread, applies the result and asks again.
  // It ends when no job comes back, with the image or with null; the limit of 8 rounds stops a
  // cache that would hand out jobs without end.
  std::shared_ptr<gui::ImageData> show(const std::string &folder, const std::string &sha,
                                       const std::string &email) {
    for (int i = 0; i < 8; ++i) {
      auto got = cache.commit_author_avatar(now, folder, sha, email, true);
      if (!got.job)
        return got.image;
      // The kind of each job is noted before it runs, so `steps` keeps the order in which the
      // cache asked for them.
      steps.push_back(std::visit(
          [](const auto &s) -> std::string {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, LookupRemoteJob>)
              return "remote";
            else if constexpr (std::is_same_v<T, ResolveUrlJob>)
              return "resolve";
            else
              return "download " + s.url;
          },
          got.job->step));
      // Without this the job would stay in flight and hold one of the cache's slots.
      cache.apply_avatar_result(now, run_avatar_job(*got.job));
    }
    return nullptr;
  }
};

TEST(AvatarCache, FromTheRemoteToTheImageOnceAnAuthor) {
  LocalHosts hosts;
  auto &p = peer();
  git::testing::GitRepo repo;
  repo.write("a.txt", "a\n");
  repo.commit("one", 1700000000);
  // "upstream" is added first and points to a host that is no known site, so the avatar can only
  // come if "origin" is the remote that is chosen.
  repo.run("git remote add upstream https://elsewhere.localhost/x/y && "
           "git remote add origin https://github.localhost/owner/repo.git");
  // The command's output ends with a line break; a full hash is its first 40 characters.
  const std::string sha = repo.run("git rev-parse HEAD").substr(0, 40);
  // No such commit is in the repository. It is enough that the peer has a page under this hash,
  // because the cache asks the site and not git.
  const std::string bot_sha(40, 'b');
  // The page names the picture with "?v=4", a query that has to be replaced by the size before the
  // download.
  write_bytes(p.www() / "repos/owner/repo/commits" / bot_sha,
              R"({"author":{"avatar_url":")" + p.url("avatars.github.localhost", "/face.png?v=4") +
                  R"("}})");

  Driver d;
  const std::string folder = repo.root.string();
  auto image = d.show(folder, sha, "  <Ada@Example.TEST> ");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->bytes(), face_png());
  const std::string ada_url =
      p.url("avatars.github.localhost", "/u/e?email=ada%40example.test&s=128");
  // For GitHub the address follows from the email alone, so there is no resolve step between the
  // remote and the download.
  EXPECT_EQ(d.steps, (std::vector<std::string>{"remote", "download " + ada_url}));

  // The same author on another commit, and the folder spelt with a trailing "/": no request.
  d.steps.clear();
  // This compares pointers: it must be the very image already held, so neither the commit nor the
  // spelling of email and folder may be part of what it is stored under.
  EXPECT_EQ(d.show(folder + "/", std::string(40, 'c'), "ada@example.test"), image);
  EXPECT_TRUE(d.steps.empty());

  // A bot's avatar comes from the commit's page of the site's interface.
  auto bot = d.show(folder, bot_sha, "dependabot[bot]@users.noreply.github.localhost");
  ASSERT_TRUE(bot);
  // The remote is already known, so no lookup comes first. The noreply address gives no picture
  // address, hence the resolve step.
  EXPECT_EQ(d.steps,
            (std::vector<std::string>{
                "resolve", "download " + p.url("avatars.github.localhost", "/face.png?size=128")}));
  EXPECT_EQ(d.cache.in_flight(), 0u);

  const auto log = p.access_log();
  EXPECT_EQ(std::ranges::count_if(log,
                                  [](const std::string &l) {
                                    return l.find("/u/e?email=ada%40example.test") !=
                                           std::string::npos;
                                  }),
            1);
  EXPECT_EQ(std::ranges::count_if(
                log,
                [&](const std::string &l) {
                  return l.starts_with("api.github.localhost /repos/owner/repo/commits/" + bot_sha);
                }),
            1);
}

TEST(AvatarCache, FailuresWaitTheirTurn) {
  LocalHosts hosts;
  git::testing::GitRepo repo;
  repo.run("git remote add origin git@github.localhost:owner/repo.git");
  // The hash is made up and never looked at by the peer, since these authors' addresses come from
  // their emails.
  const std::string folder = repo.root.string(), sha(40, 'a');
  struct Case {
    const char *email;
    gui::Duration retry;
  };
  // 429 waits 900 s and 503 waits 20 s. A missing file, a side of 1025 pixels, an SVG and a file
  // one byte over the limit all count as unusable and wait 300 s.
  const Case cases[] = {
      {"limited@x.test", 900s}, {"busy@x.test", 20s}, {"missing@x.test", 300s},
      {"wide@x.test", 300s},    {"svg@x.test", 300s}, {"huge@x.test", 300s},
  };
  // A new cache for each author, so an earlier failure or remote lookup cannot change the steps.
  for (const auto &c : cases) {
    Driver d;
    EXPECT_EQ(d.show(folder, sha, c.email), nullptr) << c.email;
    ASSERT_EQ(d.steps.size(), 2u) << c.email; // the remote, then the one download
    // Just before its time the image is not asked for again (the remote may be, once a
    // minute); at its time it is.
    auto early = d.cache.commit_author_avatar(d.now + (c.retry - 1s), folder, sha, c.email, true);
    // At 899 s or 299 s the remote is older than a minute and may be looked up again; at 19 s it
    // is not. The lookup is completed here so that it is not still running when the download falls
    // due.
    if (early.job) {
      EXPECT_TRUE(std::holds_alternative<LookupRemoteJob>(early.job->step)) << c.email;
      d.cache.apply_avatar_result(d.now + (c.retry - 1s), run_avatar_job(*early.job));
    }
    auto due = d.cache.commit_author_avatar(d.now + c.retry, folder, sha, c.email, true);
    ASSERT_TRUE(due.job) << c.email;
    EXPECT_TRUE(std::holds_alternative<DownloadJob>(due.job->step)) << c.email;
  }
  // A 1,024-pixel side is still an avatar.
  Driver d;
  // The side equals the limit of 1024, so this one is accepted where 1025 was not.
  EXPECT_TRUE(d.show(folder, sha, "tall@x.test"));
}

// The cache alone, fed results by hand: no network.
struct FedCache {
  // Brings a cache to the point where the remote is known and no job is running. The first request
  // hands out the lookup; its result is then made by hand with the same folder, which is how the
  // cache finds what it belongs to. A GitLab remote is used because its next step is a resolve
  // job, which the tests below hold back or fail as they need.
  AvatarCache cache{avatar_fetcher_with(trusting_client())};
  const std::string folder = "/repo";
  gui::Instant now{};
  FedCache() {
    auto first = cache.commit_author_avatar(now, folder, "abc", "a@x.test", true);
    EXPECT_TRUE(first.job);
    AvatarJobResult r;
    r.step = LookupRemoteJob{folder};
    r.remote = HostingRemote{"gitlab.com", "g", "p", HostingSite::GitLab};
    cache.apply_avatar_result(now, std::move(r));
  }
};

TEST(AvatarCache, AtMostFourJobsAndNoneWhileSwitchedOff) {
  FedCache f;
  auto &cache = f.cache;
  // Avatars switched off, no folder, an empty hash and an email that is blank once cleaned: each
  // is turned away before a slot is taken, as the count of 0 shows.
  EXPECT_FALSE(cache.commit_author_avatar(f.now, f.folder, "abc", "z@x.test", false).job);
  EXPECT_FALSE(cache.commit_author_avatar(f.now, std::nullopt, "abc", "z@x.test", true).job);
  EXPECT_FALSE(cache.commit_author_avatar(f.now, f.folder, "", "z@x.test", true).job);
  EXPECT_FALSE(cache.commit_author_avatar(f.now, f.folder, "abc", " <> ", true).job);
  EXPECT_EQ(cache.in_flight(), 0u);

  std::vector<AvatarJob> jobs;
  // Five different authors ask in the same frame; four get a job and the fifth gets none, so it
  // has to ask again later.
  for (int i = 0; i < 5; ++i) {
    auto got =
        cache.commit_author_avatar(f.now, f.folder, "abc", fmt::format("p{}@x.test", i), true);
    if (got.job)
      jobs.push_back(std::move(*got.job));
  }
  ASSERT_EQ(jobs.size(), 4u);
  EXPECT_EQ(cache.in_flight(), 4u);
  // Asked again while its lookup runs, an author starts nothing new.
  EXPECT_FALSE(cache.commit_author_avatar(f.now, f.folder, "abc", "p0@x.test", true).job);

  // One result frees a slot: the fifth author's lookup goes out on a later frame.
  AvatarJobResult done;
  // The result carries the step it answers, which lets the cache free that slot; a failure frees
  // it just as a success would.
  done.step = jobs.front().step;
  done.failure = AvatarFetchError::Failed;
  cache.apply_avatar_result(f.now, std::move(done));
  auto fifth = cache.commit_author_avatar(f.now, f.folder, "abc", "p4@x.test", true);
  ASSERT_TRUE(fifth.job);
  const auto &resolve = std::get<ResolveUrlJob>(fifth.job->step);
  // A lookup is stored under host and email, not under the commit, so all commits of one author
  // share it.
  EXPECT_EQ(resolve.key, (UrlKey{"gitlab.com", "p4@x.test"}));
}

TEST(AvatarCache, FailedStepsComeBackWhenDue) {
  struct Case {
    AvatarFetchError kind;
    gui::Duration delay;
  };
  const Case cases[] = {{AvatarFetchError::RateLimited, 900s},
                        {AvatarFetchError::Failed, 20s},
                        {AvatarFetchError::Unusable, 300s}};
  for (const auto &c : cases) {
    FedCache f;
    auto &cache = f.cache;
    auto resolve = cache.commit_author_avatar(f.now, f.folder, "abc", "a@x.test", true);
    ASSERT_TRUE(resolve.job);
    AvatarJobResult failed;
    // The failure is fed in without running the job, so the three kinds can be tried without a
    // server.
    failed.step = resolve.job->step;
    failed.failure = c.kind;
    cache.apply_avatar_result(f.now, std::move(failed));
    // Within the remote's minute nothing else is due.
    const gui::Instant before = f.now + std::min<gui::Duration>(c.delay - 1s, 59s);
    // The moment tested is the earlier of one second before the delay and 59 s: 59 s for
    // RateLimited, 19 s for Failed and 59 s for Unusable.
    EXPECT_FALSE(cache.commit_author_avatar(before, f.folder, "abc", "a@x.test", true).job)
        << int(c.kind);
    const gui::Instant due = f.now + c.delay;
    // The same request made exactly at the delay has to start the step again: the limit itself
    // counts as due.
    auto again = cache.commit_author_avatar(due, f.folder, "abc", "a@x.test", true);
    ASSERT_TRUE(again.job) << int(c.kind);
    EXPECT_TRUE(std::holds_alternative<ResolveUrlJob>(again.job->step)) << int(c.kind);
  }
}

// The images drawn inside an element's bounds in the last frame.
std::size_t images_inside(gui::TestWindow w, const std::string &id) {
  auto box = w.find(id);
  // An element that is not drawn counts as holding no image, so the waiting loop below can ask
  // before the row exists.
  if (!box)
    return 0;
  std::size_t n = 0;
  // An image counts if it lies wholly within the box; one that sticks out on any side does not.
  for (const auto *image : w.window().scene().all<gui::ImagePrimitive>())
    if (image->bounds.origin.x >= box->origin.x && image->bounds.origin.y >= box->origin.y &&
        image->bounds.origin.x + image->bounds.size.width <= box->origin.x + box->size.width &&
        image->bounds.origin.y + image->bounds.size.height <= box->origin.y + box->size.height)
      ++n;
  return n;
}

TEST(AvatarWindow, TheHistoryRowDrawsTheServedPictureOnceItArrives) {
  LocalHosts hosts;
  (void)peer();
  testing::GitPanelWindow w;
  // The panel's cache is replaced before the repository is linked and the history opened, so that
  // the row's requests go out through the client that accepts the peer's certificate.
  panel(w.app()).avatars = std::make_shared<AvatarCache>(avatar_fetcher_with(trusting_client()));
  w.link_after("git remote add origin https://github.localhost/owner/repo.git");
  w.window.click("git-tab-history");
  w.refresh();
  ASSERT_TRUE(w.window.shown("git-commit-avatar-0"));
  // The download takes real time, so the loop waits for the picture itself, and the deadline turns
  // a picture that never comes into a failed check instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (images_inside(w.window.window(), "git-commit-avatar-0") == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Settling lets the window take in finished jobs and draw again; without it the scene would
    // stay as it was, however long the loop slept.
    w.window.settle();
  }
  EXPECT_EQ(images_inside(w.window.window(), "git-commit-avatar-0"), 1u);
  // The framed picture is as large as the placeholder was: 16 px.
  auto box = w.window.window().find("git-commit-avatar-0");
  // The box is read again after the picture arrived, so its width shows that the row did not shift
  // when the placeholder was replaced.
  ASSERT_TRUE(box);
  EXPECT_EQ(box->size.width, 16);

  // Switched off, the row goes back to its placeholder and nothing more is fetched.
  panel(w.app()).prefs.show_avatars = false;
  // The log is shared by all tests, so the length from before is compared instead of an absolute
  // number; one more request would add a line.
  const auto before = peer().access_log().size();
  w.window.click("git-tab-history");
  w.window.settle();
  EXPECT_EQ(images_inside(w.window.window(), "git-commit-avatar-0"), 0u);
  EXPECT_EQ(peer().access_log().size(), before);
}

} // namespace
} // namespace selvor::collection_git
