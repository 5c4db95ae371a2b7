#pragma once

#include "base/error.h"
#include "domain/records/auth.h"
#include "features/request/send/send_state.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

struct OAuth2Outcome {
  std::string tab_id;
  std::expected<OAuth2Token, Error> result;
};

// The active tab's authentication with its templates expanded.
AuthState expanded_active_request(SelvorApp &app);

// A token for a send: refreshed, or fetched with a grant that needs no browser. Blocks.
std::expected<OAuth2Token, Error> oauth2_token_for_send(const AuthState &auth, bool refresh);

// The Auth panel's token buttons.
void fetch_oauth2_token(SelvorApp &app);
void refresh_oauth2_token(SelvorApp &app);
void cancel_oauth2_run(SelvorApp &app);
void clear_oauth2_token(SelvorApp &app);
void add_oauth2_param(SelvorApp &app);
void remove_oauth2_param(SelvorApp &app, std::size_t index);

// The common ending of every run; an outcome of a run that is no longer current is dropped.
void store_oauth2_token(SelvorApp &app, std::uint64_t run_id, OAuth2Outcome outcome);
void fail_oauth2_run(SelvorApp &app, const std::string &failure);
// Starts a browser run for the active tab, replacing any run; returns its id.
std::uint64_t begin_oauth2_run(SelvorApp &app, std::shared_ptr<std::atomic<bool>> cancel);

// Whole seconds since 1970 by the wall clock.
std::int64_t unix_seconds_now();

} // namespace selvor::send
