// "Select all" on the import page's Postman list, in the window over a real data folder: a
// backup and the environment listed from it are one environment on disk.
#include "app/selvor_app.h"
#include "app/services/onboarding_services.h"
#include "features/settings/settings_sections.h"
#include "shell/app_menu_rows.h"
#include "support/process.h"
#include "tests/domain/onboarding/discover_home.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace selvor {
namespace {

namespace fs = std::filesystem;

class PostmanBackupWindow : public discover_test::DiscoverHome {
protected:
  void TearDown() override {
    // C++ destroys the member only after TearDown has returned, so without this reset the window
    // would still be alive while the base class tears down.
    window.reset();
    DiscoverHome::TearDown();
  }
  // Empty until a test calls emplace, so that the files in the home folder can be written before
  // the application starts.
  std::optional<testing::StartedWindow> window;
};

// Walks the whole data tree and keeps the regular files whose direct parent folder is called
// "environments", at whatever depth that folder lies. A missing data folder throws.
std::vector<fs::path> environment_files(const fs::path &data) {
  std::vector<fs::path> out;
  for (const auto &entry : fs::recursive_directory_iterator(data))
    if (entry.is_regular_file() && entry.path().parent_path().filename() == "environments")
      out.push_back(entry.path());
  return out;
}

TEST_F(PostmanBackupWindow, SelectAllImportsABackupsEnvironmentOnce) {
  const std::string collection = support::read_text_file(
      fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
      "DannyDainton__All-Things-Postman__Restful_Booker_Collection.postman_collection.json");
  // The collection text is spliced between two raw string pieces, which gives one JSON object with
  // one collection and one environment, e1.
  write(
      ".config/Postman/backup-2026-12-01.json",
      R"({"version":1,"collections":[)" + collection +
          R"(],"environments":[{"id":"e1","name":"Restful Booker","values":[)"
          R"({"key":"baseURL","value":"https://restful-booker.herokuapp.com","enabled":true}]}]})");
  window.emplace();
  auto &w = *window;
  (void)w.app().shell.self.update([](SelvorApp &a, gui::Context<SelvorApp> &) {
    shell::toggle_settings(a.shell);
    shell::select_settings_section(a, shell::import_data_section);
  });
  w.settle();
  ASSERT_EQ(w.app().import_scans.postman.entries.size(), 2u)
      << "the backup and the environment listed from it";

  w.click("import-list-select-all");
  ASSERT_EQ(w.app().import_scans.postman.selected.size(), 2u);
  w.click("import-selected-postman-btn");
  w.flush();

  // Both selected entries carry e1, so importing each by itself would give 2 here.
  ASSERT_EQ(w.app().environments.size(), 1u) << w.app().status_message;
  EXPECT_EQ(w.app().environments[0].name, "Restful Booker");
  // The disk is checked apart from memory: a second file could be there even when the list holds
  // one environment.
  EXPECT_EQ(environment_files(w.data()).size(), 1u);
  EXPECT_EQ(w.app().status_message.find("not the active one"), std::string::npos)
      << w.app().status_message;
  const auto report = w.app().services.onboarding->import_report(w.app());
  ASSERT_TRUE(report);
  for (const auto &issue : report->issues)
    EXPECT_EQ(issue.message.find("not the active one"), std::string::npos) << issue.message;
  EXPECT_EQ(w.app().active_environment_id, w.app().environments[0].id);
}

} // namespace
} // namespace selvor
