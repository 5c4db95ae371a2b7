/*
 * Checks how load_profile_tree turns a profile folder on disk into a LoadedProfile, and what it
 * reports when documents are absent, malformed or of the wrong kind. Each table entry writes a
 * small folder, the loader runs over it, and the entry then inspects both the resulting tree and
 * the list of failures. The cases share one temporary directory, so the data folder is emptied
 * before each is arranged. A second test reads the startup trace to see which loading steps ran
 * for a profile without workspaces and for one with a workspace.
 */
#include "core/storage/tree_read/profile_reader.h"

#include "domain/persistence/data_layout.h"
#include "domain/persistence/load_failure.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

using namespace selvor;
using namespace selvor::storage;
using namespace selvor::persistence;

// Builds the smallest workspace document the cases need. The id goes in unescaped, so it must hold
// no quotes or backslashes. Passing another `kind` gives well-formed JSON that the loader refuses.
std::string workspace_json(std::string_view id, std::int64_t order,
                           std::string_view kind = "selvor-workspace") {
  return "{\"kind\":\"" + std::string(kind) + "\",\"schema_version\":1,\"id\":\"" +
         std::string(id) + "\",\"name\":\"" + std::string(id) +
         " name\",\"order\":" + std::to_string(order) + ",\"linked_collections\":[]}";
}

constexpr std::string_view manifest =
    R"({"kind":"selvor-profile","schema_version":1,"profile_id":"p"})";

// Keeps the order of the tree and does not sort, so a comparison with the result also checks the
// loader's ordering.
std::vector<std::string> workspace_ids(const ProfileTree &t) {
  std::vector<std::string> out;
  for (const auto &w : t.workspaces)
    out.push_back(w.id);
  return out;
}

// `arrange` gets the data folder, which does not exist yet, and `check` gets what the load made of
// it. An ASSERT inside `check` leaves only that lambda, so the cases after it still run.
struct Case {
  std::string name;
  std::function<void(const fs::path &)> arrange;
  std::function<void(const LoadedProfile &, const LoadFailures &)> check;
};

class ProfileRead : public ::testing::Test {
protected:
  support::TempDir dir;
  // A subfolder of the temporary directory, so that a case can remove it whole while the trace log
  // beside it stays out of the profile.
  fs::path root() const { return dir.path() / "data"; }
  void workspace(std::string_view id, std::int64_t order) {
    support::write_text_file(workspace_folder_path(root(), id) / "workspace.json",
                             workspace_json(id, order));
  }
};

