/*
 * Runs tables of paths and URLs through the path-name helpers, the verbatim-prefix stripper and
 * the check for trustworthy URLs. Each row names its input in the failure message, so one bad row
 * doesn't hide the others.
 */
#include "domain/text/path_names.h"
#include "domain/url/secure_context.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace selvor {
namespace {

TEST(PathNames, FileAndDisplayNames) {
  struct Case {
    const char *path;
    std::optional<std::string> file;
    std::string display;
  };
  // A path ending in ".." has no file name, yet its display name still finds "shop". Where no
  // component is a real name, as in "/" or "..", the path text itself is displayed.
  const Case cases[] = {
      {"/home/u/Shop API", "Shop API", "Shop API"},
      {"/home/u/shop/", "shop", "shop"},
      {"shop/./", "shop", "shop"},
      {"./shop", "shop", "shop"},
      {"/home/u/shop/..", std::nullopt, "shop"},
      {"..", std::nullopt, ".."},
      {"/", std::nullopt, "/"},
      {".", std::nullopt, "."},
      {"", std::nullopt, ""},
      {"/srv/Ünïcode", "Ünïcode", "Ünïcode"},
      // A folder name that is no UTF-8 reads with U+FFFD where the bad byte was.
      {"/srv/a\377b", "a\377b", "a\357\277\275b"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(path_file_name(c.path), c.file) << c.path;
    EXPECT_EQ(path_display_name(c.path), c.display) << c.path;
  }
}

TEST(PathNames, VerbatimDrivePathsLoseTheirPrefix) {
  const std::string long_name(256, 'a');
  struct Case {
    std::string path, stripped;
  };
  // The prefix goes only where the plain path would mean the same. "C:\" plus 256 letters is 259
  // characters and keeps it, while 258 loses it; ".." keeps it because Windows doesn't resolve
  // dots in verbatim paths.
  const Case cases[] = {
      {R"(\\?\C:\Users\me\api)", R"(C:\Users\me\api)"},
      {R"(\\?\d:\)", R"(d:\)"},
      {R"(\\?\UNC\server\share\api)", R"(\\?\UNC\server\share\api)"},
      {R"(\\?\C:\Users\..\api)", R"(\\?\C:\Users\..\api)"},
      {R"(\\?\C:\)" + long_name, R"(\\?\C:\)" + long_name},
      {R"(\\?\C:\)" + long_name.substr(1), R"(C:\)" + long_name.substr(1)},
      {"/home/me/api", "/home/me/api"},
      {R"(\\?\1:\x)", R"(\\?\1:\x)"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(strip_verbatim_prefix(c.path).string(), c.stripped) << c.path;
}

TEST(TrustworthyUrl, SecureSchemesAndLoopbackHosts) {
  struct Case {
    const char *url;
    bool trustworthy;
  };
  const Case cases[] = {
      {"https://api.test/", true},       {"wss://api.test/socket", true},
      {"http://localhost/", true},       {"http://localhost:8080/x", true},
      {"http://127.0.0.1:3000/", true},  {"http://[::1]:9000/", true},
      {"http://api.test/", false},       {"ws://api.test/", false},
      {"http://localhost.test/", false}, {"http://127.0.0.2/", false},
  };
  for (const Case &c : cases) {
    auto url = url::parse_url(c.url);
    // Stops the test before an unparsed URL is dereferenced.
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(is_trustworthy_url(*url), c.trustworthy) << c.url;
  }
}

} // namespace
} // namespace selvor
