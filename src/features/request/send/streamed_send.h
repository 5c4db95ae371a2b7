#pragma once

#include "domain/cookie/cookie_jar.h"
#include "domain/records/request.h"
#include "features/request/send/run_context.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// What the send action hands to a streamed transfer and its completion.
struct StreamedSend {
  std::string tab_id;
  std::uint64_t token = 0;
  std::string cookie_url;
  CookieList sent;
  // The tab's request, templates not yet expanded.
  RequestState request;
  std::optional<std::vector<std::string>> cookie_lines;
  RunContext context;
};

// Sends on a thread of its own and shows the response in the tab as it arrives: the head at
// once, the body every 40 ms. The after-response scripts run off the main thread, on a copy of
// the tab's request as it stands when the body has ended.
void start_streamed_send(SelvorApp &app, StreamedSend send);

// How many bytes of `bytes` end on a whole UTF-8 character: a last character still missing
// bytes waits for the next piece.
std::size_t complete_utf8_prefix(std::string_view bytes);

} // namespace selvor::send
