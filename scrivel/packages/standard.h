#pragma once

namespace scrivel {

class ScriptModule;

// Fills the shared standard module with the built-in packages.
void build_standard_package(ScriptModule &m);

// One routine per package, run in this order by build_standard_package.
void register_lang_core(ScriptModule &m);
void register_arithmetic(ScriptModule &m);
void register_string_basic(ScriptModule &m);
void register_iter_basic(ScriptModule &m);
void register_fn_basic(ScriptModule &m);
void register_bit_field(ScriptModule &m);
void register_logic(ScriptModule &m);
void register_math_basic(ScriptModule &m);
void register_array_basic(ScriptModule &m);
void register_blob_basic(ScriptModule &m);
void register_map_basic(ScriptModule &m);
void register_time_basic(ScriptModule &m);
void register_string_more(ScriptModule &m);

} // namespace scrivel
