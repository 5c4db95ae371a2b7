/*
 * Runs a program as a child over pipes: it prepares the descriptors, signal state, arguments and
 * environment, spawns, then moves bytes in one poll loop until both outputs reach their end, and
 * only then reaps the child. The parent must drop its copies of the child's pipe ends before that
 * loop, or the end would not show. Callbacks run on the calling thread inside the loop, so a slow
 * one delays draining. Failures to set up, spawn or wait come back as error text, while a child
 * that fails is reported through its exit code.
 */
#include "platform/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

extern char **environ;

namespace selvor::platform {
namespace {

// Sole owner of a descriptor, with -1 for none. Copying is deleted so that no number is closed
// twice, and a repeated reset does nothing.
struct Fd {
  int fd = -1;
  Fd() = default;
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0)
      ::close(fd);
    fd = -1;
  }
};

bool make_pipe(Fd &read_end, Fd &write_end) {
  int fds[2];
  // Close-on-exec keeps these ends out of other children started meanwhile, whose copies would
  // hold a pipe open. The copies dup2 makes for our child lack the flag.
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return false;
  read_end.fd = fds[0];
  write_end.fd = fds[1];
  return true;
}

std::vector<std::string> child_environment(const ChildCall &call) {
  std::vector<std::string> out;
  // With LANG set to C in the call, an inherited "LANG=de" is skipped here and "LANG=C" is
  // appended below.
  for (char **e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    auto eq = entry.find('=');
    std::string_view key = entry.substr(0, eq);
    bool replaced = false;
    for (const auto &[k, v] : call.env)
      replaced = replaced || k == key;
    if (!replaced)
      out.emplace_back(entry);
  }
  for (const auto &[k, v] : call.env) {
    std::string entry = k;
    entry += '=';
    entry += v;
    out.push_back(std::move(entry));
  }
  return out;
}

// Blocks SIGPIPE on this thread while we write to a child that may have gone, and takes a
// SIGPIPE raised meanwhile back off the thread.
class SigpipeGuard {
public:
  SigpipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeGuard() {
    // A SIGPIPE that was pending beforehand is not ours to swallow. Draining comes before the old
    // mask returns, since unblocking would deliver the signal.
    if (!was_pending_) {
      timespec zero{};
      while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard &) = delete;
  SigpipeGuard &operator=(const SigpipeGuard &) = delete;

private:
  sigset_t pipe_{}, old_{};
  bool was_pending_ = false;
};

} // namespace

std::string os_error_text(int error) {
  return fmt::format("{} (os error {})", std::strerror(error), error);
}

std::expected<ChildOutput, Error> run_child(const ChildCall &call) {
  return run_child(call, std::function<void(std::string_view)>{}, nullptr);
}

std::expected<ChildOutput, Error> run_child(const ChildCall &call,
                                            const std::function<void(std::string_view)> &on_out,
                                            std::shared_ptr<const std::atomic<bool>> stop) {
  Fd out_r, out_w, err_r, err_w, in_r, in_w;
  if (!make_pipe(out_r, out_w) || !make_pipe(err_r, err_w) ||
      (call.input && !make_pipe(in_r, in_w)))
    return std::unexpected(os_error_text(errno));

  // A child never gets a console window here (there is no such thing to suppress, as a
  // Windows child's would be); its streams are these pipes and /dev/null.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (call.input)
    posix_spawn_file_actions_adddup2(&actions, in_r.fd, 0);
  else
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_w.fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_w.fd, 2);
  if (!call.folder.empty())
    posix_spawn_file_actions_addchdir_np(&actions, call.folder.c_str());

  // The child starts with every signal at its default and nothing blocked, whatever this
  // thread had (SIGPIPE ignored by the host would make git's writes fail quietly).
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (stop) {
    // Group 0 makes the child's own pid the group id, which the kill of -pid below relies on.
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&attr, flags);

  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(call.program.c_str()));
  for (const auto &a : call.args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  // The pointers in envp point into these strings, which must stay unchanged until the spawn.
  auto env_text = child_environment(call);
  std::vector<char *> envp;
  envp.reserve(env_text.size() + 1);
  for (auto &e : env_text)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, call.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // While we held a write end, reads would never report the end of output and the loop would not
  // finish.
  out_w.reset();
  err_w.reset();
  in_r.reset();
  if (rc != 0)
    return std::unexpected(os_error_text(rc));

  ChildOutput result;
  {
    SigpipeGuard guard;
    std::size_t written = 0;
    // Non-blocking, because a large write could otherwise stall us while the child waits for its
    // own output to be read.
    if (call.input) {
      ::fcntl(in_w.fd, F_SETFL, ::fcntl(in_w.fd, F_GETFL) | O_NONBLOCK);
      if (call.input->empty())
        in_w.reset();
    }
    char buffer[65536];
    while (out_r.fd >= 0 || err_r.fd >= 0) {
      pollfd fds[3];
      nfds_t n = 0;
      Fd *owners[3];
      for (Fd *f : {&out_r, &err_r})
        if (f->fd >= 0) {
          fds[n] = {f->fd, POLLIN, 0};
          owners[n++] = f;
        }
      if (in_w.fd >= 0) {
        fds[n] = {in_w.fd, POLLOUT, 0};
        owners[n++] = &in_w;
      }
      if (stop && stop->load()) {
        // The child and whatever it started (ssh, the password helper) go together.
        ::kill(-pid, SIGKILL);
        // Dropping the flag sends the kill once and returns poll to waiting without a timeout for
        // the pipes to close.
        stop.reset();
      }
      const int polled = ::poll(fds, n, stop ? 100 : -1);
      if (polled < 0) {
        if (errno == EINTR)
          continue;
        break;
      }
      for (nfds_t i = 0; i < n; ++i) {
        // A hang-up or error also sets revents; the read or write below then tells which it was.
        if (fds[i].revents == 0)
          continue;
        Fd &f = *owners[i];
        if (&f == &in_w) {
          const std::string &text = *call.input;
          ssize_t w = ::write(f.fd, text.data() + written, text.size() - written);
          if (w > 0)
            written += static_cast<std::size_t>(w);
          // A child that stopped reading ends the input; its exit tells the rest.
          if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == text.size())
            f.reset();
          continue;
        }
        ssize_t r = ::read(f.fd, buffer, sizeof buffer);
        if (r > 0 && &f == &out_r && on_out)
          on_out(std::string_view(buffer, static_cast<std::size_t>(r)));
        else if (r > 0)
          (&f == &out_r ? result.out : result.err).append(buffer, static_cast<std::size_t>(r));
        else if (r == 0 || (errno != EINTR && errno != EAGAIN))
          f.reset();
      }
    }
    // A child that closed its outputs may still be reading; it needs the end of input before we
    // wait for it.
    in_w.reset();
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR)
      return std::unexpected(os_error_text(errno));
  // A child killed by SIGKILL (9) gives 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

} // namespace selvor::platform
