/*
 * Loads libcurl at run time and manages one curl share handle with the locks it needs. The library
 * is opened and started once, the three share functions are bound from it once, and each CurlShare
 * then makes its own handle and registers its own mutexes. If the library, a function or the
 * handle cannot be had, the object still constructs and handle() gives null.
 */
#include "core/transport/curl_share.h"

#include <curl/curl.h>

#include <array>
#include <cstddef>
#include <mutex>

namespace selvor::transport {
namespace {

constexpr std::string_view curl_library_file = "libcurl.so.4";

std::expected<platform::SharedLibrary, Error> open_and_start_curl() {
  auto library = platform::SharedLibrary::open(curl_library_file, "to send requests");
  if (!library)
    return library;
  decltype(&::curl_global_init) global_init = nullptr;
  if (auto bound = library->bind(global_init, "curl_global_init"); !bound)
    return std::unexpected(std::move(bound.error()));
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
    return std::unexpected(Error("The curl library could not start"));
  return library;
}

// The share handle's calls.
struct ShareCalls {
  decltype(&::curl_share_init) init;
  decltype(&::curl_share_setopt) setopt;
  decltype(&::curl_share_cleanup) cleanup;
};

std::expected<ShareCalls, Error> bind_share_calls() {
  auto library = curl_library();
  if (!library)
    return std::unexpected(std::move(library.error()));
  ShareCalls s{};
  // All three binds run before the loop looks at a result, and the first failure in this order is
  // the one returned.
  for (auto bound : {(*library)->bind(s.init, "curl_share_init"),
                     (*library)->bind(s.setopt, "curl_share_setopt"),
                     (*library)->bind(s.cleanup, "curl_share_cleanup")})
    if (!bound)
      return std::unexpected(std::move(bound.error()));
  return s;
}

const ShareCalls *share_calls() {
  // Initialised once, even with several threads arriving together. A failure is kept as well, so
  // later CurlShare objects do not try again.
  static const std::expected<ShareCalls, Error> calls = bind_share_calls();
  return calls ? &*calls : nullptr;
}

} // namespace

std::expected<const platform::SharedLibrary *, Error> curl_library() {
  static const std::expected<platform::SharedLibrary, Error> library = open_and_start_curl();
  if (!library)
    return std::unexpected(library.error());
  return &*library;
}

// Lives on the heap because curl keeps its address as the callbacks' user data.
struct CurlShare::Shared {
  static constexpr std::size_t lock_count = 8;
  const ShareCalls *calls = nullptr;
  CURLSH *share = nullptr;
  std::array<std::mutex, lock_count> mutexes;

  static void lock(CURL *, curl_lock_data data, curl_lock_access, void *self) {
    static_cast<Shared *>(self)->mutexes[static_cast<std::size_t>(data) % lock_count].lock();
  }
  static void unlock(CURL *, curl_lock_data data, void *self) {
    static_cast<Shared *>(self)->mutexes[static_cast<std::size_t>(data) % lock_count].unlock();
  }
};

CurlShare::CurlShare() : shared_(std::make_unique<Shared>()) {
  const ShareCalls *s = share_calls();
  if (!s)
    return;
  CURLSH *share = s->init();
  if (!share)
    return;
  shared_->calls = s;
  shared_->share = share;
  // The lock callbacks and their data go in before any cache is shared.
  s->setopt(share, CURLSHOPT_LOCKFUNC, &Shared::lock);
  s->setopt(share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
  s->setopt(share, CURLSHOPT_USERDATA, shared_.get());
  s->setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  s->setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  s->setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

CurlShare::~CurlShare() {
  // `calls` is set together with `share`, so one test covers both. The mutexes outlive the
  // cleanup, which may still call the lock functions.
  if (shared_->share)
    shared_->calls->cleanup(shared_->share);
}

void *CurlShare::handle() const { return shared_->share; }

} // namespace selvor::transport
