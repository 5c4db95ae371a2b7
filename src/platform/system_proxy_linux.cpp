#include "platform/system_proxy.h"

#include "platform/shared_library.h"

#include <chrono>
#include <cstdlib>
#include <expected>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace selvor::platform {

namespace {

// libproxy's C interface (proxy.h), opened on the first send that has no proxy of its own: the
// library reads the desktop's settings through its modules and runs their PAC file.
struct ProxyFactory;
struct ProxyLibrary {
  ProxyFactory *(*factory_new)() = nullptr;
  char **(*get_proxies)(ProxyFactory *, const char *) = nullptr;
  ProxyFactory *factory = nullptr;
  // One lookup at a time: the factory keeps its modules' state between calls.
  std::mutex lock;
  // A lookup reads the desktop's settings each time, some tens of microseconds: a run of many
  // sends to one address asks once in a few seconds. Bounded by clearing it when full.
  struct Answer {
    std::string proxy;
    std::chrono::steady_clock::time_point at;
  };
  std::unordered_map<std::string, Answer> recent;
};

constexpr auto answer_kept = std::chrono::seconds(5);
constexpr std::size_t answers_kept = 256;

ProxyLibrary *proxy_library() {
  static ProxyLibrary *loaded = []() -> ProxyLibrary * {
    auto library = SharedLibrary::open("libproxy.so.1", "to read the desktop's proxy settings");
    if (!library)
      return nullptr;
    auto *p = new ProxyLibrary;
    if (library->bind(p->factory_new, "px_proxy_factory_new") &&
        library->bind(p->get_proxies, "px_proxy_factory_get_proxies"))
      p->factory = p->factory_new();
    if (!p->factory) {
      delete p;
      return nullptr;
    }
    return p;
  }();
  return loaded;
}

// The entry in the transfer library's words, empty for "direct://" and for kinds it lacks.
std::string usable(std::string_view entry) {
  for (std::string_view scheme :
       {"http://", "https://", "socks4://", "socks4a://", "socks5://", "socks5h://"})
    if (entry.starts_with(scheme) && entry.size() > scheme.size())
      return std::string(entry);
  if (entry.starts_with("socks://") && entry.size() > 8)
    return "socks5://" + std::string(entry.substr(8));
  return {};
}

} // namespace

std::string system_proxy_for(const std::string &url) {
  ProxyLibrary *p = proxy_library();
  if (!p)
    return {};
  std::lock_guard guard(p->lock);
  const auto now = std::chrono::steady_clock::now();
  if (auto known = p->recent.find(url);
      known != p->recent.end() && now - known->second.at < answer_kept)
    return known->second.proxy;
  char **proxies = p->get_proxies(p->factory, url.c_str());
  if (!proxies)
    return {};
  // In order of preference: the first the transfer library can use, unless "direct://" comes
  // before it.
  std::string found;
  bool chosen = false;
  for (char **at = proxies; *at; ++at) {
    const std::string_view entry(*at);
    if (!chosen) {
      found = entry == "direct://" ? std::string() : usable(entry);
      chosen = entry == "direct://" || !found.empty();
    }
    std::free(*at);
  }
  std::free(proxies);
  if (p->recent.size() >= answers_kept)
    p->recent.clear();
  p->recent.insert_or_assign(url, ProxyLibrary::Answer{found, now});
  return found;
}

} // namespace selvor::platform
