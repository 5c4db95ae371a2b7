// The built program in its run modes, with HOME in a fresh folder.
#include "support/process.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

const std::string selvor = std::string(SELVOR_BIN_DIR) + "/selvor";

using Result = support::CommandResult;

// Runs a shell line (the test's own commands, fixed text), capturing stdout.
std::string read_all(const std::filesystem::path &p) {
  // A file that does not exist reads as an empty string, which lets a caller poll for a file the
  // program has yet to create.
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The application's side of the password bridge: one connection, the prompt up to its NUL,
// then the answer and close.
class AskpassListener {
public:
  // The socket is bound and listening before the constructor returns, so a program started
  // afterwards can connect even if the thread has not reached accept yet.
  AskpassListener(std::filesystem::path path, std::string answer)
      : path_(std::move(path)), answer_(std::move(answer)) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its closing NUL. Without this check snprintf would cut it short and
    // the socket would be bound under another name.
    if (path_.native().size() >= sizeof addr.sun_path)
      throw std::runtime_error("socket path too long: " + path_.string());
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
    if (bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd_, 1) != 0)
      throw std::runtime_error("cannot listen on " + path_.string());
    thread_ = std::thread([this] {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0)
        return;
      // Reading byte by byte stops exactly at the NUL; a larger read could pull later arguments
      // into the prompt. The end of the stream stops it too.
      char ch;
      while (read(c, &ch, 1) == 1 && ch != '\0')
        prompt_ += ch;
      // What the helper sent after the NUL is read and dropped, so that closing resets nothing.
      char rest[256];
      // MSG_DONTWAIT takes only what has already arrived. A blocking read could wait forever on a
      // helper that keeps the connection open for its answer.
      while (recv(c, rest, sizeof rest, MSG_DONTWAIT) > 0) {
      }
      ssize_t written = write(c, answer_.data(), answer_.size());
      (void)written;
      close(c);
    });
  }
  ~AskpassListener() {
    // Wakes a thread still blocked in accept when no helper connected, so the join below can
    // finish.
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    if (thread_.joinable())
      thread_.join();
  }
  // Waits until the one connection has been served. The join also orders the thread's writes to
  // prompt_ before this read, so no lock is needed; with no connection the call would block.
  std::string prompt() {
    if (thread_.joinable())
      thread_.join();
    return prompt_;
  }

private:
  std::filesystem::path path_;
  std::string answer_;
  int fd_ = -1;
  std::thread thread_;
  std::string prompt_;
};

class RunModes : public ::testing::Test {
protected:
  // A command prefix that clears inherited settings and points HOME at the fresh folder. Tests
  // that need the socket variable put it after this prefix, where env still takes it as an
  // assignment.
  std::string env() const {
    return "env -u SELVOR_ASKPASS_SOCKET -u XDG_DATA_HOME HOME=" + home_.path().string() +
           " SELVOR_STARTUP_TRACE=" + trace().string() + " ";
  }
  std::filesystem::path trace() const { return home_.path() / "trace.log"; }
  // Helper modes read no data folder and open no window.
  void expect_no_app() {
    // With XDG_DATA_HOME removed, user data would by convention go under .local in HOME.
    EXPECT_FALSE(std::filesystem::exists(home_.path() / ".local")) << "data folder created";
    EXPECT_FALSE(std::filesystem::exists(trace())) << read_all(trace());
  }
  support::TempDir home_;
};

TEST_F(RunModes, CrashHandlerExitsZeroWithOrWithoutAName) {
  for (const char *args : {"--crash-handler", "--crash-handler server-1", "a --crash-handler"}) {
    auto r = support::run_command(env() + selvor + " " + args + " 2>&1");
    EXPECT_EQ(r.status, 0) << args << ": " << r.out;
  }
  expect_no_app();
}

