/*
 * Words the start-up notice about waiting crash reports and posts them to the build's endpoint as
 * multipart forms. The folder itself is the queue: a dump and its record share a name, and a pair
 * leaves when the service answers 2xx or when its record cannot be read. A failed send or a
 * refusal ends the run and leaves that pair for a later one. The work runs on a detached thread
 * that reports a failure on standard error and nowhere else.
 */
#include "crash_reports/crash_upload.h"

#include "app/build_info.h"
#include "base/hex.h"
#include "base/read_file.h"
#include "base/try.h"
#include "core/storage/data_root.h"
#include "core/transport/http_client.h"
#include "domain/crash/crash_record.h"
#include "domain/response/reason_phrase.h"
#include "domain/text/blank.h"
#include "platform/crash_handlers.h"
#include "platform/secure_random.h"
#include "platform/thread_name.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <thread>

namespace selvor::crash {
namespace fs = std::filesystem;
namespace {

// The error_code overloads keep a failed removal from throwing in the middle of a run. The dump
// goes first: a record left alone is not counted as waiting, since the count starts from dumps.
void remove_pair(const fs::path &dump, const fs::path &record) {
  std::error_code ec;
  fs::remove(dump, ec);
  fs::remove(record, ec);
}

} // namespace

fs::path crash_folder() { return resolve_data_root() / "local" / "crashes"; }

UploadForm crash_upload_form(const std::vector<std::pair<std::string, std::string>> &fields,
                             std::string_view dump) {
  std::array<std::uint8_t, 16> random{};
  platform::fill_secure_random(random);
  // A random boundary, because the dump is arbitrary binary and is not searched for a clash.
  std::string boundary =
      "selvor-" + hex_text(std::string_view(reinterpret_cast<const char *>(random.data()), 16));
  UploadForm form;
  form.content_type = "multipart/form-data; boundary=" + boundary;
  for (const auto &[name, value] : fields)
    form.body += fmt::format("--{}\r\nContent-Disposition: form-data; name=\"{}\"\r\n\r\n{}\r\n",
                             boundary, name, value);
  form.body += fmt::format("--{}\r\nContent-Disposition: form-data; name=\"upload_file_minidump\"; "
                           "filename=\"minidump.dmp\"\r\nContent-Type: "
                           "application/octet-stream\r\n\r\n",
                           boundary);
  // Appended as raw bytes: the view carries its length, so zero bytes inside the dump do not cut
  // it short.
  form.body.append(dump);
  // The leading line break belongs to the delimiter, not to the dump; the two dashes after the
  // boundary close the whole body.
  form.body += fmt::format("\r\n--{}--\r\n", boundary);
  return form;
}

std::expected<std::size_t, Error> upload_crash_reports(const fs::path &folder,
                                                       const std::string &endpoint) {
  auto client = transport::HttpClient::default_client();
  std::size_t sent = 0;
  for (const auto &[dump, record_path] :
       list_pending_crash_reports(folder, fs::file_time_type::clock::now())) {
    auto text = whole_file_if_readable(record_path);
    // An unreadable file and text that does not parse both end as nullopt, and the dump is deleted
    // with its record, uncounted.
    auto record = text ? read_crash_record(*text) : std::nullopt;
    if (!record) {
      remove_pair(dump, record_path);
      continue;
    }
    // The dump server's fallback session carries this text when no session record reached it. Such
    // a pair is neither sent nor deleted, so it still counts as waiting.
    if (record->session.commit_sha == "no sha")
      continue;
    auto bytes = whole_file_if_readable(dump);
    if (!bytes)
      continue;
    auto form = crash_upload_form(crash_report_fields(*record), *bytes);
    transport::HttpRequest request;
    request.method = "POST";
    request.url = endpoint;
    request.headers = {{"Content-Type", form.content_type}};
    request.body = std::move(form.body);
    request.timeout_secs = 60;
    const auto response = SELVOR_TRY(client.send(request));
    // A 204 deletes the pair; a 302 or 503 that arrives here stops the run, and the pairs sent
    // before it stay deleted.
    if (response.status < 200 || response.status > 299) {
      auto phrase = reason_phrase(response.status);
      return std::unexpected(Error(fmt::format("upload rejected with {} {}", response.status,
                                               phrase.empty() ? "<unknown status code>" : phrase)));
    }
    // Deleted after the answer, so that a process that ends in between sends a report twice rather
    // than losing it.
    remove_pair(dump, record_path);
    ++sent;
  }
  return sent;
}

std::size_t count_waiting_crash_reports(const fs::path &folder) {
  std::size_t n = 0;
  std::error_code ec;
  // A missing folder sets `ec` at construction and gives 0; increment(ec) is used because ++ would
  // throw.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".dmp")
      continue;
    // Its own code: a failed look-up of one record must not set `ec`, which would end the walk.
    std::error_code record_ec;
    n += fs::is_regular_file(fs::path(it->path()).replace_extension("json"), record_ec);
  }
  return n;
}

std::optional<std::string> waiting_crash_reports_notice(const fs::path &folder, bool reports_on,
                                                        std::string_view endpoint) {
  // Counted from the folder as it is now, so ask before the upload thread starts deleting pairs.
  const std::size_t n = count_waiting_crash_reports(folder);
  if (n == 0)
    return std::nullopt;
  const std::string what =
      n == 1 ? std::string("1 crash report") : fmt::format("{} crash reports", n);
  const bool sent = reports_on && !trim_unicode(endpoint).empty();
  if (sent)
    return fmt::format("Selvor closed unexpectedly before: sending {} (secrets masked)", what);
  // With reports_on true this point is reached only for a blank endpoint, hence the two endings.
  return fmt::format("Selvor closed unexpectedly before: {} (secrets masked) {} in {}; {}", what,
                     n == 1 ? "waits" : "wait", folder.string(),
                     reports_on ? "this build sends no crash reports"
                                : "crash reports are off, so nothing is sent");
}

// Does not ask whether reports are switched on; the caller decides that.
void spawn_crash_report_upload() {
  std::string endpoint(trim_unicode(crash_upload_endpoint()));
  if (endpoint.empty())
    return;
  try {
    std::thread([endpoint] {
      platform::set_current_thread_name("crash-report-upload");
      // A signal stack belongs to one thread, so this one needs its own for a stack overflow to be
      // caught.
      platform::install_crash_signal_stack();
      auto result = upload_crash_reports(crash_folder(), endpoint);
      if (!result)
        std::fprintf(stderr, "crash reports: %s\n", result.error().message.c_str());
    }).detach();
  } catch (const std::system_error &) {
    // No thread: the reports wait for the next start.
  }
}

} // namespace selvor::crash
