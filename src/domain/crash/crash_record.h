#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {

// The running process as a crash report names it.
struct SessionInfo {
  std::string session_id;
  std::string version;
  std::string binary;
  std::string release_channel;
  std::string commit_sha;
};

// The last panic before a crash.
struct PanicInfo {
  std::string message;
  std::string location;
};

struct CrashRecord {
  SessionInfo session;
  std::optional<PanicInfo> panic;
  std::optional<std::string> minidump_error;
  std::string os;
  std::string arch;
};

// Compact JSON, keys in the order above.
std::string session_info_json(const SessionInfo &s);
std::string panic_info_json(const PanicInfo &p);
std::string crash_record_json(const CrashRecord &r);

// One JSON value, white space around it allowed; none when a required field is missing or of
// the wrong type.
std::optional<SessionInfo> read_session_info(std::string_view text);
std::optional<PanicInfo> read_panic_info(std::string_view text);
std::optional<CrashRecord> read_crash_record(std::string_view text);

// The service's form fields of a report, in order; the panic message and the dump error masked.
std::vector<std::pair<std::string, std::string>> crash_report_fields(const CrashRecord &r);

// The platform word the crash service files our reports under.
inline constexpr std::string_view crash_report_platform = "native";

// The (dump, record) pairs waiting in `folder`, by dump path; dumps older than 30 days go,
// with their records, on the way. Dumps without a record stay and are not listed.
std::vector<std::pair<std::filesystem::path, std::filesystem::path>>
list_pending_crash_reports(const std::filesystem::path &folder,
                           std::filesystem::file_time_type now);

} // namespace selvor