TEST_F(RunModes, AskpassByEnvironmentSendsTheArgumentsJoinedWithNulAndPrintsTheAnswer) {
  auto sock = home_.path() / "askpass.sock";
  AskpassListener listener(sock, "s3cret\n");
  // The shell quotes keep the question a single argument. The socket variable wins over
  // "--askpass=/ignored", which is merely joined to the prompt.
  auto r = support::run_command(env() + "SELVOR_ASKPASS_SOCKET=" + sock.string() + " " + selvor +
                                " \"Password for 'https://git.example':\" --askpass=/ignored");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "s3cret\n");
  // The listener reads up to the first NUL: the second argument never reaches the user.
  EXPECT_EQ(listener.prompt(), "Password for 'https://git.example':");
  expect_no_app();
}

TEST_F(RunModes, AskpassByArgumentReadsThePromptFromStandardInput) {
  auto sock = home_.path() / "askpass.sock";
  AskpassListener listener(sock, "hunter2");
  // The prefix follows the pipe, so it applies to the program and not to printf. The prompt
  // reaches the listener without its CR LF, and the answer is printed with no newline added.
  auto r = support::run_command("printf 'Passphrase for key:\\r\\n' | " + env() + selvor +
                                " --askpass=" + sock.string() + " later-args-ignored");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "hunter2");
  EXPECT_EQ(listener.prompt(), "Passphrase for key:");
  expect_no_app();
}

TEST_F(RunModes, AskpassFailuresExitOneWithTheirLine) {
  // Nothing creates this path, so connecting to it fails.
  const std::string nobody = (home_.path() / "nobody-listens").string();
  const auto bytes = home_.path() / "not-text";
  support::write_text_file(bytes, "caf\xe9 \xff\xfe");
  struct Case {
    std::string command;
    // Only the start is compared where the system's own error text follows. The path of 120 x's
    // has 121 characters with its slash, too long for a Unix socket address.
    std::string err_prefix;
  } cases[] = {
      {"SELVOR_ASKPASS_SOCKET= " + selvor + " prompt", "selvor askpass: connecting to : "},
      {selvor + " --askpass= < /dev/null", "selvor askpass: connecting to : "},
      {selvor + " --askpass=" + (home_.path() / "nobody-listens").string() + " < /dev/null",
       "selvor askpass: connecting to " + (home_.path() / "nobody-listens").string() + ": "},
      {selvor + " --askpass=/" + std::string(120, 'x') + " < /dev/null",
       "selvor askpass: connecting to /" + std::string(120, 'x') +
           ": path must be shorter than SUN_LEN"},
      // The password helper comes before the application's own "--version".
      {"SELVOR_ASKPASS_SOCKET=" + nobody + " " + selvor + " --version",
       "selvor askpass: connecting to " + nobody + ": "},
      {selvor + " --askpass=" + nobody + " < " + bytes.string(),
       "selvor askpass: reading prompt: stream did not contain valid UTF-8"},
  };
  for (const auto &c : cases) {
    // The message goes to standard error, while run_command captures standard output, hence the
    // redirection.
    auto r = support::run_command(env() + c.command + " 2>&1");
    EXPECT_EQ(r.status, 1) << c.command;
    EXPECT_TRUE(r.out.starts_with(c.err_prefix)) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n")) << r.out;
  }
  expect_no_app();
}

TEST_F(RunModes, AnEqualsJoinedCrashHandlerStartsTheApplication) {
  // The child is started without a shell, so the env prefix cannot be used. The variables are set
  // in the test process, and the child inherits them.
  setenv("HOME", home_.path().c_str(), 1);
  setenv("SELVOR_STARTUP_TRACE", trace().c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  auto child = support::ChildProcess::spawn({selvor, "x=--crash-handler"}, home_.path() / "log");
  bool framed = false;
  // Waits at most 200 * 50 ms, ten seconds, and stops as soon as the trace shows a frame.
  for (int i = 0; i < 200 && !framed; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    framed = read_all(trace()).find("[startup] first frame") != std::string::npos;
  }
  EXPECT_TRUE(framed) << read_all(trace()) << read_all(home_.path() / "log");
  // A crash handler would have exited by itself; the application keeps running until it is
  // stopped.
  EXPECT_TRUE(child.running());
  child.stop();
  unsetenv("SELVOR_STARTUP_TRACE");
}

} // namespace
