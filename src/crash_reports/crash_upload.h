#pragma once

#include "base/error.h"

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::crash {

// Where crash dumps and their records wait: local/crashes in the data folder.
std::filesystem::path crash_folder();

// One multipart/form-data body: the text parts in order, then the dump as the file part.
struct UploadForm {
  std::string content_type;
  std::string body;
};
UploadForm crash_upload_form(const std::vector<std::pair<std::string, std::string>> &fields,
                             std::string_view dump);

// Posts each pending report of `folder` to `endpoint` and deletes what the service took; the
// number sent, or why the run stopped (the report that failed and later ones stay).
std::expected<std::size_t, Error> upload_crash_reports(const std::filesystem::path &folder,
                                                       const std::string &endpoint);

// The reports waiting in `folder` (dumps with their records), none removed; the line that says
// so at a start: sent now (reports on and the build names `endpoint`), or kept on this
// machine. None when none waits.
std::size_t count_waiting_crash_reports(const std::filesystem::path &folder);
std::optional<std::string> waiting_crash_reports_notice(const std::filesystem::path &folder,
                                                        bool reports_on, std::string_view endpoint);

// Starts the "crash-report-upload" thread when the build names an endpoint; a failure is one
// "crash reports: " line on standard error.
void spawn_crash_report_upload();

} // namespace selvor::crash
