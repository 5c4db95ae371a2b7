#pragma once

#include "base/error.h"
#include "platform/shared_library.h"

#include <expected>
#include <memory>

namespace selvor::transport {

// The curl library, opened and started once per process on the first call, from whichever
// thread comes first: a start that sends nothing does not load it and the two dozen libraries
// it brings. The message when it cannot be loaded.
std::expected<const platform::SharedLibrary *, Error> curl_library();

// A share handle whose connection cache, DNS cache and TLS sessions serve every handle
// sent through one client, from any thread. Without the curl library it shares nothing.
class CurlShare {
public:
  CurlShare();
  ~CurlShare();
  CurlShare(const CurlShare &) = delete;
  CurlShare &operator=(const CurlShare &) = delete;
  // The share handle, as CURLOPT_SHARE takes it.
  void *handle() const;

private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

} // namespace selvor::transport
