#include "scrivel/packages/callback_packages.h"

namespace scrivel {

void register_callback_packages(ScriptModule &m) {
  register_blob_resize(m);
  register_fn_metadata(m);
}

} // namespace scrivel
