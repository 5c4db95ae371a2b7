// An import is killed with SIGKILL while its collection's files are written: no collection is
// left half written, the next start clears what the killed one left, and importing again
// takes the name.
#include "support/process.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fmt/format.h>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string probe = std::string(SELVOR_BIN_DIR) + "/selvor-probe";

// A Postman collection of `n` requests in one folder.
std::string postman_collection(int n) {
  std::string items;
  for (int i = 0; i < n; ++i)
    items += fmt::format(R"({}{{"name":"Request {}","request":{{"method":"GET",)"
                         R"("url":"https://example.com/items/{}"}}}})",
                         i ? "," : "", i, i);
  return R"({"info":{"name":"Big Import","schema":"https://schema.getpostman.com/json/collection/)"
         R"(v2.1.0/collection.json"},"item":[{"name":"Items","item":[)" +
         items + "]}]}";
}

std::size_t files_in(const fs::path &folder) {
  std::size_t n = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    n += it->is_regular_file();
  return n;
}

// The entries of imported-collections, with the files each holds.
std::map<std::string, std::size_t> imported(const fs::path &data) {
  std::map<std::string, std::size_t> out;
  std::error_code ec;
  for (fs::directory_iterator it(data / "imported-collections", ec), end; !ec && it != end;
       it.increment(ec))
    out[it->path().filename().string()] = files_in(it->path());
  return out;
}

std::string run_probe(const std::vector<std::string> &args, const fs::path &log) {
  std::vector<std::string> argv{probe};
  argv.insert(argv.end(), args.begin(), args.end());
  auto child = support::ChildProcess::spawn(argv, log);
  EXPECT_EQ(child.wait(), 0) << support::read_text_file(log);
  return support::read_text_file(log);
}

TEST(ImportKill, AKilledImportLeavesNoPartialCollection) {
  support::TempDir top;
  const fs::path source = top.path() / "big.postman_collection.json";
  support::write_text_file(source, postman_collection(300));
  const fs::path log = top.path() / "probe.log";
  // The whole collection, as an import that is not killed writes it.
  const fs::path whole_data = top.path() / "whole";
  run_probe({"app", "import", source.string(), "--data", whole_data.string()}, log);
  const auto whole = imported(whole_data);
  ASSERT_EQ(whole.size(), 1u);
  const std::size_t complete = whole.at("Big Import");
  ASSERT_GT(complete, 300u);

  std::mt19937 random(6006);
  int partial_seen = 0;
  for (int round = 0; round < 6; ++round) {
    const fs::path data = top.path() / fmt::format("data-{}", round);
    auto child = support::ChildProcess::spawn(
        {probe, "app", "import", source.string(), "--data", data.string()}, log);
    // Killed once some of the collection's files are on disk, before all of them are.
    for (int i = 0; i < 20000 && files_in(data / "imported-collections") < 20; ++i)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
    ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
    EXPECT_EQ(child.wait(), -1) << support::read_text_file(log);
    for (const auto &[name, files] : imported(data)) {
      if (name.starts_with("."))
        continue;
      // Under a collection's name there is the whole collection or nothing.
      EXPECT_EQ(files, complete) << round << ": " << name;
    }
    partial_seen += !imported(data).empty() && files_in(data / "imported-collections") < complete;

    const std::string started = run_probe({"app", "start", data.string()}, log);
    for (const auto &[name, files] : imported(data))
      EXPECT_EQ(files, complete) << round << ": left after the start: " << name;
    // What is there is listed, and what is listed is there.
    EXPECT_EQ(started.find("\"name\": \"Big Import\"") != std::string::npos,
              imported(data).contains("Big Import"))
        << round << "\n"
        << started;
    // When the killed import left nothing, importing again takes the collection's own name.
    if (imported(data).empty()) {
      const std::string again =
          run_probe({"app", "import", source.string(), "--data", data.string()}, log);
      EXPECT_NE(again.find("imported-collections/Big Import/"), std::string::npos) << again;
      EXPECT_EQ(again.find("Big Import 1"), std::string::npos) << again;
    }
  }
  // The kills came while files were being written, not only before or after.
  EXPECT_GT(partial_seen, 0);
}

// Killed between the last file and the folder's move into place: the whole folder waits beside
// its place, and the start puts it there when a workspace names it, else removes it.
TEST(ImportKill, AWholeFolderGoesInPlaceWhenAWorkspaceNamesIt) {
  support::TempDir top;
  const fs::path source = top.path() / "small.postman_collection.json";
  support::write_text_file(source, postman_collection(3));
  const fs::path log = top.path() / "probe.log";
  for (const bool named : {true, false}) {
    const fs::path data = top.path() / (named ? "named" : "unnamed");
    run_probe({"app", "import", source.string(), "--data", data.string()}, log);
    const fs::path folder = data / "imported-collections" / "Big Import";
    const std::size_t complete = files_in(folder);
    ASSERT_GT(complete, 3u);
    fs::rename(folder, data / "imported-collections" / ".ready-Big Import");
    if (!named)
      for (const auto &entry : fs::recursive_directory_iterator(data / "profile" / "workspaces"))
        if (entry.path().filename() == "workspace.json") {
          std::string text = support::read_text_file(entry.path());
          text.replace(text.find(folder.string()), folder.string().size(), "/nowhere");
          support::write_text_file(entry.path(), text);
        }
    const std::string started = run_probe({"app", "start", data.string()}, log);
    const auto left = imported(data);
    if (named) {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(left.at("Big Import"), complete);
      EXPECT_NE(started.find("\"name\": \"Big Import\""), std::string::npos) << started;
    } else {
      EXPECT_TRUE(left.empty());
    }
  }
}

} // namespace
