#pragma once

#include "base/error.h"
#include "domain/records/request.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace selvor::send {

// Every file of this computer that sending `request` (expanded) reads, in reading order, each
// once: the body file or the multipart file rows, then the OAuth 1.0 private key file.
std::vector<std::string> request_local_files(const RequestState &request);

// Where a send's files go: "scheme://host" with a port that is not the scheme's own. A URL
// without a scheme is read as http, as the transport reads it.
std::string local_files_destination(std::string_view url);

// What this computer lets a send read. A collection, an import or a synced folder can name any
// path, so only the user's own choices count: files picked in a file dialog here (for any
// destination) and files the user agreed to send to one destination.
struct LocalFileTrust {
  std::set<std::string> picked;
  std::map<std::string, std::set<std::string>> confirmed;
  bool operator==(const LocalFileTrust &) const = default;
};

// The files of `files` that `trust` does not let reach `destination`, in their order.
std::vector<std::string> unconfirmed_local_files(const LocalFileTrust &trust,
                                                 std::string_view destination,
                                                 const std::vector<std::string> &files);

// "<data folder>/local/local-files.json": this computer's, never part of a shared folder.
std::filesystem::path local_file_trust_path(const std::filesystem::path &data_folder);
std::string local_file_trust_text(const LocalFileTrust &trust);
// Entries of another shape are left out; a text that is not a JSON object is an error.
std::expected<LocalFileTrust, Error> parse_local_file_trust(std::string_view text);
// A missing file is no trust; an unreadable one is no trust too (it only makes sends ask).
LocalFileTrust load_local_file_trust(const std::filesystem::path &file);
std::expected<void, Error> save_local_file_trust(const std::filesystem::path &file,
                                                 const LocalFileTrust &trust);

// Files a send was not allowed to read, and where they would have gone.
struct LocalFilesRefusal {
  std::string destination;
  std::vector<std::string> files;
  // Where the request went first when a redirect would have carried the files on; empty when
  // the request itself was to go to `destination`.
  std::string redirected_from;
};

// What one execution may read, with its named runs: the trust as the send started. Shared by
// the copies of its run context; the refusal is written from the transfer thread.
class LocalFileGate {
public:
  LocalFileGate() = default;
  explicit LocalFileGate(LocalFileTrust trust, bool read_all = false)
      : trust_(std::move(trust)), read_all_(read_all) {}

  // None when `wire` may be sent as it is; else why not, the refusal kept for the window.
  std::optional<std::string> refuse(const RequestState &wire);
  // The same for a redirect from `from_url` that would carry the body of `wire` on to
  // `next_url`: the body's files must be let reach that destination too.
  std::optional<std::string> refuse_redirect(const RequestState &wire, std::string_view from_url,
                                             std::string_view next_url);
  std::optional<LocalFilesRefusal> refusal() const;

private:
  std::optional<std::string> keep_refusal(LocalFilesRefusal refusal);
  LocalFileTrust trust_;
  // A caller without a window, told to read every file.
  bool read_all_ = false;
  mutable std::mutex mutex_;
  std::optional<LocalFilesRefusal> refused_;
};

// The exchange's redirect check for a send of `wire` through `gate`; `wire` outlives the
// exchange.
std::function<std::optional<std::string>(const std::string &from, const std::string &to)>
redirect_file_check(std::shared_ptr<LocalFileGate> gate, const RequestState &wire);

// "Not sent: /a/b.bin was not confirmed for http://host"; for a redirect, "Redirect to
// http://other not followed: /a/b.bin was not confirmed for http://other".
std::string local_files_refused_text(const LocalFilesRefusal &refusal);

// The folder that relative body file paths of a saved request are read from: its own file's
// folder, for a request of a collection linked from `linked_folder`; none for any other.
std::optional<std::filesystem::path>
request_files_folder(const std::filesystem::path &linked_folder, std::string_view request_id);

} // namespace selvor::send
