#pragma once

#include <string_view>

namespace selvor::bench {

// The argument that makes this program the real window of one Ctrl+O round instead of the
// benchmarks: `--real-window-open FOLDER DATA_DIR`.
inline constexpr std::string_view real_window_open_flag = "--real-window-open";

// Starts selvor's window on the Qt platform with a fresh data folder, presses Ctrl+O, answers
// the folder dialog with FOLDER, and prints one JSON line: the milliseconds from the key to the
// first frame that shows a folder row, the longest frame and the longest main-thread stall
// until the open has settled, the resident memory before, after and at its peak, and the
// frames and processor time of the five seconds at rest that follow. Returns the exit status.
int run_real_window_open(int argc, char **argv);

} // namespace selvor::bench
