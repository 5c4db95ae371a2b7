#include "update/apply/helper_run.h"

#include "platform/program_instances.h"
#include "update/apply/update_plan.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sodium.h>
#include <thread>

namespace selvor::update {
namespace fs = std::filesystem;
namespace {

// How long a running program gets to end after it was asked to.
constexpr auto close_wait = std::chrono::seconds(10);

std::string sha256_hex(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  if (!in || sodium_init() < 0)
    return {};
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    if (in.gcount() > 0)
      crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char *>(buffer),
                                static_cast<unsigned long long>(in.gcount()));
  }
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

void close_running_program(const fs::path &program, const fs::path &log) {
  std::error_code ec;
  if (!fs::exists(program, ec))
    return;
  auto pids = platform::processes_running(program);
  for (int pid : pids) {
    append_helper_log(log, "Asking selvor (process " + std::to_string(pid) + ") to close");
    platform::ask_process_to_end(pid);
  }
  const auto until = std::chrono::steady_clock::now() + close_wait;
  for (int pid : pids) {
    while (platform::process_alive(pid) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (platform::process_alive(pid))
      append_helper_log(log, "Closing selvor failed (continuing anyway): process " +
                                 std::to_string(pid) + " is still running");
  }
}

} // namespace

HelperArgs parse_helper_args(const std::vector<std::string> &args) {
  HelperArgs out;
  std::size_t next = 0;
  if (!args.empty()) {
    const std::string &first = args[0];
    if (first == "--launch") {
      next = 1;
      if (args.size() > 1) {
        out.launch = args[1] != "false";
        next = 2;
      }
    } else if (first.size() >= 9 && first.starts_with("--launch=")) {
      out.launch = first.substr(9) != "false";
      next = 1;
    }
  }
  out.pass_through.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  return out;
}

std::string staged_update_mismatch(const fs::path &root) {
  std::ifstream in(root / "updates" / "versions.txt");
  std::string version, digest;
  if (!std::getline(in, version) || !std::getline(in, digest))
    return "updates/versions.txt is missing or incomplete";
  std::string actual = sha256_hex(root / "install" / "selvor");
  if (actual.empty())
    return "install/selvor could not be read";
  if (actual != digest)
    return "install/selvor is not the build that was verified for " + version;
  return {};
}

void append_helper_log(const fs::path &log, const std::string &message) {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
  std::ofstream out(log, std::ios::app | std::ios::binary);
  out << "[" << (secs < 0 ? 0 : secs) << "] " << message << "\n";
}

void run_update_helper(const fs::path &self, const std::vector<std::string> &args) {
  auto fail = [](const std::string &text) { std::fprintf(stderr, "Error: %s\n", text.c_str()); };
  if (!self.has_parent_path())
    return fail("the update helper has no parent directory");
  fs::path folder = self.parent_path();
  if (!folder.has_parent_path() || folder.parent_path() == folder)
    return fail("the update helper is not inside Selvor's install folder");
  const fs::path root = folder.parent_path();
  const fs::path log = root / "selvor-update-helper.log";
  HelperArgs parsed = parse_helper_args(args);
  append_helper_log(log, "======= Starting Selvor update =======");

  // Nothing is touched unless the staged program is the one whose signature was checked.
  if (auto mismatch = staged_update_mismatch(root); !mismatch.empty()) {
    append_helper_log(log, "Refusing the staged update: " + mismatch);
    return fail(mismatch);
  }
  close_running_program(root / "selvor", log);
  DiskPlanFiles files;
  auto outcome = apply_update_plan(
      root, update_plan(), files, [] {}, [&](const std::string &m) { append_helper_log(log, m); });
  if (!outcome.ok) {
    append_helper_log(log, outcome.failure);
    return fail(outcome.failure);
  }
  if (parsed.launch)
    if (auto ec = platform::start_detached(root / "selvor", parsed.pass_through))
      return fail("Could not launch Selvor after the update: " + ec.message());
}

} // namespace selvor::update
