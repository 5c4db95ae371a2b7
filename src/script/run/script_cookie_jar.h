#pragma once

#include "domain/cookie/cookie_jar.h"

#include <mutex>

namespace selvor::script {

// The cookie jar of a send or run, shared by its scripts and its exchanges. The lock is held
// only for one read or change, never while script code runs.
class SharedCookieJar {
public:
  SharedCookieJar() = default;
  explicit SharedCookieJar(CookieList cookies) : cookies_(std::move(cookies)) {}

  template <class F> decltype(auto) with(F &&f) {
    std::lock_guard lock(mutex_);
    return f(cookies_);
  }
  CookieList copy() {
    std::lock_guard lock(mutex_);
    return cookies_;
  }

private:
  std::mutex mutex_;
  CookieList cookies_;
};

} // namespace selvor::script
