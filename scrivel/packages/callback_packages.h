#pragma once

namespace scrivel {

class ScriptModule;

// Blob pad and split, the array functions that take callbacks, and the function metadata
// maps.
void register_callback_packages(ScriptModule &m);

void register_blob_resize(ScriptModule &m);
void register_array_named_callbacks(ScriptModule &m);
void register_fn_metadata(ScriptModule &m);

} // namespace scrivel
