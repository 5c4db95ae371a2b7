#pragma once

#include "app/dispatch/key_outcome.h"

namespace selvor {

// The root element's key-down listener, for a key press no binding consumed: shortcut
// recording, the git views, the application shortcuts it resolves itself, the fixed Ctrl
// shortcuts, then the focused field. Never stops propagation.
KeyOutcome handle_root_key_down(const RootKey &key);

} // namespace selvor
