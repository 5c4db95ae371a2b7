/*
 * These tests run the askpass bridge with the built selvor program as its helper. The server
 * listens on a socket in a folder of its own; the helper finds it through SELVOR_ASKPASS_SOCKET,
 * its question lands in the PromptQueue, and a test thread polls that queue and fills the reply,
 * which the helper prints. Other tests follow the folder itself: its name, its mode, its removal
 * and the clearing of leftovers. The parent folder is a shared setting, so it is set before a
 * server starts and reset afterwards.
 */
#include "core/unix_socket/askpass_server.h"

#include "platform/child_process.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace selvor {
namespace {

namespace fs = std::filesystem;

// The program is found relative to the running test: /b/tests/x gives /b/bin/selvor. If the link
// cannot be read, the path is empty and the result is the relative bin/selvor.
std::string built_selvor() {
  std::error_code ec;
  return (fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "bin" / "selvor")
      .string();
}

// Keeps the bridge's folders inside a temporary one. Declare it before the server, so that the
// server is destroyed first; the setting is reset before dir goes.
struct Parent {
  support::TempDir dir;
  Parent() { set_askpass_parent_folder(dir.path().string()); }
  ~Parent() { set_askpass_parent_folder({}); }
};

// Answers each question the bridge gets with the next of `answers` (none: no answer) while
// the helper runs.
std::vector<std::string> ask(const std::shared_ptr<PromptQueue> &queue, const AskpassServer &server,
                             const std::vector<std::string> &helper_args,
                             std::vector<std::optional<std::string>> answers,
                             platform::ChildOutput &out) {
  // Only the answerer writes this, and it is read after the join, so it needs no lock.
  std::vector<std::string> questions;
  std::atomic<bool> done{false};
  std::thread answerer([&] {
    std::size_t next = 0;
    while (!done) {
      for (auto &request : queue->take_all()) {
        questions.push_back(request.prompt);
        // A nullopt entry, or running out of answers, leaves the reply unfilled, but the question
        // is still recorded and counted.
        if (next < answers.size() && answers[next])
          request.reply.fill(*answers[next]);
        ++next;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // This call returns when the helper has ended, which is why the answers have to come from
  // another thread.
  auto run = platform::run_child(
      {built_selvor(), helper_args, {}, {{"SELVOR_ASKPASS_SOCKET", server.socket_path()}}, {}});
  done = true;
  answerer.join();
  // ASSERT needs a void function, so a failed run is only recorded here and out stays as the
  // caller made it.
  EXPECT_TRUE(run);
  if (run)
    out = *run;
  return questions;
}

TEST(AskpassServer, MakesAFreshPrivateFolderPerBridgeAndRemovesIt) {
  Parent parent;
  auto queue = std::make_shared<PromptQueue>();
  std::string first_folder;
  {
    // The inner scope ends the first bridge, so its folder must be gone by the check after it.
    auto a = AskpassServer::start(queue);
    ASSERT_TRUE(a) << a.error();
    first_folder = (*a)->folder();
    struct stat st {};
    ASSERT_EQ(::stat(first_folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(fs::path((*a)->socket_path()).filename(), "askpass.sock");
    EXPECT_TRUE(fs::path(first_folder).filename().string().starts_with("selvor-askpass-"));
  }
  EXPECT_FALSE(fs::exists(first_folder));
  // The next name taken by someone else is skipped, never reused.
  const auto cut = first_folder.rfind('-');
  // The folder's name ends in a counter: if the first was 5, the test plants 6 and expects the
  // next bridge to take 7.
  const auto counter = std::stoul(first_folder.substr(cut + 1));
  const std::string planted = first_folder.substr(0, cut + 1) + std::to_string(counter + 1);
  fs::create_directories(planted);
  auto b = AskpassServer::start(queue);
  ASSERT_TRUE(b);
  EXPECT_EQ((*b)->folder(), first_folder.substr(0, cut + 1) + std::to_string(counter + 2));
}

// A folder left by a run that was killed goes at the next start, also when its pid now belongs
// to an unrelated process that started after the folder was made; a running process's folder,
// another name and a link stay.
TEST(AskpassServer, ClearsTheFoldersOfKilledRuns) {
  Parent parent;
  // Once the child has exited and been waited for, its pid is free; without the wait it would stay
  // a zombie and still count as a process.
  const pid_t dead = ::fork();
  if (dead == 0)
    ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const fs::path base = parent.dir.path();
  const auto folder = [&](const std::string &name) { return base / name; };
  const fs::path orphan = folder("selvor-askpass-" + std::to_string(dead) + "-3");
  // The parent process outlives this test, so its pid is sure to be running.
  const fs::path running = folder("selvor-askpass-" + std::to_string(::getppid()) + "-0");
  const fs::path other = folder("selvor-askpass-notes");
  const fs::path link = folder("selvor-askpass-" + std::to_string(dead) + "-4");
  // A live process that took the pid of the run that made this folder an hour before it.
  const pid_t reused = ::fork();
  // The child only sleeps until it is killed, and _exit keeps it from running the destructors of
  // the objects that fork copied.
  if (reused == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(reused, 0);
  const fs::path taken = folder("selvor-askpass-" + std::to_string(reused) + "-0");
  for (const auto &f : {orphan, running, other, taken})
    fs::create_directories(f);
  // The folder's time is moved back to before the reused process started, which marks it as an
  // earlier run's. This comes after the folder is made, and nothing is put into it later, since a
  // new entry would bring its modified time back to now.
  const struct timespec hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  ::utimensat(AT_FDCWD, taken.c_str(), hour_ago, 0);
  // With a file inside, the leftover cannot be removed as an empty folder.
  support::write_text_file(orphan / "askpass.sock", "");
  // The link bears the dead pid too, so only its being a link spares it and the folder it points
  // to.
  fs::create_directory_symlink(other, link);
  auto server = AskpassServer::start(std::make_shared<PromptQueue>());
  ASSERT_TRUE(server) << server.error();
  ::kill(reused, SIGKILL);
  ::waitpid(reused, nullptr, 0);
  EXPECT_FALSE(fs::exists(orphan));
  EXPECT_FALSE(fs::exists(taken)) << "its pid is another process's now";
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(fs::is_symlink(link));
}

// Returns a connected descriptor that the caller closes, or -1. The path must be shorter than
// sun_path, so that the zeroed address still ends it with a NUL.
int connect_to(const std::string &path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Neither a question with no end nor a connection that sends nothing holds the listener: a
// real question asked after them is answered while the silent one is still open.
TEST(AskpassServer, AnEndlessOrSilentConnectionDoesNotHoldTheNextQuestion) {
  Parent parent;
  auto queue = std::make_shared<PromptQueue>();
  auto server = AskpassServer::start(queue);
  ASSERT_TRUE(server) << server.error();
  const std::string path = (*server)->socket_path();

  const int endless = connect_to(path);
  ASSERT_GE(endless, 0);
  const std::string chunk(64 * 1024, 'q');
  std::size_t sent = 0;
  // The cap of 64 MiB ends the loop even if the listener keeps reading.
  while (sent < 64 * 1024 * 1024) {
    // When the listener closes its end, MSG_NOSIGNAL gives an error here instead of a SIGPIPE that
    // would end the test.
    ssize_t n = ::send(endless, chunk.data(), chunk.size(), MSG_NOSIGNAL);
    if (n <= 0)
      break;
    sent += static_cast<std::size_t>(n);
  }
  EXPECT_LT(sent, 4u * 1024 * 1024) << "the listener read on past any question's size";
  char byte = 0;
  // Zero means closed and -1 means nothing to read or a reset; either way no answer came.
  EXPECT_LE(::recv(endless, &byte, 1, MSG_DONTWAIT), 0) << "no answer";
  ::close(endless);

  const int silent = connect_to(path);
  ASSERT_GE(silent, 0);
  std::atomic<bool> done{false};
  std::vector<std::string> questions;
  std::thread answerer([&] {
    while (!done) {
      for (auto &request : queue->take_all()) {
        questions.push_back(request.prompt);
        request.reply.fill("pw");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  auto helper = std::async(std::launch::async, [&] {
    return platform::run_child(
        {built_selvor(), {"Password: "}, {}, {{"SELVOR_ASKPASS_SOCKET", path}}, {}});
  });
  // The outcome is kept and checked after the join: leaving the test here would destroy a joinable
  // thread, which terminates the program.
  const bool answered = helper.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  // A poll without waiting returns 0 only if there is neither data nor a hang-up on the silent
  // connection.
  pollfd still{silent, POLLIN, 0};
  EXPECT_EQ(::poll(&still, 1, 0), 0) << "the silent connection is still open, unanswered";
  ::close(silent);
  // The silent connection is closed by now, so a helper stuck behind it can go on and get() can
  // return.
  auto out = helper.get();
  done = true;
  answerer.join();
  EXPECT_TRUE(answered) << "the question waited for the silent connection";
  ASSERT_TRUE(out);
  EXPECT_EQ(out->exit_code, 0) << out->err;
  EXPECT_EQ(out->out, "pw");
  ASSERT_FALSE(questions.empty());
  EXPECT_EQ(questions.size(), 1u) << "only the real question reaches the user";
  EXPECT_EQ(questions.back(), "Password: ");
}

TEST(AskpassServer, RefusesASocketPathTooLong) {
  support::TempDir dir;
  // This name alone takes 100 of the 108 bytes that sun_path has on Linux; the bridge's folder and
  // askpass.sock go past the limit.
  const auto deep = dir.path() / std::string(100, 'd');
  fs::create_directories(deep);
  set_askpass_parent_folder(deep.string());
  auto server = AskpassServer::start(std::make_shared<PromptQueue>());
  // Reset before the assertions, since a failed ASSERT leaves the test at once.
  set_askpass_parent_folder({});
  ASSERT_FALSE(server);
  EXPECT_EQ(server.error(), "askpass socket: path must be shorter than SUN_LEN");
}

TEST(AskpassServer, CarriesQuestionsAndAnswersThroughTheRealHelper) {
  Parent parent;
  struct Case {
    const char *name;
    std::vector<std::string> args;
    std::optional<std::string> answer;
    std::string question, printed;
  };
  // Only line ends are trimmed: the space after the colon stays, and a question of nothing but
  // line breaks is still asked, as an empty one. An empty answer and no answer look the same from
  // outside: exit code 0 and nothing printed.
  const Case cases[] = {
      {"line ends trimmed", {"Password for 'x': \r\n"}, "pw", "Password for 'x': ", "pw"},
      {"only line breaks", {"\n\n"}, "a", "", "a"},
      {"answer with a line break", {"Q"}, "two\nlines", "Q", "two\nlines"},
      {"empty answer", {"Q"}, "", "Q", ""},
      {"no answer", {"Q"}, std::nullopt, "Q", ""},
      {"long question", {std::string(20000, 'q')}, "ok", std::string(20000, 'q'), "ok"},
      // The helper's arguments are joined with NUL: only the first reaches the user.
      {"two arguments", {"Username: ", "extra"}, "u", "Username: ", "u"},
      {"an empty second argument", {"Q", ""}, "a", "Q", "a"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto queue = std::make_shared<PromptQueue>();
    auto server = AskpassServer::start(queue);
    ASSERT_TRUE(server) << server.error();
    platform::ChildOutput out;
    auto questions = ask(queue, **server, c.args, {c.answer}, out);
    EXPECT_EQ(out.exit_code, 0) << out.err;
    EXPECT_EQ(out.out, c.printed);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], c.question);
  }
}

// Each failure of the helper names what it did and the system's own text with its code.
TEST(AskpassServer, HelperFailuresCarryTheSystemsText) {
  support::TempDir dir;
  const auto missing = (dir.path() / "none.sock").string();
  // The path exists but nobody listens on it, so connecting is refused, where the missing path
  // gives "No such file".
  const auto plain = dir.path() / "plain.sock";
  support::write_text_file(plain, "");
  const struct {
    std::string socket, err;
  } cases[] = {
      {missing,
       "selvor askpass: connecting to " + missing + ": No such file or directory (os error 2)\n"},
      {plain.string(),
       "selvor askpass: connecting to " + plain.string() + ": Connection refused (os error 111)\n"},
  };
  for (const auto &c : cases) {
    auto out =
        platform::run_child({built_selvor(), {"Q"}, {}, {{"SELVOR_ASKPASS_SOCKET", c.socket}}, {}});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->exit_code, 1);
    EXPECT_EQ(out->err, c.err);
  }
  // An answer that cannot be printed.
  Parent parent;
  auto queue = std::make_shared<PromptQueue>();
  auto server = AskpassServer::start(queue);
  ASSERT_TRUE(server) << server.error();
  std::atomic<bool> done{false};
  std::thread answerer([&] {
    while (!done) {
      for (auto &request : queue->take_all())
        request.reply.fill("pw");
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // The shell opens /dev/full as stdout, where writes fail for lack of space, and exec then puts
  // the helper in its place, so the exit code and stderr are the helper's own. The argument after
  // the script becomes $0, here the helper's path.
  auto out = platform::run_child({"/bin/sh",
                                  {"-c", "exec \"$0\" Q > /dev/full", built_selvor()},
                                  {},
                                  {{"SELVOR_ASKPASS_SOCKET", (*server)->socket_path()}},
                                  {}});
  done = true;
  answerer.join();
  ASSERT_TRUE(out);
  EXPECT_EQ(out->exit_code, 1);
  EXPECT_EQ(out->err, "selvor askpass: writing secret: No space left on device (os error 28)\n");
}

} // namespace
} // namespace selvor
