#pragma once

namespace scrivel {

class ScriptModule;

// Blob pad and split and the function metadata maps.
void register_callback_packages(ScriptModule &m);

void register_blob_resize(ScriptModule &m);

} // namespace scrivel
