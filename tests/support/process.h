#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

// A child process in its own process group, ended (with everything it started) when the
// object goes away.
class ChildProcess {
public:
  ChildProcess() = default;
  ChildProcess(ChildProcess &&other) noexcept;
  ChildProcess &operator=(ChildProcess &&other) noexcept;
  ~ChildProcess();

  // Starts argv[0] (looked up on PATH) with stdout and stderr going to `log`.
  // Throws std::runtime_error when the program cannot be started.
  static ChildProcess spawn(const std::vector<std::string> &argv, const std::filesystem::path &log,
                            const std::filesystem::path &cwd = {});

  bool running() const;
  // Waits for the child to end; its exit status, or -1 when it was killed by a signal.
  int wait();
  void stop();
  int pid() const { return pid_; }

private:
  int pid_ = -1;
};

// A port on 127.0.0.1 that was free a moment ago.
int free_port();
// Waits until something accepts connections on 127.0.0.1:port.
bool wait_for_port(int port, std::chrono::milliseconds timeout);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
  TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  ~TempDir();
  const std::filesystem::path &path() const { return path_; }

private:
  std::filesystem::path path_;
};

std::string read_text_file(const std::filesystem::path &path);

// The largest resident size of this process since the last reset, in bytes (0 where the
// system will not say); the reset starts it over from the present size.
std::size_t peak_resident_bytes();
void reset_peak_resident();
void write_text_file(const std::filesystem::path &path, const std::string &text);
// A data folder as a returning user's is: a profile whose settings say the welcome page was
// finished, so a started window opens on its request page.
void write_returning_home(const std::filesystem::path &data);

} // namespace support
