#pragma once

#include "domain/records/auth.h"
#include "features/request/send/send_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::panels {

enum class TokenButton : std::uint8_t { cancel, fetch, get, refresh, clear, reveal };
enum class TokenTone : std::uint8_t { accent, placeholder, muted };

// What the Token row of the OAuth 2.0 fields shows: its buttons in order, with labels, and
// the status line.
struct OAuth2TokenSection {
  struct Button {
    TokenButton button;
    std::string_view label; // empty for the reveal toggle
  };
  std::vector<Button> buttons;
  std::string status;
  TokenTone tone = TokenTone::placeholder;
};

// `phase` is the run in flight when it belongs to the shown tab; `now` is seconds since 1970.
OAuth2TokenSection oauth2_token_section(const OAuth2State &state,
                                        std::optional<send::OAuth2RunPhase> phase, bool revealed,
                                        std::int64_t now);

// The phase of the window's OAuth run when it was started from the active tab.
std::optional<send::OAuth2RunPhase> active_tab_oauth2_phase(const SelvorApp &app);

} // namespace selvor::panels
