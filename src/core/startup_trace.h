#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace selvor {

// The process's start instant, the zero point of every trace line. The first call wins.
void record_startup_instant(
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now());
std::chrono::steady_clock::time_point startup_instant();

// "[startup] " + label padded to 24 + " " + milliseconds right-aligned in 7 with one decimal
// + " ms".
std::string startup_trace_line(std::string_view label, double milliseconds);

// Writes one trace line when SELVOR_STARTUP_TRACE is set: to stderr for an empty value or
// "1", else appended to the file it names (dropped when that cannot be written).
void startup_trace_mark(std::string_view label);

// "  [new] " + label padded to 20 + " " + mebibytes right-aligned in 6 with one decimal + " MB".
std::string memory_probe_line(std::string_view label, double mebibytes);

// Writes one memory probe line to stderr when IDLE_PROBE is set.
void memory_probe(std::string_view label);

} // namespace selvor
