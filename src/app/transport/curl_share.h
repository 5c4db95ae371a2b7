#pragma once

#include <memory>

namespace selvor::transport {

// Starts the curl library once per process, from whichever thread comes first.
void curl_global_init_once();

// A share handle whose connection cache, DNS cache and TLS sessions serve every handle
// sent through one client, from any thread.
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
