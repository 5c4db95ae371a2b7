#pragma once

#include "domain/url/url.h"

namespace selvor {

// https and wss URLs, and URLs on localhost or a loopback address: secure cookies may go
// there and come from there.
bool is_trustworthy_url(const url::Url &url);

} // namespace selvor
