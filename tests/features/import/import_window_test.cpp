#include "support/process.h"
#include "tests/app/window_scenario.h"
#include "tests/domain/onboarding/yaak_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// File > Import Collection in the real window under its own X server: a Postman collection
// comes in through Ctrl+Shift+I, shows in the sidebar and is still there after a restart.
TEST(ImportWindow, APostmanCollectionImportsAndSurvivesARestart) {
  support::TempDir dir;
  fs::create_directories(dir.path() / "data");
  const fs::path collection = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
                              "gothinkster__realworld__Conduit.postman_collection.json";
  // run_scenario reads the probe's own status: xvfb-run can end with another one on a busy
  // machine.
  const auto r = selvor::testing::run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios/import_postman.json", dir.path(),
      " --var COLLECTION=" + collection.string() + " --var REQUEST=Conduit");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  // The import wrote the collection as a folder of the data folder, scripts kept as written.
  const std::string login = support::read_text_file(dir.path() / "data" / "imported-collections" /
                                                    "Conduit" / "Auth" / "Login.yml");
  EXPECT_NE(login.find("syntax: postman"), std::string::npos) << login;
}

// The status bar's marks explain themselves: the scripts chip left by an import (its report
// closed) says what it counts and that a press opens the report, which it does; "body set" says
// what it means and a press shows the Body tab. After a restart the report is gone, and so is
// its chip.
TEST(ImportWindow, TheStatusBarsChipsSayWhatTheyMeanAndDo) {
  const fs::path collection = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
                              "gothinkster__realworld__Conduit.postman_collection.json";
  for (const char *size : {"", " --size 1920x1080"}) {
    support::TempDir dir;
    const auto r = selvor::testing::run_scenario(
        fs::path(SELVOR_FIXTURES_DIR) / "scenarios/status_chip_tooltips.json", dir.path(),
        " --var POSTMAN=" + collection.string() + size);
    ASSERT_EQ(r.status, 0) << size << r.out;
    EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
  }
}

// An OpenAPI document's folders come in the order their tags are first met, which is not name
// order; after a restart the sidebar still shows them so.
TEST(ImportWindow, ImportedFoldersKeepTheirOrderAfterARestart) {
  support::TempDir dir;
  fs::create_directories(dir.path() / "data");
  const fs::path document =
      fs::path(SELVOR_SHARED_FIXTURES_DIR) / "import/openapi/mountain-loop__yaak__httpbin.yaml";
  const auto out = dir.path() / "out.txt";
  const std::string cmd =
      "env -u QT_QPA_PLATFORM HOME=" + dir.path().string() +
      " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s '-screen 0 "
      "1920x1080x24' " +
      std::string(SELVOR_BIN_DIR) + "/selvor-probe window run " +
      (fs::path(SELVOR_FIXTURES_DIR) / "scenarios/import_folder_order.json").string() + " --data " +
      (dir.path() / "data").string() + " --shots " + (dir.path() / "shots").string() +
      " --var COLLECTION=" + document.string() +
      " --var 'FOLDERS=httpbin.orgRedirectsAnythingDynamic dataAuth' > " + out.string() + " 2>&1";
  const int raw = std::system(cmd.c_str());
  const std::string log = support::read_text_file(out);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << log;
  EXPECT_NE(log.find("passed: "), std::string::npos) << log;
}

// Writes a Postman collection of `n` requests, large enough that its import is still running
// when the overlay is looked at: each script differs, so none is measured once for all.
fs::path large_collection(const fs::path &folder, int n) {
  std::string text = R"({"info":{"name":"large","schema":)"
                     R"("https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},)"
                     R"("item":[)";
  for (int i = 0; i < n; ++i)
    text += (i ? "," : "") + std::string(R"({"name":"r)") + std::to_string(i) +
            R"(","event":[{"listen":"test","script":{"exec":["pm.test('ok )" + std::to_string(i) +
            R"(', function () {",)"
            R"("  pm.response.to.have.status(200);","});"]}}],)"
            R"("request":{"method":"GET","url":"https://example.test/items/)" +
            std::to_string(i) + R"("}})";
  text += "]}";
  fs::path path = folder / "large.postman_collection.json";
  support::write_text_file(path, text);
  return path;
}

// First start in the real window: the basics page, the import page, an import cancelled in
// its overlay, a Postman import with its report, then Finish Setup; a restart opens the main
// view with the collection.
TEST(ImportWindow, OnboardingThenAnImportCancelledAndOneThatLands) {
  support::TempDir dir;
  fs::create_directories(dir.path() / "data");
  const fs::path large = large_collection(dir.path(), 20000);
  const fs::path collection = fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
                              "gothinkster__realworld__Conduit.postman_collection.json";
  const auto out = dir.path() / "out.txt";
  const fs::path shots = std::getenv("SELVOR_KEEP_SHOTS")
                             ? fs::path(std::getenv("SELVOR_KEEP_SHOTS"))
                             : dir.path() / "shots";
  const std::string cmd =
      "env -u QT_QPA_PLATFORM HOME=" + dir.path().string() +
      " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s '-screen 0 "
      "1920x1080x24' " +
      std::string(SELVOR_BIN_DIR) + "/selvor-probe window run " +
      (fs::path(SELVOR_FIXTURES_DIR) / "scenarios/onboarding_import.json").string() + " --data " +
      (dir.path() / "data").string() + " --shots " + shots.string() +
      " --var LARGE=" + large.string() + " --var COLLECTION=" + collection.string() +
      " --var REQUEST=Conduit > " + out.string() + " 2>&1";
  const int raw = std::system(cmd.c_str());
  const std::string log = support::read_text_file(out);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << log;
  EXPECT_NE(log.find("passed: "), std::string::npos) << log;
  // The cancelled import wrote nothing.
  EXPECT_FALSE(fs::exists(dir.path() / "data" / "imported-collections" / "large"));
  EXPECT_TRUE(fs::exists(dir.path() / "data" / "imported-collections" / "Conduit"));
}

