/*
 * Does the work of the update helper, a separate process that replaces the program's files. From
 * its own path it finds the install folder and the log, then checks the staged build, asks the
 * running program to close, carries out the update plan and, if asked, starts the new build. The
 * order matters: a step that fails ends the job before the next one, except that a program that
 * will not close is only logged. Failures travel as text, with an empty string for success, and
 * end on standard error.
 */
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

// Returns 64 lower-case hex digits, or an empty string when the file cannot be opened or the
// library cannot start. The file is read in pieces, so its size does not matter for memory.
std::string sha256_hex(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  if (!in || sodium_init() < 0)
    return {};
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  char buffer[65536];
  while (in) {
    in.read(buffer, sizeof buffer);
    // The last read usually comes up short and sets the stream's failure state, yet its bytes
    // still count. A file of 100000 bytes gives 65536 and then 34464.
    if (in.gcount() > 0)
      crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char *>(buffer),
                                static_cast<unsigned long long>(in.gcount()));
  }
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    // High half first, so byte 0xA7 becomes "a7".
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
  // All processes are asked before the wait begins and share this one deadline, so the wait is
  // about ten seconds in total, however many there are.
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

// Looks for the launch option in first place only and passes the rest on to the program. "--launch
// false x" gives launch off and "x" passed on; "x --launch false" passes on all three.
HelperArgs parse_helper_args(const std::vector<std::string> &args) {
  HelperArgs out;
  std::size_t next = 0;
  if (!args.empty()) {
    const std::string &first = args[0];
    if (first == "--launch") {
      next = 1;
      // A lone "--launch" is used up but leaves the default as it is.
      if (args.size() > 1) {
        out.launch = args[1] != "false";
        next = 2;
      }
    } else if (first.size() >= 9 && first.starts_with("--launch=")) {
      // The prefix is 9 characters long. Anything but exactly "false" after it means launch, even
      // "0" or nothing.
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
  // The first line is the version, used in the message, and the second the digest. Both must be
  // there.
  if (!std::getline(in, version) || !std::getline(in, digest))
    return "updates/versions.txt is missing or incomplete";
  std::string actual = sha256_hex(root / "install" / "selvor");
  if (actual.empty())
    return "install/selvor could not be read";
  // A plain text comparison, so the stored digest must be in lower-case hex without trailing
  // characters.
  if (actual != digest)
    return "install/selvor is not the build that was verified for " + version;
  return {};
}

void append_helper_log(const fs::path &log, const std::string &message) {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
  // Opened for each message and closed on return, so a line is written out before the next step
  // begins. Append mode keeps the lines of earlier runs.
  std::ofstream out(log, std::ios::app | std::ios::binary);
  out << "[" << (secs < 0 ? 0 : secs) << "] " << message << "\n";
}

std::expected<HelperJob, Error> start_helper_job(const fs::path &self,
                                                 const std::vector<std::string> &args) {
  if (!self.has_parent_path())
    return std::unexpected("the update helper has no parent directory");
  fs::path folder = self.parent_path();
  // The install folder is two levels above the helper: /apps/selvor/tools/helper gives
  // /apps/selvor. For /helper the parent is the root, which is its own parent, so it is refused.
  if (!folder.has_parent_path() || folder.parent_path() == folder)
    return std::unexpected("the update helper is not inside Selvor's install folder");
  HelperJob job{folder.parent_path(), folder.parent_path() / "selvor-update-helper.log",
                parse_helper_args(args)};
  append_helper_log(job.log, "======= Starting Selvor update =======");
  return job;
}

std::string apply_helper_job(const HelperJob &job, const std::function<void()> &step_done) {
  // Nothing is touched unless the staged program is the one whose signature was checked.
  if (auto mismatch = staged_update_mismatch(job.root); !mismatch.empty()) {
    append_helper_log(job.log, "Refusing the staged update: " + mismatch);
    return mismatch;
  }
  // Comes after the check, so a refused update leaves the running program alone, and before the
  // plan, so its files are not replaced while it is still closing.
  close_running_program(job.root / "selvor", job.log);
  DiskPlanFiles files;
  auto outcome = apply_update_plan(job.root, update_plan(), files, step_done,
                                   [&](const std::string &m) { append_helper_log(job.log, m); });
  if (!outcome.ok) {
    append_helper_log(job.log, outcome.failure);
    return outcome.failure;
  }
  // Reached only when the whole plan succeeded.
  if (job.args.launch)
    if (auto ec = platform::start_detached(job.root / "selvor", job.args.pass_through))
      return "Could not launch Selvor after the update: " + ec.message();
  return {};
}

std::string helper_error_text(const std::string &failure) {
  constexpr std::size_t limit = 600;
  std::string text = "Error: " + failure;
  if (text.size() <= limit)
    return text;
  // text[cut] is the first byte to be dropped. If a three-byte character starts at 599, byte 600
  // is a continuation byte, so the cut moves back to 599 and the character goes as a whole.
  std::size_t cut = limit;
  // Back to the start of a character: continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;
  text.resize(cut);
  return text + "...\n";
}

void run_update_helper(const fs::path &self, const std::vector<std::string> &args) {
  auto job = start_helper_job(self, args);
  std::string failure = job ? apply_helper_job(*job, [] {}) : job.error().message;
  if (!failure.empty())
    std::fprintf(stderr, "%s\n", helper_error_text(failure).c_str());
}

} // namespace selvor::update
