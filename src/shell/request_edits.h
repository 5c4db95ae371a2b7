#pragma once

#include "shell/shell_state.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace selvor::shell {

// Only "GET", "PUT", "POST", "PATCH" and "DELETE" are taken; any other text changes nothing.
void set_request_method(ShellState &s, std::string_view method);
// Scheme numbers follow the auth kinds: 0 none, 1 basic, ... 10 akamai_edgegrid.
void set_auth_scheme(ShellState &s, std::uint8_t scheme);
void toggle_secret_reveal(ShellState &s, FieldId field);
bool is_active_tab_sending(const ShellState &s);
std::optional<gui::Instant> active_send_started_at(const ShellState &s);
// Prepares the display of the active tab's last response once.
void ensure_active_response_loaded(ShellState &s);

} // namespace selvor::shell
