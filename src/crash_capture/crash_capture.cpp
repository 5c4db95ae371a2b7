#include "crash_capture/crash_capture.h"

#include "app/build_info.h"
#include "core/storage/data_root.h"
#include "crash_reports/crash_upload.h"
#include "domain/crash/crash_mask.h"
#include "domain/update/release_feed.h"
#include "domain/url/percent_encoding.h"
#include "platform/crash_handlers.h"
#include "platform/crash_link.h"
#include "platform/executable_path.h"
#include "platform/minidump_writer.h"
#include "platform/secure_random.h"
#include "platform/thread_name.h"

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fmt/format.h>
#include <mutex>
#include <optional>
#include <thread>

namespace selvor::crash {
namespace fs = std::filesystem;
namespace {

std::atomic<int> sidecar_fd{-1};

struct PanicSlot {
  std::string message;
  std::string location;
  bool set = false;
};
PanicSlot &panic_slot() {
  static PanicSlot slot;
  return slot;
}

std::string uuid_v4() {
  std::array<std::uint8_t, 16> b{};
  platform::fill_secure_random(b);
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  static constexpr char hex[] = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10)
      s += '-';
    s += hex[b[i] >> 4];
    s += hex[b[i] & 15];
  }
  return s;
}

void report(const std::string &line) { std::fprintf(stderr, "crash reports: %s\n", line.c_str()); }

[[noreturn]] void end_by_abort() {
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

// The terminate handler: a panic, or an exception nobody caught.
[[noreturn]] void on_terminate() {
  auto &slot = panic_slot();
  std::string message = slot.set ? slot.message : "the program stopped (std::terminate)";
  std::string location = slot.set ? slot.location : "";
  if (!slot.set)
    if (auto e = std::current_exception()) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception &ex) {
        message = fmt::format("uncaught exception: {}", ex.what());
      } catch (...) {
        message = "uncaught exception of an unknown type";
      }
    }
  std::fprintf(stderr, "panic at %s: %s\n", location.empty() ? "?" : location.c_str(),
               message.c_str());
  int fd = sidecar_fd.load();
  if (fd >= 0) {
    (void)platform::send_crash_message(
        fd, platform::crash_panic_record,
        panic_info_json({sanitize_panic_message(message), location}));
    (void)platform::request_crash_dump_here(platform::simulated_crash_code);
  }
  end_by_abort();
}

void keep_alive(int fd) {
  while (true) {
    std::this_thread::sleep_for(std::chrono::seconds(10));
    if (!platform::send_crash_message(fd, platform::crash_ping, {}) ||
        platform::read_crash_reply(fd) != platform::crash_pong) {
      report("crash sidecar went away");
      return;
    }
  }
}

void crash_monitor(const SessionInfo &session, const fs::path &program, const fs::path &socket) {
  platform::set_current_thread_name("crash-monitor");
  auto link = platform::start_crash_server_process(program, socket);
  if (!link) {
    report(link.error().message);
    return;
  }
  if (auto sent = platform::send_crash_message(link->fd, platform::crash_session_record,
                                               session_info_json(session));
      !sent) {
    platform::close_crash_link(link->fd);
    report(sent.error().message);
    return;
  }
  if (auto attached = platform::attach_crash_handlers(link->fd); !attached) {
    platform::close_crash_link(link->fd);
    report(attached.error().message);
    return;
  }
  int expected = -1;
  if (!sidecar_fd.compare_exchange_strong(expected, link->fd)) {
    // Not kept: its server must end now rather than wait for a ping that never comes.
    platform::close_crash_link(link->fd);
    report("crash monitor started twice");
    return;
  }
  keep_alive(link->fd);
}

// A write to address zero, as a real fault; the sanitizers must not catch it first.
[[gnu::noinline]] __attribute__((no_sanitize("undefined", "address"))) void fault_at_zero() {
  volatile char *zero = nullptr;
  *zero = 1;
}

// The self-test's answer is its line on standard error: one that cannot be written is a fault.
void self_test_says(const std::string &line) {
  if (std::fprintf(stderr, "crash reports: %s\n", line.c_str()) < 0)
    panic("crash reports: the self-test could not write to standard error");
}

void self_test() {
  const char *value = std::getenv("SELVOR_CRASH_TEST");
  if (!self_test_asked(value))
    return;
  const auto start = std::chrono::steady_clock::now();
  while (sidecar_fd.load() < 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10)) {
      self_test_says("capture never armed; not crashing");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string_view v = value;
  if (v == "segfault") {
    fault_at_zero();
  } else if (v == "panic") {
    panic(std::string(crash_self_test_sentence));
  } else if (v == "abort") {
    // Past every handler: no dump, no record.
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
  } else {
    std::string quoted = "\"";
    for (char c : v) {
      if (c == '"' || c == '\\')
        quoted += '\\', quoted += c;
      else if (static_cast<unsigned char>(c) < 0x20)
        quoted += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
      else
        quoted += c;
    }
    self_test_says("unknown SELVOR_CRASH_TEST value " + quoted + "\"");
  }
}

// Records the server keeps for the dump.
struct SidecarRecords {
  std::mutex lock;
  std::optional<SessionInfo> session;
  std::optional<PanicInfo> panic;
  // One fallback per server, so that the dump and the record of a crash pair by name.
  SessionInfo fallback{uuid_v4(), "", "selvor", "", "no sha"};
  SessionInfo current() {
    std::lock_guard hold(lock);
    return session.value_or(fallback);
  }
};

