// The runner's newman table: each case of tests/fixtures/runner/newman is a collection run
// written once for newman and for Selvor; Selvor's run reads as newman 6.2.2 reported it
// (NAME.out, made by generate.sh), or as NAME.selvor.out where the folder's README says why
// Selvor differs.
#include "core/storage/tree_read/workspace_reader.h"
#include "features/runner/data_file.h"
#include "features/runner/run_start.h"
#include "features/runner/runner_tabs.h"
#include "support/peers.h"
#include "support/process.h"
#include "tests/features/request/send/send_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace selvor::runner {
namespace {

namespace fs = std::filesystem;

fs::path table() { return fs::path(SELVOR_SOURCE_DIR) / "tests/fixtures/runner/newman"; }

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(table() / "selvor"))
    if (e.is_directory())
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> expected_lines(const std::string &name) {
  auto file = table() / "expected" / (name + ".selvor.out");
  if (!fs::exists(file))
    file = table() / "expected" / (name + ".out");
  std::istringstream in(support::read_text_file(file));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

const FolderNode *folder_named(const std::vector<CollectionNode> &nodes, const std::string &name) {
  for (const auto &n : nodes)
    if (const auto *f = std::get_if<FolderNode>(&n)) {
      if (f->name == name)
        return f;
      if (const auto *inner = folder_named(f->children, name))
        return inner;
    }
  return nullptr;
}

class NewmanRunnerTable : public ::testing::TestWithParam<std::string> {};

TEST_P(NewmanRunnerTable, RunReadsAsNewmanReported) {
  const std::string name = GetParam();
  support::TempDir dir;
  const auto folder = dir.path() / name;
  fs::copy(table() / "selvor" / name, folder, fs::copy_options::recursive);
  support::write_text_file(folder / "environments/E.yml",
                           "name: E\nvariables:\n  - name: host\n    value: \"" +
                               support::HttpbinPeer::shared().url("") + "\"\n");
  storage::LoadFailures failures;
  auto collection =
      storage::load_linked_collection(LinkedCollection{"c1", folder.string()}, {}, failures);
  ASSERT_TRUE(collection);
  ASSERT_FALSE(collection->environments.empty());
  collection->selected_environment_id = collection->environments.front().id;
  std::optional<std::string> folder_id;
  if (name == "next_outside")
    folder_id = folder_named(collection->items, "F")->id;

  testing::SendFixture f;
  collections_mut(f.app()).push_back(std::move(*collection));
  f.update([&](SelvorApp &a, gui::App &) { open_runner_tab(a, "c1", folder_id); });
  auto &tab = f.app().shell.tabs.runner_tabs.front();
  if (name == "iterations")
    tab.iterations = 2;
  if (const auto data = table() / "selvor" / (name + ".csv"); fs::exists(data))
    tab.data_rows = read_data_file(data).value();
  f.update([](SelvorApp &a, gui::App &) { run_or_resume(a); });
  ASSERT_TRUE(f.run_until([&] { return tab.run && !tab.run->running(); }));

  std::vector<std::string> got;
  for (const auto &r : tab.run->results) {
    const char *kind = r.skip_reason ? "SKIP" : r.outcome && r.outcome->error ? "ERROR" : "REQUEST";
    got.push_back(std::string(kind) + " " + std::to_string(r.iteration) + " " + r.request_name);
    if (r.note)
      got.push_back("NOTE " + *r.note);
    for (const auto &t : r.outcome ? r.outcome->test_results : r.tests)
      got.push_back(t.passed ? "PASS " + t.name : "FAIL " + t.name + ": " + t.error.value_or(""));
  }
  EXPECT_EQ(got, expected_lines(name));
}

INSTANTIATE_TEST_SUITE_P(Newman, NewmanRunnerTable, ::testing::ValuesIn(case_names()),
                         [](const auto &info) { return info.param; });

} // namespace
} // namespace selvor::runner
