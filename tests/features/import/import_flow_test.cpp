// The single import through a window's executors on the fake clock: stages, one flow at a
// time, failures, and cancelling at each point of the flow.
#include "app/build_selvor_app.h"
#include "app/selvor_app.h"
#include "app/startup/recording_storage.h"
#include "features/import/import_flow.h"
#include "features/import/import_onboarding.h"
#include "gui/testing/test_app.h"
#include "keymap/app_actions.h"
#include "support/process.h"
#include "support/run_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace selvor {
namespace {

namespace fs = std::filesystem;

fs::path conduit() {
  return fs::path(SELVOR_SHARED_FIXTURES_DIR) / "postman" /
         "gothinkster__realworld__Conduit.postman_collection.json";
}

class ImportFlowTest : public ::testing::Test {
protected:
  ImportFlowTest() {
    register_selvor_actions();
    AppServices services = default_app_services();
    services.storage = storage;
    services.onboarding = onboarding;
    fs::create_directories(dir.path() / "data");
    SelvorApp built = build_selvor_app(test.app(), StartupEssentials{}, std::move(services),
                                       AppFiles{dir.path() / "data"});
    built.collections_loading = false;
    entity.emplace(test.app().create<SelvorApp>(std::move(built)));
    window.emplace(test.open(*entity, {1040, 720}));
    state()->stage_entered = [this](const ImportFlow &f) { stages.push_back(f.stage); };
  }
  SelvorApp &app() { return const_cast<SelvorApp &>(entity->read()); }
  const std::shared_ptr<ImportState> &state() { return onboarding->state(); }
  void begin(const fs::path &path) { begin_import(app(), state(), path); }
  // Runs what is ready, then moves the clock by `ms` and runs what came due.
  void run(int ms = 0) {
    test.run_until_parked();
    if (ms > 0) {
      test.advance_clock(std::chrono::milliseconds(ms));
      test.run_until_parked();
    }
  }
  fs::path file(const std::string &name, const std::string &text) {
    fs::path p = dir.path() / name;
    support::write_text_file(p, text);
    return p;
  }

