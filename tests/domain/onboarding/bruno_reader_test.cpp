/*
 * Builds Bruno's data folder and collections in a temporary home and checks what discovery lists
 * from them. Candidates come from the recently opened list, then the workspace file, then the
 * default folder, and a folder found twice keeps its first entry. Other cases cover a missing
 * workspace, unusable preferences and the choice of data folder. The fixture in discover_home.h
 * redirects the environment, so paths must lie under home().
 */
#include "discover_home.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor::onboarding;
using discover_test::folder_state;
namespace fs = std::filesystem;

class BrunoDiscover : public discover_test::DiscoverHome {
protected:
  // This is where the data folder falls when XDG_CONFIG_HOME is unset, as SetUp leaves it.
  fs::path data() const { return home() / ".config/bruno"; }
  // Writes bruno.json and the given number of request files, r0.bru onwards. With nested set,
  // r0.bru goes into sub, so a count that stayed in the top folder would come out one short. The
  // name is pasted into the JSON unescaped and must hold no quotes or backslashes.
  void bruno_collection(const fs::path &relative, const std::string &name, int requests,
                        bool nested = false) const {
    write(relative / "bruno.json", "{\"version\":\"1\",\"name\":\"" + name + "\"}");
    for (int i = 0; i < requests; ++i)
      write(relative / (nested && i == 0 ? "sub/r0.bru" : "r" + std::to_string(i) + ".bru"),
            "meta {\n  name: r\n}\n");
  }
};

// The count is of the requests the import brings: the real collection's five .bru files are
// its settings, an environment and three requests.
TEST_F(BrunoDiscover, CountsTheRequestFilesTheImportBrings) {
  const fs::path source =
      fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import" / "bruno" / "GarciaDan__bruno-cli-ci-example";
  const fs::path copy = make_folder("code/ci-example");
  // The target exists already, so the fixture's contents land directly in it and not in a
  // subfolder named after the source.
  fs::copy(source, copy, fs::copy_options::recursive);
  write(".config/bruno/preferences.json",
        "{\"lastOpenedCollections\": [\"" + copy.string() + "\"]}");
  const auto entries = discover_bruno_collections(data());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].request_count, 3u);
  EXPECT_EQ(entries[0].detail, "3 request files \u00b7 recently opened in Bruno");
}

TEST_F(BrunoDiscover, GathersCandidatesInOrderWithoutRepeats) {
  bruno_collection("code/recent", "Recent API", 3, true);
  bruno_collection("code/listed", "Listed API", 1);
  bruno_collection("collections/deep/found", "Found API", 2);
  // No entry is expected for this one: the search does not enter node_modules.
  bruno_collection("collections/node_modules/hidden", "Hidden", 1);
  write("collections/oc/opencollection.yml", "opencollection: 1.0.0\ninfo:\n  name: Open One\n");
  write("collections/oc/a.yml", "x: 1\n");
  write("collections/oc/b.yml", "x: 1\n");
  // A collection inside another one gets no entry of its own, and its request does not add to the
  // outer count of 2.
  bruno_collection("collections/oc/inner", "Inner", 1);
  write("code/plain.txt", "a file");
  const auto recent = home() / "code/recent";
  const auto defaults = home() / "collections";
  // The slash after the first path must not make it a different folder from the one the workspace
  // names. The blank text and the 7 are dropped, while the vanished folder and the plain file stay
  // in the list as missing and unusable. The default folder is found despite the spaces around it.
  write(".config/bruno/preferences.json",
        "{\"lastOpenedCollections\": [\"" + recent.string() + "/\", \"  \", 7, \"" +
            (home() / "gone").string() + "\", \"" + (home() / "code/plain.txt").string() +
            "\"],"
            " \"preferences\": {\"general\": {\"defaultLocation\": \"  " +
            defaults.string() + "  \"}}}");
  // Stale is not expected in the result: the workspace in default-workspace-2 is used in place of
  // this one.
  write(".config/bruno/default-workspace/workspace.yml",
        "collections:\n  - {name: Stale, path: x}\n");
  // Relative paths start from the folder of workspace.yml: three steps up from
  // .config/bruno/default-workspace-2 is the home folder. Renamed points at the recent collection
  // and adds nothing, and the entry with the blank name repeats the listed one.
  write(".config/bruno/default-workspace-2/workspace.yml",
        "collections:\n"
        "  - {name: Renamed, path: " +
            recent.string() +
            "}\n"
            "  - {name: ' Listed ', path: ../../../code/listed}\n"
            "  - {name: '  ', path: ../../../code/listed}\n");
  // Has to be taken after the last write and before the first discovery call, or the comparison at
  // the end would measure the wrong span.
  const auto before = folder_state(home());

  EXPECT_EQ(find_bruno_data_folder(), data());
  EXPECT_EQ(detect_bruno_installation().detail, "Found Bruno user data at " + data().string());
  const auto entries = discover_bruno_collections(data());
  std::vector<std::tuple<BrunoEntryKind, std::string, std::string, std::uint64_t>> got;
  for (const auto &e : entries)
    got.emplace_back(e.kind, e.name, e.detail, e.request_count);
  using K = BrunoEntryKind;
  // The order is part of the expectation. Names come from the collections' own files, so Recent
  // API is not replaced by the workspace's Renamed.
  const decltype(got) expected{
      {K::bruno, "Recent API", "3 request files \u00b7 recently opened in Bruno", 3},
      {K::missing, "gone", "recently opened in Bruno", 0},
      {K::unusable, "plain.txt", "not a directory", 0},
      {K::bruno, "Listed API", "1 request file \u00b7 in Bruno workspace", 1},
      {K::open_collection, "Open One", "2 request files \u00b7 in Bruno's default folder", 2},
      {K::bruno, "Found API", "2 request files \u00b7 in Bruno's default folder", 2},
  };
  EXPECT_EQ(got, expected);
  EXPECT_EQ(entries[0].path, fs::canonical(recent));
  EXPECT_EQ(folder_state(home()), before) << "discovery only reads";
}

