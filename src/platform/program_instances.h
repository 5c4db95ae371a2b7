#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace selvor::platform {

// This user's processes, other than this one, whose program file is `executable`.
std::vector<int> processes_running(const std::filesystem::path &executable);

// Asks a process to end (SIGTERM, never more).
void ask_process_to_end(int pid);

bool process_alive(int pid);

// Starts `program` with `args`, inheriting the environment, the working folder and the
// standard streams, and does not wait for it; the system's message on failure.
std::error_code start_detached(const std::filesystem::path &program,
                               const std::vector<std::string> &args);

// rename(2), then both folders flushed to the device so the move survives a power cut.
std::error_code rename_durably(const std::filesystem::path &from, const std::filesystem::path &to);

} // namespace selvor::platform
