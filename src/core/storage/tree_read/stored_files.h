#pragma once

#include "domain/documents/envelope.h"
#include "domain/persistence/load_failure.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The file and folder reads every reader of the data folder shares. None of them fails as a
// whole: a missing file or folder is absent, anything else that goes wrong is a failure.
namespace selvor::storage {

using persistence::LoadFailures;
namespace fs = std::filesystem;

// The text of a file; none for a missing one (no failure) and for one that cannot be read as
// UTF-8 text (a failure with the system's text).
std::optional<std::string> read_stored_text(const fs::path &path, LoadFailures &failures);

// A refused JSON document: the failure's path, and as its text the reader's message (with its
// line and column) or the envelope check's text.
void record_document_failure(LoadFailures &failures, const fs::path &path,
                             const DocumentFailure &failure);

// A stored JSON document of one kind, read whole; none when missing or refused.
template <class T>
std::optional<T> read_json_document(const fs::path &path, std::string_view kind,
                                    LoadFailures &failures) {
  auto text = read_stored_text(path, failures);
  if (!text)
    return std::nullopt;
  auto doc = read_stored_document<T>(*text, kind);
  if (!doc) {
    record_document_failure(failures, path, doc.error());
    return std::nullopt;
  }
  return std::move(*doc);
}

// The sub-folders of a folder, sorted by path. Symbolic links are not entered, so a link
// cannot lead a reader out of the data folder or round in a loop.
std::vector<fs::path> list_subfolders(const fs::path &folder, LoadFailures &failures);

// Every file below the folder whose extension is exactly "yml", at any depth, sorted by path
// component by component; links are not followed.
std::vector<fs::path> collect_yml_files(const fs::path &folder, LoadFailures &failures);

// "path: message".
std::string with_path(const fs::path &path, std::string_view message);

// A failure of the file at `path`. An entry's error names its file in its text; the failure
// already carries the path, so the text loses that prefix and the message shows it once.
void record_file_failure(LoadFailures &failures, const fs::path &path, std::string text);

} // namespace selvor::storage
