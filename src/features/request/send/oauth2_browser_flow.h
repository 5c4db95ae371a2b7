#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// The Get token button for the code and implicit grants: listens on the callback URL's
// loopback port, opens the authorization URL in the browser, catches the redirect and ends the
// run with the token.
void start_oauth2_browser_flow(SelvorApp &app);

// The answers the listener gives the browser.
std::string callback_response(std::string_view status, std::string_view body);
std::string_view not_found_page();
std::string_view signed_in_page();
// The answer to a callback that is not this run's (`why` says how), which the run ignores.
std::string ignored_callback_page(std::string_view why);
std::string_view fragment_bridge_page();

// The target of a request line "GET <target> ...", or none for anything else.
std::optional<std::string> request_target_of(std::string_view bytes);

} // namespace selvor::send
