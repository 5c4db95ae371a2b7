#pragma once

#include "domain/persistence/profile_tree_snapshot.h"
#include "domain/response/last_response_mark.h"
#include "domain/response/response_record.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

// Responses kept across restarts: a document per response and its body, compressed, in a file
// named by its digest.
namespace selvor::storage {

// The response as it is stored, under a new id, its body shared with `response`; the body's
// reference is made when it is written, off the main thread.
persistence::ResponseToStore response_to_store(const ResponseRecord &response);

// A stored response read back with its body checked against its digest; none when it is not
// there or does not read.
std::optional<ResponseRecord> load_stored_response(const std::filesystem::path &data_folder,
                                                   const std::string &response_id);
// How a stored response ended, from its document alone (its body is not read); none when it
// is not there or does not read.
std::optional<LastResponseMark> load_stored_response_mark(const std::filesystem::path &data_folder,
                                                          const std::string &response_id);

} // namespace selvor::storage
