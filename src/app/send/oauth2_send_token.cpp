/*
 * Answers false for every call, so no token step starts.
 */
#include "app/send/oauth2_send_token.h"

namespace selvor::send {

bool start_send_token_step(SelvorApp &, const std::string &) { return false; }

} // namespace selvor::send