// The settings page's Import Data section in the real window, over a test home holding Yaak,
// Postman, Bruno and Insomnia data: Continue recommends Yaak, whose encrypted workspace asks for
// its key; then each other tab scans and imports. The other clients' folders stay as they were.
TEST(ImportWindow, ImportSourcesPageBringsEachClientsDataOver) {
  support::TempDir dir;
  const fs::path home = dir.path() / "home";
  fs::create_directories(dir.path() / "data");
  const auto put = [&](const fs::path &relative, const std::string &text) {
    fs::create_directories((home / relative).parent_path());
    support::write_text_file(home / relative, text);
  };
  {
    yaak_test::YaakStore store(home / ".local/share/app.yaak.desktop/db.sqlite");
    yaak_test::fill(store);
  }
  put("Downloads/shop.postman_collection.json",
      R"({"info":{"name":"Shop","schema":"https://schema.getpostman.com/json/collection/v2.1.0/collection.json"},)"
      R"("item":[{"name":"List","request":{"method":"GET","url":"https://shop.test/items"}}]})");
  put("code/api/bruno.json", R"({"version":"1","name":"Api"})");
  put("code/api/get.bru",
      "meta {\n  name: get\n  type: http\n}\n\nget {\n  url: https://b.test\n}\n");
  put(".config/bruno/preferences.json",
      R"({"lastOpenedCollections":[")" + (home / "code/api").string() + R"("]})");
  put(".config/Insomnia/insomnia.Workspace.db",
      "{\"_id\":\"wrk_1\",\"name\":\"Shop\",\"scope\":\"collection\"}\n");
  put(".config/Insomnia/insomnia.Request.db",
      "{\"_id\":\"req_1\",\"parentId\":\"wrk_1\",\"name\":\"Get\",\"method\":\"GET\","
      "\"url\":\"https://shop.test\"}\n");
  // Names and sizes of the other clients' files.
  const auto state = [&] {
    std::map<std::string, std::uintmax_t> out;
    for (const char *folder : {".local/share/app.yaak.desktop", "Downloads", "code",
                               ".config/bruno", ".config/Insomnia"})
      for (const auto &e : fs::recursive_directory_iterator(home / folder))
        out[e.path().string()] = e.is_regular_file() ? e.file_size() : 0;
    return out;
  };
  const auto before = state();

  const auto out = dir.path() / "out.txt";
  const fs::path shots = std::getenv("SELVOR_KEEP_SHOTS")
                             ? fs::path(std::getenv("SELVOR_KEEP_SHOTS"))
                             : dir.path() / "shots";
  const std::string cmd =
      "env -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u INSOMNIA_DATA_PATH HOME=" +
      home.string() +
      " ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -n $(shuf -i 100-30000 -n 1) -s '-screen 0 "
      "1920x1080x24' " +
      std::string(SELVOR_BIN_DIR) + "/selvor-probe window run " +
      (fs::path(SELVOR_FIXTURES_DIR) / "scenarios/settings_import_sources.json").string() +
      " --data " + (dir.path() / "data").string() + " --shots " + shots.string() +
      " --var KEY=" + yaak_test::key_text(yaak_test::key) + " > " + out.string() + " 2>&1";
  const int raw = std::system(cmd.c_str());
  const std::string log = support::read_text_file(out);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << log;
  EXPECT_NE(log.find("passed: "), std::string::npos) << log;
  for (const char *name : {"Alpha", "Beta", "Shop", "Api"})
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "imported-collections" / name)) << name;
  EXPECT_EQ(state(), before) << "nothing is written into another client's folders";
}

// On a machine without any other client's data, Settings › Import Data says so on each tab:
// what the scan found (nothing, and where to look next), or that no scan has run yet.
TEST(ImportWindow, ImportDataSaysWhatItsScanFound) {
  support::TempDir dir;
  auto r = selvor::testing::run_scenario(
      fs::path(SELVOR_FIXTURES_DIR) / "scenarios/settings_import_nothing_found.json", dir.path(),
      " --var EXPORT=" + (fs::path(SELVOR_SHARED_FIXTURES_DIR) /
                          "postman/DannyDainton__All-Things-Postman__Restful_"
                          "Booker_Collection.postman_collection.json")
                             .string());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("passed: "), std::string::npos) << r.out;
}

} // namespace
