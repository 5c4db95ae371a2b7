/*
 * Sets up the callback packages by registering the blob resize functions.
 */
#include "scrivel/packages/callback_packages.h"

namespace scrivel {

void register_callback_packages(ScriptModule &m) { register_blob_resize(m); }

} // namespace scrivel
