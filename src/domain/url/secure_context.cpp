/*
 * Passes https and wss on scheme alone; other schemes need an exact match of host text.
 */
#include "domain/url/secure_context.h"

namespace selvor {

bool is_trustworthy_url(const url::Url &url) {
  if (url.scheme == "https" || url.scheme == "wss")
    return true;
  const std::string host = url.host_text();
  return host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]";
}

} // namespace selvor
