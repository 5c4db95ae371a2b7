#pragma once

#include "base/error.h"
#include "domain/git/git_runner.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

struct AskpassReplyState;

// The listener's side of a reply slot: waits until the main thread fills or drops it.
class AskpassWait {
public:
  // The answer, or none when the slot was dropped.
  std::optional<std::string> wait() const;

private:
  friend class AskpassReply;
  explicit AskpassWait(std::shared_ptr<AskpassReplyState> state) : state_(std::move(state)) {}
  std::shared_ptr<AskpassReplyState> state_;
};

// The one-shot answer slot of a question, held on the main thread. Dropping it unfilled
// sends no answer.
class AskpassReply {
public:
  static std::pair<AskpassReply, AskpassWait> make();
  AskpassReply(AskpassReply &&other) noexcept = default;
  AskpassReply &operator=(AskpassReply &&other) noexcept;
  AskpassReply(const AskpassReply &) = delete;
  AskpassReply &operator=(const AskpassReply &) = delete;
  ~AskpassReply();
  void fill(std::string answer);
  void drop();

private:
  explicit AskpassReply(std::shared_ptr<AskpassReplyState> state) : state_(std::move(state)) {}
  void finish(std::optional<std::string> answer);
  std::shared_ptr<AskpassReplyState> state_;
};

struct AskpassRequest {
  std::string prompt;
  AskpassReply reply;
};

// The questions of one operation on their way to the main thread.
class PromptQueue {
public:
  // False when the queue is closed: the question then gets no answer.
  bool push(AskpassRequest request);
  std::vector<AskpassRequest> take_all();
  void close();
  bool closed() const;
  // Called (on the listener's thread) after each question is queued.
  void on_push(std::function<void()> wake);

private:
  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::deque<AskpassRequest> queue_;
  bool closed_ = false;
};

// The password bridge of one git operation: a private folder holding the socket, and the
// listener thread. Dropping it stops the thread and removes the folder.
class AskpassServer {
public:
  // Errors: "askpass dir: ...", "askpass socket: ...", "could not locate the selvor binary: ...".
  static std::expected<std::unique_ptr<AskpassServer>, Error>
  start(std::shared_ptr<PromptQueue> queue);
  ~AskpassServer();
  AskpassServer(const AskpassServer &) = delete;
  AskpassServer &operator=(const AskpassServer &) = delete;

  const std::string &folder() const { return folder_; }
  const std::string &socket_path() const { return socket_path_; }
  const std::string &program() const { return program_; }
  git::GitBridge bridge() const { return {program_, socket_path_}; }

private:
  AskpassServer() = default;
  std::string folder_, socket_path_, program_;
  std::shared_ptr<std::atomic<bool>> stop_;
};

// The program git starts for a question: the running executable, unless a test or the probe
// (other programs) names the built selvor here. Empty restores the default.
void set_askpass_program(std::string program);
// The folder the bridges' folders go in: the runtime folder unless a test names another.
void set_askpass_parent_folder(std::string folder);

} // namespace selvor
