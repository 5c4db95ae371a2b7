#include "core/unix_socket/askpass_server.h"

#include "domain/url/percent_encoding.h"
#include "platform/askpass_socket.h"
#include "platform/process_id.h"
#include "platform/thread_name.h"

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

namespace selvor {

struct AskpassReplyState {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  std::optional<std::string> answer;
};

std::pair<AskpassReply, AskpassWait> AskpassReply::make() {
  auto state = std::make_shared<AskpassReplyState>();
  return {AskpassReply(state), AskpassWait(state)};
}

AskpassReply &AskpassReply::operator=(AskpassReply &&other) noexcept {
  if (this != &other) {
    drop();
    state_ = std::move(other.state_);
  }
  return *this;
}

AskpassReply::~AskpassReply() { drop(); }

void AskpassReply::finish(std::optional<std::string> answer) {
  if (!state_)
    return;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->done) {
      state_->done = true;
      state_->answer = std::move(answer);
    }
  }
  state_->done_cv.notify_all();
}

void AskpassReply::fill(std::string answer) { finish(std::move(answer)); }
void AskpassReply::drop() { finish(std::nullopt); }

std::optional<std::string> AskpassWait::wait() const {
  std::unique_lock lock(state_->mutex);
  state_->done_cv.wait(lock, [&] { return state_->done; });
  return state_->answer;
}

bool PromptQueue::push(AskpassRequest request) {
  std::function<void()> wake;
  {
    std::lock_guard lock(mutex_);
    if (closed_)
      return false;
    queue_.push_back(std::move(request));
    wake = wake_;
  }
  if (wake)
    wake();
  return true;
}

void PromptQueue::on_push(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
}

std::vector<AskpassRequest> PromptQueue::take_all() {
  std::lock_guard lock(mutex_);
  std::vector<AskpassRequest> out;
  out.reserve(queue_.size());
  for (auto &r : queue_)
    out.push_back(std::move(r));
  queue_.clear();
  return out;
}

void PromptQueue::close() {
  std::deque<AskpassRequest> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
  }
}

bool PromptQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

namespace {

struct BridgeSettings {
  std::mutex mutex;
  std::string program;
  std::string parent;
};

BridgeSettings &settings() {
  static BridgeSettings s;
  return s;
}

std::atomic<std::uint64_t> bridge_counter{0};

constexpr std::string_view folder_prefix = "selvor-askpass-";

// A run that was killed never removed its bridge's folder; the first bridge of the next run in
// that place clears them.
void remove_orphans_once(const std::filesystem::path &base) {
  static std::mutex mutex;
  static std::set<std::string> cleared;
  std::lock_guard lock(mutex);
  if (cleared.insert(base.string()).second)
    platform::remove_orphaned_bridge_folders(base, folder_prefix);
}

// A question longer than git or ssh ever asks, or slower to arrive than a helper that was just
// started sends it, is not one: its connection is closed unanswered, so that no process of the
// user can swell the program or hold the listener.
constexpr std::size_t question_limit = 64 * 1024;
constexpr std::chrono::seconds question_time = std::chrono::seconds(10);
// Connections served at once (read, or read and waiting their turn); more wait in the backlog.
constexpr int connections_at_once = 8;

struct Listening {
  std::shared_ptr<std::atomic<bool>> stop;
  std::shared_ptr<PromptQueue> queue;
  std::atomic<int> connections{0};
  // One question at a time is in flight: the others wait here, already read.
  std::mutex in_flight;
};

void serve_question(const std::shared_ptr<Listening> &l, int connection) {
  platform::set_current_thread_name("askpass-conn");
  struct Served {
    std::atomic<int> &count;
    ~Served() { count.fetch_sub(1); }
  } served{l->connections};
  auto question = platform::read_question(connection, question_limit, question_time);
  if (!question || !l->queue) {
    platform::answer_and_close(connection, {});
    return;
  }
  std::lock_guard one_at_a_time(l->in_flight);
  if (l->stop->load()) {
    platform::answer_and_close(connection, {});
    return;
  }
  auto [reply, wait] = AskpassReply::make();
  if (!l->queue->push(AskpassRequest{url::utf8_lossy(*question), std::move(reply)})) {
    platform::answer_and_close(connection, {});
    return;
  }
  const auto answer = wait.wait();
  platform::answer_and_close(connection, answer.value_or(""));
}

// Each connection is read on its own thread, so one that sends nothing holds only itself.
void listen_for_questions(platform::AskpassSocket socket,
                          const std::shared_ptr<std::atomic<bool>> &stop,
                          const std::shared_ptr<PromptQueue> &queue) {
  // Named so that a crash report or a debugger tells which thread waits on git's question; its
  // default stack is address space only, pages are committed as they are touched.
  platform::set_current_thread_name("askpass");
  auto listening = std::make_shared<Listening>();
  listening->stop = stop;
  listening->queue = queue;
  while (!stop->load()) {
    if (listening->connections.load() >= connections_at_once) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    int connection = -1;
    const auto accepted = socket.accept(connection);
    if (accepted == platform::AskpassSocket::Accept::would_block) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    if (accepted == platform::AskpassSocket::Accept::failed)
      break;
    listening->connections.fetch_add(1);
    std::thread(serve_question, listening, connection).detach();
  }
}

} // namespace

std::expected<std::unique_ptr<AskpassServer>, Error>
AskpassServer::start(std::shared_ptr<PromptQueue> queue) {
  std::string program, parent;
  {
    std::lock_guard lock(settings().mutex);
    program = settings().program;
    parent = settings().parent;
  }
  const std::filesystem::path base =
      parent.empty() ? platform::runtime_folder() : std::filesystem::path(parent);
  remove_orphans_once(base);
  // A fresh folder only: one already there (left by another process, or planted) is never
  // reused, so nobody else can hold the socket's place.
  std::filesystem::path folder;
  for (;;) {
    folder = base / (std::string(folder_prefix) + std::to_string(platform::current_process_id()) +
                     "-" + std::to_string(bridge_counter.fetch_add(1)));
    auto made = platform::make_fresh_private_folder(folder);
    if (made)
      break;
    if (!made.error().message.starts_with("File exists"))
      return std::unexpected("askpass dir: " + made.error().message);
  }
  std::unique_ptr<AskpassServer> server(new AskpassServer());
  server->folder_ = folder.string();
  server->socket_path_ = (folder / "askpass.sock").string();
  server->stop_ = std::make_shared<std::atomic<bool>>(false);
  if (program.empty()) {
    auto self = platform::own_executable_path();
    if (!self)
      return std::unexpected("could not locate the selvor binary: " + self.error().message);
    program = *self;
  }
  server->program_ = program;
  auto socket = platform::AskpassSocket::listen(server->socket_path_);
  if (!socket)
    return std::unexpected("askpass socket: " + socket.error().message);
  std::thread(listen_for_questions, std::move(*socket), server->stop_, std::move(queue)).detach();
  return server;
}

AskpassServer::~AskpassServer() {
  stop_->store(true);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void set_askpass_program(std::string program) {
  std::lock_guard lock(settings().mutex);
  settings().program = std::move(program);
}

void set_askpass_parent_folder(std::string folder) {
  std::lock_guard lock(settings().mutex);
  settings().parent = std::move(folder);
}

} // namespace selvor