std::uint64_t le(std::string_view b, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

} // namespace

bool self_test_asked(const char *value) { return value && url::is_valid_utf8(value); }

bool capture_wanted(const char *switch_value, std::string_view endpoint) {
  // Only "1" and "true" are read: any other value, "0" and "false" too, leaves the build's
  // endpoint in charge, so a stray setting cannot silence crash reports of a release.
  if (switch_value) {
    std::string_view s = switch_value;
    if (s == "1" || s == "true")
      return true;
  }
  return endpoint.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

bool should_capture_crashes() {
  return capture_wanted(std::getenv("SELVOR_GENERATE_MINIDUMPS"), crash_upload_endpoint());
}

SessionInfo new_session_info() {
  return {uuid_v4(), std::string(version()), "selvor", std::string(release_channel_text()),
          std::string(commit_id())};
}

void arm_crash_capture(const fs::path &program) {
  if (!should_capture_crashes())
    return;
  auto folder = platform::make_private_socket_folder(resolve_data_root() / "local");
  if (!folder) {
    report("could not make the crash socket folder: " + folder.error().message);
  } else {
    std::set_terminate(on_terminate);
    // The main thread's own signal stack, so that even an overflow of its stack is caught.
    platform::install_crash_signal_stack();
    try {
      std::thread(crash_monitor, new_session_info(), program, *folder / "crash.sock").detach();
    } catch (const std::system_error &) {
      // Never armed: the self-test below says so instead of crashing.
    }
  }
  self_test();
}

void arm_crash_capture() {
  auto exe = platform::current_executable_path();
  if (!exe) {
    if (should_capture_crashes())
      report(exe.error().message);
    return;
  }
  arm_crash_capture(*exe);
}

bool crash_capture_armed() { return sidecar_fd.load() >= 0; }

void run_crash_sidecar(const fs::path &socket) {
  SidecarRecords records;
  platform::CrashServerEvents events;
  events.message = [&](std::uint32_t kind, std::string_view body) {
    if (kind == platform::crash_session_record) {
      if (auto s = read_session_info(body)) {
        std::lock_guard hold(records.lock);
        records.session = std::move(*s);
      }
    } else if (kind == platform::crash_panic_record) {
      if (auto p = read_panic_info(body)) {
        std::lock_guard hold(records.lock);
        records.panic = std::move(*p);
      }
    }
  };
  events.dump = [&](int client_pid, std::string_view request) {
    if (request.size() != 20)
      return false;
    platform::DumpRequest req;
    req.block = le(request, 0, 8);
    req.pid = static_cast<int>(le(request, 8, 4));
    req.tid = static_cast<int>(le(request, 12, 4));
    req.code = static_cast<std::uint32_t>(le(request, 16, 4));
    // A client names only itself.
    if (req.pid != client_pid)
      return false;
    SessionInfo session = records.current();
    fs::path folder = crash_folder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // A dump holds the process's memory, the request in hand's secrets with it: the folder is
    // the user's alone, one an older build made too.
    if (!ec)
      fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    std::optional<std::string> error;
    if (ec)
      error = ec.message();
    else if (auto written = platform::write_minidump(req, folder / (session.session_id + ".dmp"));
             !written)
      error = written.error().message;
    CrashRecord record;
    record.session = session;
    {
      std::lock_guard hold(records.lock);
      record.panic = records.panic;
    }
    // The record waits on disk until an upload, maybe for ever: what the message quoted of the
    // request in hand (keys, tokens, passwords, addresses) is masked before it is written.
    if (record.panic)
      record.panic->message = mask_crash_message(record.panic->message);
    if (error)
      error = mask_crash_message(*error);
    record.minidump_error = error;
    record.os = std::string(update_os);
    record.arch = std::string(update_arch);
    std::FILE *f = std::fopen((folder / (session.session_id + ".json")).c_str(), "wb");
    if (f) {
      auto text = crash_record_json(record);
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    return !error;
  };
  platform::serve_crash_client(socket, events, std::chrono::seconds(10), std::chrono::seconds(60));
  // The window's folder holds its lock file besides the socket; a folder given by hand is
  // removed only when empty.
  std::error_code ec;
  if (socket.parent_path().parent_path().filename() == "selvor-crash")
    fs::remove(socket.parent_path() / "owner.lock", ec);
  fs::remove(socket.parent_path(), ec);
}

void panic(std::string message, std::source_location where) {
  auto &slot = panic_slot();
  slot.message = std::move(message);
  slot.location = panic_location_text(where);
  slot.set = true;
  std::terminate();
}

std::string sanitize_panic_message(std::string_view text) {
  constexpr std::string_view marker = " of `";
  if (!(text.starts_with("byte index ") || text.starts_with("begin <= end") ||
        text.starts_with("begin > end")))
    return std::string(text);
  auto at = text.find(marker);
  if (at == std::string_view::npos)
    return std::string(text);
  return std::string(text.substr(0, at)) + std::string(marker) + "<redacted>`";
}

std::string panic_location_text(const std::source_location &where) {
  // The checkout's root, as this file's own path shows it.
  constexpr std::string_view self = __FILE__;
  constexpr std::string_view tail = "src/crash_capture/crash_capture.cpp";
  std::string_view root =
      self.ends_with(tail) ? self.substr(0, self.size() - tail.size()) : std::string_view{};
  std::string_view file = where.file_name();
  if (!root.empty() && file.starts_with(root))
    file.remove_prefix(root.size());
  return fmt::format("{}:{}", file, where.line());
}

} // namespace selvor::crash
