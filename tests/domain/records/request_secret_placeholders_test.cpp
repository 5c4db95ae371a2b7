// A secret field that only names a variable holds no secret: it stays in the shared file, where
// every teammate needs it; a literal value still goes to the machine-local overlay.
#include "domain/records/request_secrets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace selvor {
namespace {

struct Case {
  const char *name;
  std::function<std::string &(RequestState &)> field;
  const char *path;
  const char *value;
  bool shared;
  // What the shared copy keeps of a value taken aside.
  const char *kept = "";
};

std::string &cookie(RequestState &r) { return r.headers[1].value; }
std::string &bearer(RequestState &r) { return r.auth.token; }
std::string &password(RequestState &r) { return r.auth.password; }
std::string &proxy(RequestState &r) { return r.settings.proxy_url; }

TEST(RequestSecretPlaceholders, AFieldNamingAVariableStaysShared) {
  const Case cases[] = {
      {"cookie with a placeholder", cookie, "headers[1].value", "token={{token}};", true},
      {"cookie placeholder with spaces", cookie, "headers[1].value", "{{ token }}", true},
      {"literal cookie", cookie, "headers[1].value", "token=abc123", false},
      {"empty braces name nothing", cookie, "headers[1].value", "token={{}}", false},
      {"unclosed braces", cookie, "headers[1].value", "token={{token", false},
      {"bearer placeholder", bearer, "auth.token", "{{accessToken}}", true},
      {"literal bearer", bearer, "auth.token", "eyJhbGciOi", false},
      {"password placeholder", password, "auth.password", "{{password}}", true},
      {"proxy placeholder", proxy, "settings.proxy_url", "http://{{proxyUser}}@proxy:3128", true},
      {"literal proxy", proxy, "settings.proxy_url", "http://me:pw@proxy:3128", false,
       "http://proxy:3128/"},
  };
  for (const Case &c : cases) {
    RequestState request;
    request.headers = {{"Accept", "*/*", "", true}, {"Cookie", "", "", true}};
    request.auth.kind = AuthKind::bearer;
    c.field(request) = c.value;
    const auto split = split_request_secrets(request);
    RequestState copy = split.request;
    if (c.shared) {
      EXPECT_EQ(c.field(copy), c.value) << c.name;
      EXPECT_FALSE(split.secrets.contains(c.path)) << c.name;
    } else {
      EXPECT_EQ(c.field(copy), c.kept) << c.name;
      EXPECT_EQ(split.secrets.at(c.path), c.value) << c.name;
    }
    auto back = apply_request_secrets(split.request, split.secrets, split.paths);
    ASSERT_TRUE(back) << c.name;
    EXPECT_EQ(c.field(*back), c.value) << c.name;
  }
}

// A proxy URL is the machine's secret only when it carries a user name or password: the whole
// text goes aside and the shared copy keeps the URL without them. Any other proxy text stays in
// the shared file as written, so a save of another edit leaves the file's settings alone.
TEST(RequestSecretPlaceholders, OnlyAProxyWithCredentialsIsTakenAside) {
  struct ProxyCase {
    const char *written;
    const char *shared;
  };
  const ProxyCase cases[] = {
      {"http://127.0.0.1:8888", "http://127.0.0.1:8888"},
      {"http://proxy.local:3128/", "http://proxy.local:3128/"},
      {"  http://proxy:3128  ", "  http://proxy:3128  "},
      {"not a url", "not a url"},
      {"http://me:pw@proxy:3128", "http://proxy:3128/"},
      {"http://me@proxy:3128/", "http://proxy:3128/"},
      {"socks5://:pw@127.0.0.1:1080", "socks5://127.0.0.1:1080"},
  };
  for (const ProxyCase &c : cases) {
    RequestState request;
    request.settings.proxy_url = c.written;
    const auto split = split_request_secrets(request);
    EXPECT_EQ(split.request.settings.proxy_url, c.shared) << c.written;
    if (std::string_view(c.written) == c.shared) {
      EXPECT_TRUE(split.secrets.empty()) << c.written;
    } else {
      EXPECT_EQ(split.secrets, (FieldTextMap{{"settings.proxy_url", c.written}})) << c.written;
    }
    auto back = apply_request_secrets(split.request, split.secrets, split.paths);
    ASSERT_TRUE(back) << c.written;
    EXPECT_EQ(back->settings.proxy_url, c.written);
  }
}

TEST(RequestSecretPlaceholders, AnOlderOverlayValueGivesWayToAPlaceholderInTheFile) {
  RequestState in_file;
  in_file.headers = {{"Cookie", "token={{token}}; lang=en", "", true}};
  // Kept aside by an older save, before the file named a variable there.
  const FieldTextMap older{{"headers[0].value", "token={{token}};"}};
  auto back = apply_request_secrets(in_file, older, {});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->headers[0].value, "token={{token}}; lang=en");

  // A file an older save emptied gets its text back, and the next split keeps it shared.
  in_file.headers[0].value.clear();
  back = apply_request_secrets(in_file, older, {});
  ASSERT_TRUE(back);
  EXPECT_EQ(back->headers[0].value, "token={{token}};");
  EXPECT_TRUE(split_request_secrets(*back).secrets.empty());
}

TEST(RequestSecretPlaceholders, AVariableMarkedSecretStaysSecret) {
  RequestState request;
  EnvVar row;
  row.key = "token";
  row.value = "{{other}}";
  row.secret = true;
  request.vars.pre_request.push_back(row);
  const auto split = split_request_secrets(request);
  EXPECT_EQ(split.secrets.at("vars.pre_request[0].value"), "{{other}}");
  EXPECT_EQ(split.request.vars.pre_request[0].value, "");
}

} // namespace
} // namespace selvor
