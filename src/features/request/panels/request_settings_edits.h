#pragma once

#include "domain/records/request.h"
#include "gui/exec/clock.h"
#include "input/field_id.h"

#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::panels {

// The active request, opening a new tab first when none is open; none when the active id
// names no open tab (nothing is edited then).
RequestState *editable_request(SelvorApp &app);

// Typed text of the Max redirects, Timeout and Proxy fields. A number that is not plain
// decimal digits, or is out of range, leaves the request as it was. True when it changed.
bool apply_settings_field_text(SelvorApp &app, FieldKind field, std::string_view text);

// A switch's animation key: per tab, so another tab's switch shows its own setting.
std::string switch_animation_key(const SelvorApp &app, std::string_view id);

// The switches of the Settings panel; each sets its status and saves.
void toggle_follow_redirects(SelvorApp &app);
void toggle_verify_ssl(SelvorApp &app);
void toggle_encode_url(SelvorApp &app);
void toggle_cookies_enabled(SelvorApp &app);
// The request's settings back to their defaults; the switches that change slide there.
void reset_request_settings(SelvorApp &app, gui::Instant now);
void clear_all_cookies(SelvorApp &app);

} // namespace selvor::panels
