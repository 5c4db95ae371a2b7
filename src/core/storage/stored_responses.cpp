#include "core/storage/stored_responses.h"

#include "base/read_file.h"
#include "domain/documents/stored_response_document.h"
#include "domain/persistence/data_layout.h"
#include "domain/uuid/uuid.h"

#include <fstream>
#include <iterator>

namespace selvor::storage {

namespace fs = std::filesystem;

namespace {

// Only a plain file is read: a pipe or device in its place would block the main thread on the
// open. The document must be one itself (a link in its place gives none); a blob may be
// reached through a link.
std::optional<std::string> plain_file_bytes(const fs::path &path, bool follow_links) {
  std::error_code ec;
  const auto status = follow_links ? fs::status(path, ec) : fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status))
    return std::nullopt;
  return whole_file_if_readable(path);
}

// The response's document; none when it is missing, unreadable or names another response.
std::optional<StoredResponse> stored_document(const fs::path &data_folder,
                                              const std::string &response_id) {
  const auto text =
      plain_file_bytes(persistence::response_document_path(data_folder, response_id), false);
  if (!text)
    return std::nullopt;
  auto stored = read_stored_response(*text);
  if (!stored || stored->id != response_id)
    return std::nullopt;
  return std::move(*stored);
}

} // namespace

persistence::ResponseToStore response_to_store(const ResponseRecord &response) {
  persistence::ResponseToStore out;
  StoredResponse &s = out.response;
  s.id = uuid_v7();
  s.error = response.error;
  s.status = response.status;
  s.status_text = response.status_text;
  s.ok = response.ok;
  s.duration_ms = response.duration_ms;
  s.size_bytes = response.size_bytes;
  s.headers = response.headers;
  s.test_results = response.test_results;
  // The bytes as received: the body is their lossy text when they were not UTF-8.
  // An empty body has no body file: the document then has no body reference.
  if (!response.error) {
    out.body = (response.raw ? *response.raw : response.body).share();
    if (out.body && out.body->empty())
      out.body.reset();
  }
  return out;
}

// Any failure gives none, with no message: a tab opening a saved request then shows no
// response, as for one never sent. Ids are not checked for a digest's form: responses are
// named by UUIDs, and the document path makes any id a safe file name.
std::optional<ResponseRecord> load_stored_response(const fs::path &data_folder,
                                                   const std::string &response_id) {
  auto stored = stored_document(data_folder, response_id);
  if (!stored)
    return std::nullopt;
  ResponseRecord r;
  r.error = stored->error;
  r.status = stored->status;
  r.status_text = stored->status_text;
  r.ok = stored->ok;
  r.duration_ms = stored->duration_ms;
  r.size_bytes = stored->size_bytes;
  r.headers = stored->headers;
  r.test_results = stored->test_results;
  if (stored->body) {
    if (check_blob_reference(*stored->body))
      return std::nullopt;
    const auto bytes =
        plain_file_bytes(persistence::local_file_path(data_folder, stored->body->path), true);
    if (!bytes)
      return std::nullopt;
    auto body = check_response_blob(*stored->body, *bytes);
    if (!body)
      return std::nullopt;
    take_received_bytes(r, std::move(*body), is_image_media_type(r.headers));
  }
  return r;
}

std::optional<LastResponseMark> load_stored_response_mark(const fs::path &data_folder,
                                                          const std::string &response_id) {
  const auto stored = stored_document(data_folder, response_id);
  if (!stored)
    return std::nullopt;
  return LastResponseMark{stored->error.has_value(), stored->status};
}

} // namespace selvor::storage
