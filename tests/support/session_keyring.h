#pragma once

#include <string>

namespace support {

// A session bus of the test process's own with an unlocked keyring on it: dbus-daemon and
// gnome-keyring-daemon, started on the first call with HOME and the XDG folders in a fresh
// folder, and ended when the process ends. The keyring library keeps the first bus it reaches
// for the whole process, so there is one per process; tests keep apart by their data folders.
// Sets this process's DBUS_SESSION_BUS_ADDRESS; the bus's address. A keyring that cannot be
// started fails the test and throws.
const std::string &start_session_keyring();

// A line for run_command that runs this test program again on one test, with `environment`
// ("NAME=value ...", shell words) set: for a case that needs a process whose session bus is
// another than this one's.
std::string rerun_this_test_command(const std::string &environment);

} // namespace support
