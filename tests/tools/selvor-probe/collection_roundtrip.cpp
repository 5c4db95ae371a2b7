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

int run_collection_roundtrip(probe::Args args) {
  if (args.size() != 1) {
    std::fputs("usage: selvor-probe collection roundtrip DIR\n", stderr);
    return 2;
  }
  const fs::path source{std::string(args[0])};
  const support::TempDir temp;
  const fs::path copy = temp.path() / "collection";
  std::error_code ec;
  fs::copy(source, copy, fs::copy_options::recursive, ec);
  int status = 0;
  if (ec) {
    std::fprintf(stderr, "Can't copy %s: %s\n", source.string().c_str(), ec.message().c_str());
    status = 1;
  } else if (auto contents = selvor::opencollection::read_collection_folder(copy); !contents) {
    std::fprintf(stderr, "%s\n", contents.error().message.c_str());
    status = 1;
  } else {
    const auto before = snapshot(copy);
    auto written =
        selvor::opencollection::write_collection_folder(copy, contents->collections.front());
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
