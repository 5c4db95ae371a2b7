#pragma once

#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::send {

// The token step before a send: when the active tab's OAuth 2.0 token must be refreshed or
// fetched first, starts that and sends once it has ended. True when the send waits for it.
bool start_send_token_step(SelvorApp &app, const std::string &tab_id);

} // namespace selvor::send
