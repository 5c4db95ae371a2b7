#pragma once

#include "domain/crash/crash_record.h"

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

namespace selvor::crash {

// SELVOR_GENERATE_MINIDUMPS "1" or "true" turns capture on; otherwise it is on when the build
// names a crash report endpoint. No value of the variable turns it off.
bool should_capture_crashes();
// The rule itself: the variable's value (null when unset) and the build's endpoint.
bool capture_wanted(const char *switch_value, std::string_view endpoint);
// Whether SELVOR_CRASH_TEST's value (null when unset) asks for a self-test: set and UTF-8.
bool self_test_asked(const char *value);

// This process's record: a random version 4 id and the build's identity.
SessionInfo new_session_info();

// Starts the crash-dump server (`program` with "--crash-handler") and, once it answers,
// catches fatal signals and panics; then runs the SELVOR_CRASH_TEST self-test.
void arm_crash_capture(const std::filesystem::path &program);
void arm_crash_capture();
// The dump server answered and the handlers are in place.
bool crash_capture_armed();

// The dump server's whole life: keeps the client's records, writes the dump and the record
// into the crash folder when asked, ends when the client goes.
void run_crash_sidecar(const std::filesystem::path &socket);

// A broken invariant: with capture armed the dump server writes a dump and a record naming
// `message` and where it was raised; the process then ends by SIGABRT.
[[noreturn]] void panic(std::string message,
                        std::source_location where = std::source_location::current());

// The quoted text of a text-slicing message goes.
std::string sanitize_panic_message(std::string_view text);

// "<path from the checkout>:<line>".
std::string panic_location_text(const std::source_location &where);

} // namespace selvor::crash
