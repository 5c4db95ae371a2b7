#pragma once

#include "domain/cookie/cookie_jar.h"
#include "domain/response/response_record.h"
#include "features/request/send/apply_response.h"
#include "features/request/send/run_context.h"
#include "gui/core/entity.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gui {
class App;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// Gives the send road the root object's handle and the application it runs in, and raises
// every cancel flag when the application quits so that no transfer outlives it.
void attach_send_road(gui::App &cx, const gui::Entity<SelvorApp> &entity,
                      const std::filesystem::path &data_folder = {});

// Writes the jar to its file; a failure is shown in the status.
void save_send_cookie_jar(SelvorApp &app);

// Sends the active tab's request: checks the URL, takes the OAuth 2.0 token step unless told
// not to, marks the tab as sending and starts the plain or the streamed transfer. Returns at
// once; the response arrives through the completion.
// `token_failure` is why the token step that ran first failed; the response carries it.
void send_request(SelvorApp &app, bool skip_token_step = false,
                  std::optional<std::string> token_failure = std::nullopt);

// A finished exchange, made ready for its tab on the transfer thread.
struct ReadyExchange {
  ReadyResponse response;
  std::optional<std::vector<std::string>> cookie_lines;
};

// The common ending of a send: only the send still current for its tab is applied, its
// cookies first, then its record.
void finish_send(SelvorApp &app, const std::string &tab_id, std::uint64_t token,
                 const std::string &cookie_url, const CookieList &sent, ReadyResponse response,
                 const std::optional<std::vector<std::string>> &cookie_lines, gui::App &cx);

// True when the tab had a send in flight, which is now stopped and forgotten.
bool cancel_request_for_tab(SelvorApp &app, const std::string &tab_id);
// "Cancelled request" when the active tab was sending.
void cancel_active_request(SelvorApp &app);

bool is_tab_sending(const SelvorApp &app, const std::string &tab_id);

} // namespace selvor::send