// The preferences name a workspace folder that does not exist, so the one in default-workspace is
// read. A collection without requests is still listed, with a count of 0.
TEST_F(BrunoDiscover, AConfiguredWorkspaceWithoutItsFileFallsBack) {
  bruno_collection("w/one", "One", 0);
  write(".config/bruno/preferences.json",
        "{\"preferences\": {\"general\": {\"defaultWorkspacePath\": \"" +
            (home() / "nowhere").string() + "\"}}}");
  write(".config/bruno/default-workspace/workspace.yml",
        "collections:\n  - {name: One, path: " + (home() / "w/one").string() + "}\n");
  const auto entries = discover_bruno_collections(data());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].detail, "0 request files \u00b7 in Bruno workspace");
}

TEST_F(BrunoDiscover, BrokenOrOversizedPreferencesGiveNothing) {
  // The third text is valid JSON, since spaces may follow the value, and it names an existing
  // folder. Its size of more than 1.1 million bytes is what rules it out.
  for (const std::string &text : {std::string("{not json"), std::string("[]"),
                                  "{\"lastOpenedCollections\": [\"" + home().string() + "\"]," +
                                      std::string(1'100'000, ' ') + "}"}) {
    write(".config/bruno/preferences.json", text);
    EXPECT_TRUE(discover_bruno_collections(data()).empty()) << text.substr(0, 40);
  }
}

// The Flatpak folder serves while no other data folder exists, and an absolute XDG_CONFIG_HOME
// that holds bruno goes before it. TearDown restores the variable changed here.
TEST_F(BrunoDiscover, FlatpakAndXdgHomes) {
  make_folder(".var/app/com.usebruno.Bruno/config/bruno");
  EXPECT_EQ(find_bruno_data_folder(), home() / ".var/app/com.usebruno.Bruno/config/bruno");
  make_folder("xdg/bruno");
  setenv("XDG_CONFIG_HOME", (home() / "xdg").c_str(), 1);
  EXPECT_EQ(find_bruno_data_folder(), home() / "xdg/bruno");
  setenv("XDG_CONFIG_HOME", "xdg", 1);
  EXPECT_EQ(find_bruno_data_folder(), home() / ".var/app/com.usebruno.Bruno/config/bruno")
      << "a relative XDG home is ignored";
}

} // namespace
