#pragma once

namespace selvor::platform {

// Puts the calling thread below the program's other threads for the processor: it still runs
// whenever a core is free, but gives way to them when the cores are busy. It cannot be raised
// back.
void lower_current_thread_priority();

// The calling thread's nice value (higher is lower priority); 0 when the system will not say.
int current_thread_nice();

} // namespace selvor::platform
