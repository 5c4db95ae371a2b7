#pragma once

#include "domain/url/url.h"

namespace selvor {

// https and wss URLs, and URLs on localhost or a loopback address, are secure contexts.
bool is_secure_context_url(const url::Url &url);

} // namespace selvor