TEST_F(ProfileRead, DocumentsAreReadOrSkippedOneByOne) {
  const std::vector<Case> cases{
      {"first start: no manifest, nothing else is read",
       [](const fs::path &r) { support::write_text_file(settings_document_path(r), "{broken"); },
       [](const LoadedProfile &p, const LoadFailures &f) {
         // The settings on disk are broken JSON, so an empty failure list shows they were not
         // opened.
         EXPECT_TRUE(f.empty());
         EXPECT_TRUE(p.tree.starter_tab);
         EXPECT_TRUE(p.tree.workspaces.empty());
         EXPECT_FALSE(p.tree.active_workspace_id);
       }},
      {"a folder named selvor.json is no manifest",
       [](const fs::path &r) { fs::create_directories(profile_manifest_path(r)); },
       [](const LoadedProfile &p, const LoadFailures &f) {
         EXPECT_TRUE(f.empty());
         EXPECT_TRUE(p.tree.starter_tab);
       }},
      {"a manifest of another kind is one failure and the rest still reads",
       [this](const fs::path &r) {
         support::write_text_file(profile_manifest_path(r),
                                  R"({"kind":"selvor-ui","schema_version":1})");
         workspace("w", 0);
       },
       [](const LoadedProfile &p, const LoadFailures &f) {
         ASSERT_EQ(f.size(), 1u);
         EXPECT_EQ(workspace_ids(p.tree), std::vector<std::string>{"w"});
         // The starter tab belongs to a profile with nothing in it; a workspace that loads rules
         // it out even though the manifest was refused.
         EXPECT_FALSE(p.tree.starter_tab);
       }},
      {"a missing manifest beside workspaces still reads them, so no save removes them",
       [this](const fs::path &) { workspace("kept", 0); },
       [](const LoadedProfile &p, const LoadFailures &f) {
         EXPECT_TRUE(f.empty());
         EXPECT_EQ(workspace_ids(p.tree), std::vector<std::string>{"kept"});
         EXPECT_EQ(p.tree.active_workspace_id, "kept");
       }},
      {"settings with trailing text is a failure and keeps its bytes for the save",
       [](const fs::path &r) {
         support::write_text_file(profile_manifest_path(r), std::string(manifest));
         support::write_text_file(settings_document_path(r),
                                  R"({"kind":"selvor-settings","schema_version":1} x)");
       },
       [](const LoadedProfile &p, const LoadFailures &f) {
         ASSERT_EQ(f.size(), 1u);
         // The object closes at column 45 and a space follows, so the stray `x` is at column 47.
         EXPECT_EQ(f[0].error, "trailing characters at line 1 column 47");
         ASSERT_EQ(p.unread.files.size(), 1u);
         EXPECT_EQ(p.unread.files[0].filename(), "settings.json");
       }},
      {"a refused document's failure names its path once, beside the reader's message",
       [this](const fs::path &r) {
         support::write_text_file(profile_manifest_path(r), std::string(manifest));
         workspace("w", 0);
         support::write_text_file(ui_document_path(r), R"({"kind":"selvor-ui"})");
         support::write_text_file(session_document_path(r, "w"),
                                  R"({"kind":"selvor-session","schema_version":1,)"
                                  R"("tabs":[],"tabs":[]})");
         // The third refused document: an object that is never closed.
         support::write_text_file(request_secrets_overlay_path(r), "{");
       },
       [](const LoadedProfile &, const LoadFailures &f) {
         ASSERT_EQ(f.size(), 3u);
         for (const auto &failure : f)
           EXPECT_EQ(failure.error.find(failure.path), std::string::npos) << failure.error;
         // Column 20 is the closing brace, where the object ends without the field.
         EXPECT_EQ(f[0].error, "missing field `schema_version` at line 1 column 20");
         // Column 61 is the colon after the second `tabs` key. The session's failure comes last,
         // after those of the ui document and the secrets overlay.
         EXPECT_EQ(f.back().error, "duplicate field `tabs` at line 1 column 61");
         // The message puts the path before each error, so an error that already began with its
         // path would show it twice.
         const auto message = load_failures_message(f);
         ASSERT_TRUE(message);
         EXPECT_EQ(message->find(f[0].path + ": " + f[0].path), std::string::npos) << *message;
       }},
      {"workspaces go by order, then id bytes; a refused one is left alone",
       [this](const fs::path &r) {
         support::write_text_file(profile_manifest_path(r), std::string(manifest));
         workspace("b", 0);
         workspace("a", 0);
         workspace("Z", 0);
         // A negative order sorts before the three workspaces at 0. Those tie and go by id bytes,
         // where `Z` (0x5A) comes before `a` (0x61), giving late, Z, a, b.
         workspace("late", -1);
         support::write_text_file(workspace_folder_path(r, "odd") / "workspace.json",
                                  workspace_json("odd", 0, "selvor-session"));
         support::write_text_file(
             local_session_document_path(r),
             R"({"kind":"selvor-local-session","schema_version":1,"active_workspace":"odd"})");
       },
       [](const LoadedProfile &p, const LoadFailures &f) {
         EXPECT_EQ(workspace_ids(p.tree), (std::vector<std::string>{"late", "Z", "a", "b"}));
         // The session pointer names the refused one: the first listed opens.
         EXPECT_EQ(p.tree.active_workspace_id, "late");
         ASSERT_EQ(f.size(), 1u);
         // The refused folder is also listed as unread, apart from its failure, under its name on
         // disk, which carries a prefix before the id.
         ASSERT_EQ(p.unread.folders.size(), 1u);
         EXPECT_EQ(p.unread.folders[0].filename(), "work--odd");
       }},
      {"session choices are kept only where they still name something",
       [this](const fs::path &r) {
         support::write_text_file(profile_manifest_path(r), std::string(manifest));
         workspace("w", 0);
         // No tab has the id `gone`, so the choice falls to the only tab there is. `__globals__`
         // is kept although no environment with that id is written here.
         support::write_text_file(
             session_document_path(r, "w"),
             R"({"kind":"selvor-session","schema_version":1,"active_request_tab_id":"gone",)"
             R"("active_environment_id":"__globals__","tabs":[{"id":"request-tab-4",)"
             R"("request":{"request":{"method":"GET","url":"http://127.0.0.1/a"}}}]})");
       },
       [](const LoadedProfile &p, const LoadFailures &f) {
         // The streamed text is evaluated only when the expectation fails, so `front()` is not
         // called on an empty list.
         EXPECT_TRUE(f.empty()) << f.front().path << ": " << f.front().error;
         ASSERT_EQ(p.tree.session.tabs.size(), 1u);
         EXPECT_EQ(p.tree.session.active_request_tab_id, "request-tab-4");
         EXPECT_EQ(p.tree.session.active_environment_id, "__globals__");
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, documents of the previous case would be read along with the next one's.
    fs::remove_all(root());
    c.arrange(root());
    LoadFailures failures;
    auto loaded = load_profile_tree(root(), failures);
    c.check(loaded, failures);
  }
}

TEST_F(ProfileRead, TraceLabelsFollowTheStepsThatRan) {
  const fs::path trace = dir.path() / "trace.log";
  setenv("SELVOR_STARTUP_TRACE", trace.c_str(), 1);
  // Returns the labels traced since the last call. The label is a 24-character column after the
  // first 10 characters of a line, padded with spaces that are trimmed here. Removing the log
  // afterwards keeps one load's labels out of the next comparison.
  auto labels = [&] {
    std::vector<std::string> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
      std::string label = line.substr(10, 24);
      label.erase(label.find_last_not_of(' ') + 1);
      out.push_back(label);
    }
    fs::remove(trace);
    return out;
  };
  support::write_text_file(profile_manifest_path(root()), std::string(manifest));
  LoadFailures failures;
  load_profile_tree(root(), failures);
  // With a manifest but no workspace, the load ends after its first step.
  EXPECT_EQ(labels(), std::vector<std::string>{"profile manifest read"});
  workspace("w", 0);
  load_profile_tree(root(), failures);
  EXPECT_EQ(labels(),
            (std::vector<std::string>{"profile manifest read", "overlays read", "snapshots loaded",
                                      "workspace loaded", "session loaded"}));
  // The environment belongs to the whole process, so the variable would otherwise still be set for
  // tests that run later in it.
  unsetenv("SELVOR_STARTUP_TRACE");
}

} // namespace
