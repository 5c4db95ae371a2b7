// The runner's peer tables: each case of tests/fixtures/runner/newman (Postman scripts) and
// tests/fixtures/runner/bru (Bruno scripts) is a collection run written once for the peer and
// for Selvor; Selvor's run reads as newman 6.2.2 or bru 4.3.0 reported it (NAME.out, made by
// generate.sh), or as NAME.selvor.out where the folder's README says why Selvor differs.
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

// One peer case: `table` is the peer's folder and `name` a case folder under its `selvor`
// directory. The same name also finds the expected output and the optional .iterations, .csv and
// .json files beside the case.
struct TableCase {
  fs::path table;
  std::string name;
};

// GoogleTest finds this overload through the argument's namespace and prints a failing parameter
// as, for example, `newman/next_outside`.
void PrintTo(const TableCase &c, std::ostream *out) {
  *out << c.table.filename().string() << "/" << c.name;
}

// Evaluated while the parameterized tests are registered, before a test body runs. A missing
// `selvor` folder makes the directory iterator throw. Plain files beside the case folders are data
// for a case, so they are passed over.
std::vector<TableCase> case_names(const std::string &peer) {
  const auto table = fs::path(SELVOR_SOURCE_DIR) / "tests/fixtures/runner" / peer;
  std::vector<TableCase> cases;
  for (const auto &e : fs::directory_iterator(table / "selvor"))
    if (e.is_directory())
      cases.push_back({table, e.path().filename().string()});
  // Directory iteration has no specified order; sorting keeps the order of the tests the same on
  // every machine.
  std::sort(cases.begin(), cases.end(),
            [](const TableCase &a, const TableCase &b) { return a.name < b.name; });
  return cases;
}

std::vector<std::string> expected_lines(const fs::path &table, const std::string &name) {
  auto file = table / "expected" / (name + ".selvor.out");
  if (!fs::exists(file))
    file = table / "expected" / (name + ".out");
  std::istringstream in(support::read_text_file(file));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

// Searches depth first, a folder before its children, and returns the first match or null. The
// pointer refers into `nodes`, so it holds only while that tree is neither changed nor moved.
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

class RunnerPeerTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(RunnerPeerTable, RunReadsAsThePeerReported) {
  const auto &[table, name] = GetParam();
  support::TempDir dir;
  const auto folder = dir.path() / name;
  // The case is copied because the host is written into its files below; the fixture itself stays
  // as it is.
  fs::copy(table / "selvor" / name, folder, fs::copy_options::recursive);
  const std::string origin = support::HttpbinPeer::shared().url("");
  // A case with no environment holds the host as a collection variable.
  const bool environment = fs::exists(folder / "environments");
  if (environment) {
    support::write_text_file(folder / "environments/E.yml",
                             "name: E\nvariables:\n  - name: host\n    value: \"" + origin +
                                 "\"\n");
  } else {
    std::string text = support::read_text_file(folder / "opencollection.yml");
    // 11 is the length of `{{HTTPBIN}}`. Only the first occurrence is replaced, and a file without
    // the placeholder makes `replace` throw std::out_of_range.
    text.replace(text.find("{{HTTPBIN}}"), 11, origin);
    support::write_text_file(folder / "opencollection.yml", text);
  }
  storage::LoadFailures failures;
  auto collection =
      storage::load_linked_collection(LinkedCollection{"c1", folder.string()}, {}, failures);
  ASSERT_TRUE(collection);
  // Checks that the loader found an environment exactly when the folder has one, which also makes
  // `front()` below valid.
  ASSERT_EQ(collection->environments.empty(), !environment);
  if (environment)
    collection->selected_environment_id = collection->environments.front().id;
  std::optional<std::string> folder_id;
  // This case runs folder F alone, so its request outside F is not in the run. The id is copied
  // out here, before the collection is moved into the app.
  if (name == "next_outside")
    folder_id = folder_named(collection->items, "F")->id;

  testing::SendFixture f;
  collections_mut(f.app()).push_back(std::move(*collection));
  f.update([&](SelvorApp &a, gui::App &) { open_runner_tab(a, "c1", folder_id); });
  auto &tab = f.app().shell.tabs.runner_tabs.front();
  std::optional<std::uint32_t> count;
  // One assignment fills both `count` and the tab's iterations. Without the file `count` stays
  // empty, and that empty value is what a data file's run gets as `data_iterations` below.
  if (const auto file = table / "selvor" / (name + ".iterations"); fs::exists(file))
    tab.iterations =
        *(count = static_cast<std::uint32_t>(std::stoul(support::read_text_file(file))));
  for (const char *kind : {".csv", ".json"})
    if (const auto data = table / "selvor" / (name + kind); fs::exists(data)) {
      tab.data_rows = read_data_file(data, &tab.data_kinds).value();
      tab.data_iterations = count;
    }
  f.update([](SelvorApp &a, gui::App &) { run_or_resume(a); });
  ASSERT_TRUE(f.run_until([&] { return tab.run && !tab.run->running(); }));

  std::vector<std::string> got;
  for (const auto &r : tab.run->results) {
    // A skip reason wins over an error, and a result with neither reads as REQUEST, giving lines
    // such as `REQUEST 0 a`. Failed tests do not change this word; they get FAIL lines of their
    // own.
    const char *kind = r.skip_reason ? "SKIP" : r.outcome && r.outcome->error ? "ERROR" : "REQUEST";
    got.push_back(std::string(kind) + " " + std::to_string(r.iteration) + " " + r.request_name);
    if (r.note)
      got.push_back("NOTE " + *r.note);
    // A result without an outcome still can carry tests, which are then taken from the result
    // itself.
    for (const auto &t : r.outcome ? r.outcome->test_results : r.tests)
      got.push_back(t.passed ? "PASS " + t.name : "FAIL " + t.name + ": " + t.error.value_or(""));
  }
  EXPECT_EQ(got, expected_lines(table, name));
}

// The case name becomes the test name's suffix, so each folder name must be unique within its peer
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Newman, RunnerPeerTable, ::testing::ValuesIn(case_names("newman")),
                         [](const auto &info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Bru, RunnerPeerTable, ::testing::ValuesIn(case_names("bru")),
                         [](const auto &info) { return info.param.name; });

} // namespace
} // namespace selvor::runner
