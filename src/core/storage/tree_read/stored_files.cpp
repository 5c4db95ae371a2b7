#include "core/storage/tree_read/stored_files.h"

#include "domain/opencollection/environments.h"

#include <algorithm>

namespace selvor::storage {

std::string with_path(const fs::path &path, std::string_view message) {
  return path.string() + ": " + std::string(message);
}

void record_file_failure(LoadFailures &failures, const fs::path &path, std::string text) {
  const std::string prefix = path.string() + ": ";
  if (text.starts_with(prefix))
    text.erase(0, prefix.size());
  failures.push_back({path.string(), std::move(text)});
}

std::optional<std::string> read_stored_text(const fs::path &path, LoadFailures &failures) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found)
    return std::nullopt;
  if (ec) {
    persistence::record_io_failure(failures, path.string(), ec);
    return std::nullopt;
  }
  auto text = opencollection::read_utf8_file(path);
  if (!text) {
    failures.push_back({path.string(), text.error().message});
    return std::nullopt;
  }
  return std::move(*text);
}

void record_document_failure(LoadFailures &failures, const fs::path &path,
                             const DocumentFailure &failure) {
  // The message puts the path in front of the text: a path inside the text would show twice.
  failures.push_back({path.string(), failure.text()});
}

namespace {

// Entries of a folder with their own (not followed) type; none for a missing folder. Links are
// not followed here either, as in the collection walk: the program never makes one in the data
// folder, and a repository that git sync pulls could carry a link to any folder or file of this
// machine, whose .yml files would then be read in and pushed back.
template <class Visit>
void for_each_entry(const fs::path &folder, LoadFailures &failures, Visit visit) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    if (ec != std::errc::no_such_file_or_directory)
      persistence::record_io_failure(failures, folder.string(), ec);
    return;
  }
  for (fs::directory_iterator end; it != end;) {
    std::error_code entry_ec;
    const auto type = it->symlink_status(entry_ec).type();
    visit(it->path(), entry_ec ? fs::file_type::unknown : type);
    it.increment(ec);
    if (ec) {
      persistence::record_io_failure(failures, folder.string(), ec);
      return;
    }
  }
}

bool has_yml_extension(const fs::path &path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot != 0 && name.substr(dot + 1) == "yml";
}

void collect_into(const fs::path &folder, LoadFailures &failures, std::vector<fs::path> &out) {
  for_each_entry(folder, failures, [&](const fs::path &path, fs::file_type type) {
    if (type == fs::file_type::directory)
      collect_into(path, failures, out);
    else if (type != fs::file_type::symlink && has_yml_extension(path))
      out.push_back(path);
  });
}

} // namespace

std::vector<fs::path> list_subfolders(const fs::path &folder, LoadFailures &failures) {
  std::vector<fs::path> out;
  for_each_entry(folder, failures, [&](const fs::path &path, fs::file_type type) {
    if (type == fs::file_type::directory)
      out.push_back(path);
  });
  std::stable_sort(out.begin(), out.end());
  return out;
}

std::vector<fs::path> collect_yml_files(const fs::path &folder, LoadFailures &failures) {
  std::vector<fs::path> out;
  collect_into(folder, failures, out);
  std::stable_sort(out.begin(), out.end());
  return out;
}

} // namespace selvor::storage
