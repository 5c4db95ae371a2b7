// The desktop's proxy settings through the system's proxy library, with GNOME's settings kept in
// a key file of a test folder. The library reads them once a process, so each setting is looked
// up in a process of its own.
#include "platform/system_proxy.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Lookup {
  const char *url, *proxy;
};

// In the child: the settings written, every URL looked up; the exit status says whether each
// gave its proxy, and the lines on stderr which did not.
bool looks_up(const std::string &settings, const std::vector<Lookup> &lookups) {
  support::TempDir home;
  std::string text = settings;
  const std::string folder_mark = "{folder}";
  for (auto at = text.find(folder_mark); at != std::string::npos; at = text.find(folder_mark))
    text.replace(at, folder_mark.size(), home.path().string());
  support::write_text_file(home.path() / "glib-2.0/settings/keyfile", text);
  support::write_text_file(home.path() / "proxy.pac", R"(function FindProxyForURL(url, host) {
  if (shExpMatch(host, "*.inside.test")) return "DIRECT";
  if (url.substring(0, 6) == "https:") return "SOCKS5 10.9.8.7:1080";
  return "PROXY 127.0.0.1:3129; DIRECT";
}
)");
  for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY", "no_proxy", "NO_PROXY"})
    unsetenv(name);
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  setenv("GSETTINGS_BACKEND", "keyfile", 1);
  setenv("DESKTOP_SESSION", "gnome", 1);
  bool all = true;
  for (const auto &l : lookups) {
    const std::string got = selvor::platform::system_proxy_for(l.url);
    if (got != l.proxy) {
      std::cerr << l.url << " gave \"" << got << "\", not \"" << l.proxy << "\"\n";
      all = false;
    }
  }
  return all;
}

TEST(SystemProxy, TheDesktopsSettingsAndTheirPacFileNameTheProxyForEachUrl) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    std::string settings;
    std::vector<Lookup> lookups;
  } cases[] = {
      {R"([system/proxy]
mode='manual'
ignore-hosts=['localhost', '*.inside.test']

[system/proxy/http]
host='127.0.0.1'
port=3128

[system/proxy/socks]
host='10.1.2.3'
port=1080
)",
       {{"http://api.example.test/v1", "http://127.0.0.1:3128"},
        // No https proxy set: the SOCKS one serves the other schemes.
        {"https://api.example.test/v1", "socks5://10.1.2.3:1080"},
        {"http://localhost:8080/", ""},
        {"http://shop.inside.test/", ""}}},
      {"[system/proxy]\nmode='auto'\nautoconfig-url='file://{folder}/proxy.pac'\n",
       {{"http://api.example.test/v1", "http://127.0.0.1:3129"},
        {"https://api.example.test/v1", "socks5://10.9.8.7:1080"},
        {"http://shop.inside.test/", ""}}},
      {"[system/proxy]\nmode='none'\n\n[system/proxy/http]\nhost='127.0.0.1'\nport=3128\n",
       {{"http://api.example.test/v1", ""}}},
  };
  for (const auto &c : cases)
    EXPECT_EXIT(std::exit(looks_up(c.settings, c.lookups) ? 0 : 1), ::testing::ExitedWithCode(0),
                "")
        << c.settings;
}

} // namespace
