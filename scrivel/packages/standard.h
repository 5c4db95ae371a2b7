#pragma once

namespace scrivel {

class ScriptModule;

// Fills the shared standard module with the built-in packages.
void build_standard_package(ScriptModule &m);

// The few package functions a first script needs: text of values, print and debug, len,
// push, blob and to_json.
void register_core_text(ScriptModule &m);
void register_core_collections(ScriptModule &m);

} // namespace scrivel
