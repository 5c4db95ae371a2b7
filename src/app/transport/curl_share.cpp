/*
 * Wraps one curl share handle and the mutexes that curl locks through callbacks while several
 * transfers use the shared data.
 */
#include "app/transport/curl_share.h"

#include <curl/curl.h>

#include <array>
#include <cstddef>
#include <mutex>

namespace selvor::transport {

void curl_global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Lives on the heap, so the address given to curl as user data stays the same for the share's
// lifetime.
struct CurlShare::Shared {
  static constexpr std::size_t lock_count = 8;
  CURLSH *share = nullptr;
  std::array<std::mutex, lock_count> mutexes;

  static void lock(CURL *, curl_lock_data data, curl_lock_access, void *self) {
    // Each kind of shared data maps to one mutex, and unlock must use the same mapping or it would
    // release a different one.
    static_cast<Shared *>(self)->mutexes[static_cast<std::size_t>(data) % lock_count].lock();
  }
  static void unlock(CURL *, curl_lock_data data, void *self) {
    static_cast<Shared *>(self)->mutexes[static_cast<std::size_t>(data) % lock_count].unlock();
  }
};

CurlShare::CurlShare() : shared_(std::make_unique<Shared>()) {
  CURLSH *share = curl_share_init();
  shared_->share = share;
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Shared::lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
  curl_share_setopt(share, CURLSHOPT_USERDATA, shared_.get());
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

// Cleanup runs before `shared_` is destroyed, so the mutexes still exist if curl calls back.
// Transfers must have let go of the share by then.
CurlShare::~CurlShare() { curl_share_cleanup(shared_->share); }

void *CurlShare::handle() const { return shared_->share; }

} // namespace selvor::transport
