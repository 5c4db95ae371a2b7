#pragma once

namespace scrivel {

class ScriptModule;

// The ranges of the sized integer types: exclusive and inclusive ranges with range(a, b), and
// step ranges with range(a, b, step) and range(a..b, step). "small" is i8 to u32, "large"
// u64, i128 and u128, in the order the iterator package registers them.
void register_sized_ranges_small(ScriptModule &m);
void register_sized_ranges_large(ScriptModule &m);
void register_sized_steps_small(ScriptModule &m);
void register_sized_steps_large(ScriptModule &m);

} // namespace scrivel
