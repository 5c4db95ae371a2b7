/*
 * Writes startup timings and memory readings, each switched on by its own environment variable and
 * costing little more than that lookup when off. Marks measure from one process-wide instant that
 * is set once, and both kinds of line go out under one mutex. The functions that format a line are
 * apart from those that write it.
 */
#include "core/startup_trace.h"

#include "platform/environment.h"
#include "platform/process_memory.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>

namespace selvor {
namespace {

using Clock = std::chrono::steady_clock;

// Kept as a plain tick count so that it fits an atomic; a function-local static is ready even for
// a call made during static initialisation.
std::atomic<Clock::rep> &instant_ticks() {
  static std::atomic<Clock::rep> ticks{0};
  return ticks;
}
std::atomic<bool> &instant_set() {
  static std::atomic<bool> set{false};
  return set;
}

// Trace lines come from several threads; each line is written whole.
std::mutex &trace_mutex() {
  static std::mutex m;
  return m;
}

} // namespace

void record_startup_instant(Clock::time_point at) {
  bool expected = false;
  // The exchange succeeds for one caller only; later calls leave the instant as it is.
  if (instant_set().compare_exchange_strong(expected, true))
    instant_ticks().store(at.time_since_epoch().count());
}

Clock::time_point startup_instant() {
  // Makes now the zero point if nothing was recorded before, so the elapsed time never counts from
  // tick 0.
  record_startup_instant();
  return Clock::time_point(Clock::duration(instant_ticks().load()));
}

// The widths are minimums: 12.34 prints as "   12.3 ms", and a label over 24 characters is not cut
// but shifts the number right.
std::string startup_trace_line(std::string_view label, double milliseconds) {
  return fmt::format("[startup] {:<24} {:>7.1f} ms", label, milliseconds);
}

void startup_trace_mark(std::string_view label) {
  if (!platform::environment_is_set("SELVOR_STARTUP_TRACE"))
    return;
  const std::string target = platform::environment_value("SELVOR_STARTUP_TRACE").value_or("");
  auto elapsed = Clock::now() - startup_instant();
  // The two operands above may be evaluated in either order, so a mark that also sets the instant
  // can come out just below zero; it prints as 0.0.
  double ms =
      elapsed.count() < 0 ? 0.0 : std::chrono::duration<double, std::milli>(elapsed).count();
  std::string line = startup_trace_line(label, ms) + "\n";
  std::string_view value(target);
  std::lock_guard lock(trace_mutex());
  if (value.empty() || value == "1") {
    std::fwrite(line.data(), 1, line.size(), stderr);
    return;
  }
  // Opened for appending at each mark, so earlier lines stay.
  std::ofstream out(std::string(value), std::ios::app | std::ios::binary);
  if (out)
    out << line;
}

std::string memory_probe_line(std::string_view label, double mebibytes) {
  return fmt::format("  [new] {:<20} {:>6.1f} MB", label, mebibytes);
}

void memory_probe(std::string_view label) {
  if (!platform::environment_is_set("IDLE_PROBE"))
    return;
  // Bytes to mebibytes: 52428800 / 1048576 prints as 50.0.
  std::string line =
      memory_probe_line(label, static_cast<double>(platform::resident_set_bytes()) / 1048576.0) +
      "\n";
  std::lock_guard lock(trace_mutex());
  std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace selvor