  support::TempDir dir;
  gui::TestApp test;
  std::shared_ptr<testing::RecordingStorage> storage =
      std::make_shared<testing::RecordingStorage>();
  std::shared_ptr<ImportOnboarding> onboarding = std::make_shared<ImportOnboarding>();
  std::optional<gui::Entity<SelvorApp>> entity;
  std::optional<gui::TestWindow> window;
  std::vector<std::uint8_t> stages;
};

TEST_F(ImportFlowTest, AFileGoesThroughItsStagesIntoTheLibrary) {
  begin(conduit());
  ASSERT_TRUE(app().shell.overlays.import_flow);
  const ImportFlow first = *app().shell.overlays.import_flow;
  EXPECT_EQ(first.title, conduit().filename().string());
  EXPECT_EQ(first.source_path, conduit().string());
  // One import at a time.
  begin(conduit());
  EXPECT_EQ(app().status_message, "An import is already in progress");
  EXPECT_FALSE(app().status_is_error);
  EXPECT_EQ(app().shell.overlays.import_flow->run, first.run);

  run();
  // Read and parsed; the insertion waits for the overlay to show its last stage.
  EXPECT_EQ(stages, (std::vector<std::uint8_t>{0, 1, 5}));
  EXPECT_TRUE(app().collections().empty());
  // The overlay shows the real flow.
  window->draw();
  const std::string overlay = window->text_of("import-window").value_or("");
  EXPECT_NE(overlay.find("Synthesizing requests"), std::string::npos) << overlay;
  EXPECT_NE(overlay.find(first.title), std::string::npos) << overlay;
  EXPECT_TRUE(window->find("import-loader"));
  run(16);
  EXPECT_FALSE(app().shell.overlays.import_flow);
  ASSERT_EQ(app().collections().size(), 1u);
  EXPECT_EQ(app().collections()[0].name, "Conduit");
  EXPECT_EQ(app().status_message, "Imported \"Conduit\": 32 requests");
  ASSERT_TRUE(state()->report);
  EXPECT_EQ(state()->report->source_label,
            "\"Conduit\" \u00b7 Postman collection \u00b7 32 requests");
  EXPECT_EQ(storage->saves(), 1);

  // The next flow has a token of its own.
  begin(conduit());
  EXPECT_GT(app().shell.overlays.import_flow->run, first.run);
  run(16);
  EXPECT_EQ(app().collections().size(), 2u);
  EXPECT_NE(app().collections()[0].id, app().collections()[1].id);
}

TEST_F(ImportFlowTest, StagesFollowWhatThePathIs) {
  // "OpenAPI" in a description is enough for the OpenAPI stage.
  const fs::path described =
      file("described.json", R"({"info":{"name":"N","description":"From OpenAPI",)"
                             R"("schema":"https://schema.getpostman.com/json/collection/v2.1.0/"},)"
                             R"("item":[]})");
  const fs::path ours = dir.path() / "ours";
  fs::copy(fs::path(SELVOR_SHARED_FIXTURES_DIR) / "opencollection" / "usebruno__bruno", ours,
           fs::copy_options::recursive);
  // A Bruno collection that is also ours is read as ours.
  support::write_text_file(ours / "bruno.json", R"({"name":"b","version":"1"})");
  const fs::path bruno = dir.path() / "theirs";
  support::write_text_file(bruno / "bruno.json", R"({"version":"1","name":"Theirs"})");
  support::write_text_file(bruno / "deep" / "get.bru",
                           "meta {\n  name: get\n  type: http\n}\n\nget {\n  url: http://x\n}\n");
  auto listing = [](const fs::path &root) {
    std::vector<std::pair<std::string, std::uintmax_t>> out;
    for (const auto &e : fs::recursive_directory_iterator(root))
      out.emplace_back(e.path().string(), e.is_regular_file() ? e.file_size() : 0);
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto before = listing(ours);
  const struct {
    fs::path path;
    std::vector<std::uint8_t> stages;
    std::string title, status;
  } cases[] = {
      {described, {0, 2, 5}, "described.json", "Imported \"N\": 0 requests"},
      {ours / "opencollection.yml", {3, 5}, "ours", "Imported \"bruno-yml-testbench\": "},
      {bruno / "deep" / "get.bru", {4, 5}, "theirs", "Imported \"Theirs\": 1 request"},
  };
  for (const auto &c : cases) {
    stages.clear();
    begin(c.path);
    ASSERT_TRUE(app().shell.overlays.import_flow) << c.path;
    EXPECT_EQ(app().shell.overlays.import_flow->title, c.title);
    run(16);
    EXPECT_EQ(stages, c.stages) << c.path;
    EXPECT_TRUE(app().status_message.starts_with(c.status)) << app().status_message;
  }
  EXPECT_EQ(state()->report->source_label,
            "\"Theirs\" \u00b7 Bruno collection folder \u00b7 1 request");
  // Our own folder came in as a copy of the generic kind, in a folder of its own.
  ASSERT_EQ(app().collections().size(), 3u);
  const auto &copy = app().collections()[1];
  EXPECT_EQ(copy.name, "bruno-yml-testbench");
  // Read, never written to.
  EXPECT_EQ(listing(ours), before);
  EXPECT_EQ(fs::path(copy.linked_path).parent_path().filename(), "imported-collections");
}

TEST_F(ImportFlowTest, FailuresNameTheImport) {
  const struct {
    fs::path path;
    std::string status;
  } cases[] = {
      {file("swagger.json", R"({"swagger":"2.0"})"),
       "Import failed: Swagger 2.0 \u2014 export as OpenAPI 3 and re-import"},
      {dir.path() / "missing.json", "Import failed: can't read file: "},
  };
  for (const auto &c : cases) {
    begin(c.path);
    run(16);
    EXPECT_TRUE(app().status_message.starts_with(c.status)) << app().status_message;
    EXPECT_TRUE(app().status_is_error);
    EXPECT_FALSE(app().shell.overlays.import_flow);
  }
  EXPECT_TRUE(app().collections().empty());
  EXPECT_EQ(storage->saves(), 0);
}

TEST_F(ImportFlowTest, CancellingAtAnyPointInsertsNothing) {
  // When the cancel comes, counted in milliseconds of the fake clock after the start; -1 is
  // before anything ran.
  for (const int at : {-1, 0, 8, 15}) {
    begin(conduit());
    if (at >= 0) {
      run(at);
      EXPECT_EQ(app().shell.overlays.import_flow->stage, 5) << at;
    }
    app().services.onboarding->cancel_import(app());
    EXPECT_FALSE(app().shell.overlays.import_flow);
    EXPECT_EQ(app().status_message, "Import cancelled");
    run(50);
    EXPECT_EQ(app().status_message, "Import cancelled") << at;
    EXPECT_FALSE(app().status_is_error);
    EXPECT_TRUE(app().collections().empty()) << at;
  }
  EXPECT_EQ(storage->saves(), 0);
  // Without a flow a cancel does nothing.
  set_status(app(), "kept");
  cancel_import(app());
  EXPECT_EQ(app().status_message, "kept");
}

TEST_F(ImportFlowTest, ALateTaskOfACancelledImportLeavesTheNextOneAlone) {
  begin(conduit());
  const std::uint64_t old = app().shell.overlays.import_flow->run;
  cancel_import(app());
  const fs::path env = file("env.json", R"({"name":"Dev","values":[{"key":"a","value":"1"}]})");
  begin(env);
  const std::uint64_t current = app().shell.overlays.import_flow->run;
  // An outcome for the old token changes nothing.
  complete_import(app(), state(), old, std::unexpected(std::string("late")));
  ASSERT_TRUE(app().shell.overlays.import_flow);
  EXPECT_EQ(app().shell.overlays.import_flow->run, current);
  EXPECT_EQ(app().status_message, "Import cancelled");
  run(16);
  EXPECT_EQ(app().status_message, "Imported \"Dev\": 1 environment");
  EXPECT_TRUE(app().collections().empty());
  ASSERT_EQ(app().environments.size(), 1u);
  // An importer's own "cancelled" reads as a cancel, not a failure.
  begin(env);
  complete_import(app(), state(), app().shell.overlays.import_flow->run,
                  std::unexpected(std::string("cancelled")));
  EXPECT_EQ(app().status_message, "Import cancelled");
  EXPECT_FALSE(app().status_is_error);
  run(16);
  EXPECT_EQ(app().environments.size(), 1u);
}

// A Postman file body keeps its path through the import and a restart: an absolute path is
// this computer's, kept beside the shared file (whose filePath stays empty), a relative one in it.
TEST(ImportFileBody, ThePathComesBackAfterARestart) {
  support::TempDir dir;
  for (const std::string src : {"/srv/upload/data.bin", "files/data.bin"}) {
    const fs::path data = dir.path() / ("data-" + std::to_string(src.size()));
    const fs::path file = dir.path() / "file-body.postman_collection.json";
    support::write_text_file(
        file, R"({"info":{"name":"C","schema":"https://schema.getpostman.com/json/collection/)"
              R"(v2.1.0/collection.json"},"item":[{"name":"Up","request":{"method":"POST",)"
              R"("url":"http://127.0.0.1:1/post","body":{"mode":"file","file":{"src":")" +
                  src + R"("}}}}]})");
    const auto [status, out] =
        support::run_command(std::string(SELVOR_BIN_DIR) + "/selvor-probe app import '" +
                             file.string() + "' --data '" + data.string() + "' 2>/dev/null");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("after a restart:\n  C: 1 request(s)\n    Up: body file \"" + src + "\""),
              std::string::npos)
        << out;
    const std::string shared = support::read_text_file(data / "imported-collections/C/Up.yml");
    EXPECT_NE(shared.find(src.starts_with('/') ? "filePath: ''" : "filePath: " + src),
              std::string::npos)
        << shared;
  }
}

} // namespace
} // namespace selvor
