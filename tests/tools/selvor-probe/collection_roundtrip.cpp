/*
 * Writes a copy of a collection folder back and prints the path of each file whose bytes the write
 * changed or added. The folder is first copied to a temporary place, so reading and writing work
 * on the copy and the source is only read. Resolving the path, copying, reading and writing run in
 * that order, and a failure in one skips the rest. Changed paths go to stdout and messages to
 * stderr; the exit status is 0 even when files changed.
 */
#include "probe.h"

#include "domain/opencollection/collection_folder.h"
#include "domain/opencollection/collection_write.h"
#include "support/process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

std::map<fs::path, std::string> snapshot(const fs::path &root) {
  std::map<fs::path, std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().lexically_relative(root)] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return files;
}

// Copies the folder as the reader reads it: links are not followed (a link's target may lie
// outside the folder, and its content is not the collection's), and each one left out is said.
void copy_as_read(const fs::path &from, const fs::path &to, std::error_code &ec) {
  fs::create_directories(to, ec);
  if (ec)
    return;
  // The walk gives a folder before its contents, so the target folder exists by the time a file is
  // copied into it.
  fs::recursive_directory_iterator it(from, fs::directory_options::none, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::directory_entry &entry = *it;
    const fs::path target = to / entry.path().lexically_relative(from);
    // Kept apart from ec, which ends the loop: an entry whose kind can't be read is passed over
    // and the copy goes on.
    std::error_code kind_ec;
    // Asked first, because the two kind checks below follow links and would answer for the target.
    if (entry.is_symlink(kind_ec)) {
      std::fprintf(stderr, "Skipping %s: a link: links are not followed and are left out\n",
                   entry.path().string().c_str());
      continue;
    }
    if (entry.is_directory(kind_ec))
      fs::create_directory(target, ec);
    else if (entry.is_regular_file(kind_ec))
      fs::copy_file(entry.path(), target, ec);
  }
}

int run_collection_roundtrip(probe::Args args) {
  if (args.size() != 1) {
    std::fputs("usage: selvor-probe collection roundtrip DIR\n", stderr);
    return 2;
  }
  std::error_code ec;
  // Fails when DIR doesn't exist; ec then skips the copy and the message below reports it.
  const fs::path source = fs::canonical(fs::path(std::string(args[0])), ec);
  const support::TempDir temp;
  const fs::path copy = temp.path() / "collection";
  if (!ec)
    copy_as_read(source, copy, ec);
  int status = 0;
  if (ec) {
    std::fprintf(stderr, "Can't copy %s: %s\n", std::string(args[0]).c_str(), ec.message().c_str());
    status = 1;
  } else if (auto contents = selvor::opencollection::read_collection_folder(copy); !contents) {
    std::fprintf(stderr, "%s\n", contents.error().message.c_str());
    status = 1;
  } else {
    // Taken after reading and before writing, so that the comparison below shows only what the
    // write did.
    const auto before = snapshot(copy);
    std::vector<selvor::opencollection::SkippedFile> left_as_is;
    auto written = selvor::opencollection::write_collection_folder(
        copy, contents->collections.front(), &left_as_is);
    for (const auto &file : left_as_is)
      std::fprintf(stderr, "Left as it is: %s: %s\n", file.path.c_str(), file.reason.c_str());
    if (!written) {
      std::fprintf(stderr, "%s\n", written.error().message.c_str());
      status = 1;
    } else {
      for (const auto &[path, text] : snapshot(copy)) {
        auto old = before.find(path);
        if (old == before.end() || old->second != text) {
          std::printf("%s\n", path.string().c_str());
        }
      }
    }
  }
  return status;
}

} // namespace

SELVOR_PROBE_COMMAND(
    "collection roundtrip",
    "collection roundtrip DIR  write a copy of a collection back, list changed files",
    run_collection_roundtrip);
