#pragma once

#include "shell/shell_state.h"

#include <string>

namespace selvor::shell {

// The delete (or unlink) confirmation card's Cancel: the request and its armed Enter go.
void cancel_collection_confirmation(ShellState &s, bool unlink);
// Its confirm button: the sidebar deletes the collection, or copies a linked one into the
// workspace and stops watching its folder.
void confirm_collection_confirmation(ShellState &s, bool unlink, const std::string &collection_id);

} // namespace selvor::shell
