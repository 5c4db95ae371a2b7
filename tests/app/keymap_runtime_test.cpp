/*
 * Checks how the keymap file, the overrides in memory and the shortcut labels are kept in step.
 * start_keymap reads the file, reload_keymap merges changed overrides into it, and
 * keymap_file_changed takes in an edit made outside. The watcher only tells when a re-read is due;
 * its caller does the reading. In the labels and overrides, index 0 is closing a tab, 2 is saving
 * and 17 is sending a request. The tests use a temporary file, and a clock they move themselves.
 */
#include "app/keymap_runtime.h"

#include "gui/testing/test_app.h"
#include "keymap/user_file.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <thread>

#include <chrono>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace selvor;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

class KeymapRuntimeTest : public ::testing::Test {
protected:
  // Creates the folder on demand, since the fixture does not. The stream is a temporary, closed at
  // the end of its statement, so the text is in the file when this returns.
  void write(std::string_view text) {
    fs::create_directories(runtime_.file.parent_path());
    std::ofstream(runtime_.file, std::ios::binary | std::ios::trunc) << text;
  }
  // Returns the exact bytes, and an empty string when there is no file.
  std::string read() const {
    std::ifstream in(runtime_.file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // The order of these members matters: the path comes from the folder, and the runtime refers to
  // the app, so it must be built after it and destroyed before it.
  support::TempDir temp_;
  fs::path dir_ = temp_.path();
  gui::TestApp app_;
  KeymapRuntime runtime_{app_.app(), dir_ / "data" / "keymap.json"};
};

TEST_F(KeymapRuntimeTest, StartWithoutFileWritesNothing) {
  // With no file and no overrides there is nothing to write, and the start returns true. The start
  // that has to write its overrides returns false.
  EXPECT_TRUE(start_keymap(runtime_));
  EXPECT_FALSE(fs::exists(runtime_.file));
  EXPECT_EQ(runtime_.shortcut_labels[17], "F5");
  EXPECT_EQ(runtime_.status_message, "");
}

TEST_F(KeymapRuntimeTest, UserFileWithCommentsIsReadAndRebindingIsWrittenBack) {
  // The reader has to accept line comments, trailing commas, and action names with or without the
  // "selvor::" prefix.
  write(
      "// mine\n[\n  {\"context\": \"Workspace\", \"bindings\": {\"ctrl-shift-x\": "
      "\"sendRequest\",},},\n"
      "  {\"context\": \"TextInput\", \"bindings\": {\"ctrl-s\": \"selvor::Save\"}}, // keep\n]\n");
  ASSERT_TRUE(start_keymap(runtime_));
  EXPECT_EQ(runtime_.status_message, "");
  EXPECT_EQ(runtime_.shortcut_overrides.overrides.at(17), *parse_keystroke("ctrl-shift-x", false));
  EXPECT_EQ(runtime_.shortcut_labels[17], "Ctrl+Shift+X");

  // The new override is not in the file yet. Reloading writes it there, next to the binding
  // already present, which now carries its full action name, and leaves the user's comments in
  // place.
  set_shortcut_override(runtime_.shortcut_overrides, 0, *parse_keystroke("ctrl-alt-q", false));
  reload_keymap(runtime_);
  const std::string text = read();
  EXPECT_TRUE(text.starts_with(user_keymap_header() + "// mine\n")) << text;
  EXPECT_NE(text.find("\"ctrl-alt-q\": \"selvor::CloseTab\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"ctrl-shift-x\": \"selvor::SendRequest\""), std::string::npos) << text;
  EXPECT_NE(text.find("}, // keep"), std::string::npos) << text;
  EXPECT_EQ(runtime_.shortcut_labels[0], "Ctrl+Alt+Q");
  EXPECT_EQ(runtime_.status_message, "");
}

TEST_F(KeymapRuntimeTest, BrokenFileIsReportedAndNeverOverwritten) {
  // The third line ends right after its opening brace, at column 3, which is the position the
  // message gives.
  const std::string broken =
      "[\n  {\"bindings\": {\"ctrl-k\": \"SendRequest\", \"ctrl-j\": 5}},\n  {";
  write(broken);
  start_keymap(runtime_);
  EXPECT_EQ(runtime_.status_message,
            "Keymap: keymap.json: Failed to parse keymap JSON: EOF while parsing an object at line "
            "3 column 3");
  EXPECT_FALSE(runtime_.status_is_error);
  EXPECT_EQ(runtime_.shortcut_labels[17], "F5");

  // An override is waiting to be written, but a file that cannot be parsed must stay byte for byte
  // as it was, or the user's unfinished edit would be lost.
  set_shortcut_override(runtime_.shortcut_overrides, 17, *parse_keystroke("ctrl-k", false));
  reload_keymap(runtime_);
  EXPECT_EQ(read(), broken);
  EXPECT_EQ(runtime_.status_message,
            "Keymap: Failed to parse keymap JSON: EOF while parsing an object at line 3 column 3");
  EXPECT_FALSE(runtime_.status_is_error);

  // This text parses, so its entries are judged one by one. "SendRequest" is unknown because the
  // unprefixed name starts in lower case, and the number 5 is the "1 more". The valid ctrl-m
  // binding applies regardless.
  write("[{\"bindings\": {\"ctrl-k\": \"SendRequest\", \"ctrl-j\": 5, \"ctrl-m\": \"save\"}}]");
  keymap_file_changed(runtime_);
  EXPECT_EQ(runtime_.status_message,
            "Keymap: keymap.json: ctrl-k: unknown action SendRequest (and 1 more)");
  EXPECT_EQ(runtime_.shortcut_labels[2], "Ctrl+M");
}

TEST_F(KeymapRuntimeTest, StartWithOverridesAndNoFileWritesIt) {
  // Set before the start, so the overrides exist in memory while the file does not.
  runtime_.shortcut_overrides.overrides[17] = *parse_keystroke("ctrl-k", false);
  EXPECT_FALSE(start_keymap(runtime_));
  EXPECT_NE(read().find("\"ctrl-k\": \"selvor::SendRequest\""), std::string::npos);
  EXPECT_EQ(runtime_.shortcut_labels[17], "Ctrl+K");
}

// The bindings a start builds early are kept only for the text and preset they came from: a
// keymap.json written, created or deleted since, or another preset, is built again.
TEST_F(KeymapRuntimeTest, PreparedBindingsApplyOnlyToTheTextTheyWereBuiltFrom) {
  const std::string x = "[{\"context\": \"Workspace\", \"bindings\": {\"ctrl-shift-x\": "
                        "\"sendRequest\"}}]";
  const std::string y = "[{\"context\": \"Workspace\", \"bindings\": {\"ctrl-shift-y\": "
                        "\"sendRequest\"}}]";
  struct Case {
    const char *name;
    // The file's text when the bindings are prepared and when the runtime starts; nullopt means no
    // file at that moment.
    std::optional<std::string> prepared_from, started_with;
    // The runtime keeps its default preset throughout, so the Postman row differs from it although
    // the text is the same.
    KeymapPreset prepared_preset;
    bool kept;
    const char *send_label;
  };
  const Case cases[] = {
      {"unchanged", x, x, KeymapPreset::Selvor, true, "Ctrl+Shift+X"},
      {"no file either time", std::nullopt, std::nullopt, KeymapPreset::Selvor, true, "F5"},
      {"edited since", x, y, KeymapPreset::Selvor, false, "Ctrl+Shift+Y"},
      {"created since", std::nullopt, x, KeymapPreset::Selvor, false, "Ctrl+Shift+X"},
      {"deleted since", x, std::nullopt, KeymapPreset::Selvor, false, "F5"},
      {"other preset", x, x, KeymapPreset::Postman, false, "Ctrl+Shift+X"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a file that is not there is no error, so this also works when both moments have no
    // file.
    auto put = [&](const std::optional<std::string> &text) {
      if (text)
        write(*text);
      else
        fs::remove(runtime_.file);
    };
    put(c.prepared_from);
    PreparedKeymap prepared = prepare_keymap(runtime_.file, c.prepared_preset);
    // Marks the prepared bindings, so that the status tells whether they were the ones kept.
    prepared.built.errors.push_back("prepared");
    put(c.started_with);
    // A new runtime for each case, so overrides and status from the previous one cannot decide the
    // result.
    KeymapRuntime runtime(app_.app(), runtime_.file);
    start_keymap(runtime, std::move(prepared));
    // The marker shows up as a reported error only if the prepared bindings were used; building
    // them again drops it.
    EXPECT_EQ(runtime.status_message, c.kept ? "Keymap: prepared" : "");
    EXPECT_EQ(runtime.shortcut_labels[17], c.send_label);
  }
}

TEST_F(KeymapRuntimeTest, FailedWriteIsReportedAndBindingsStillApply) {
  fs::create_directories(runtime_.file); // a folder where the file should be
  runtime_.shortcut_overrides.overrides[17] = *parse_keystroke("ctrl-k", false);
  // The write fails on the folder, but the override must still reach the bindings and labels, so a
  // storage problem does not cost the user the shortcut.
  reload_keymap(runtime_);
  EXPECT_TRUE(runtime_.status_message.starts_with("Keymap: could not write " +
                                                  runtime_.file.string() + ": "))
      << runtime_.status_message;
  EXPECT_FALSE(runtime_.status_is_error);
  EXPECT_EQ(runtime_.shortcut_labels[17], "Ctrl+K");
}

TEST_F(KeymapRuntimeTest, WatcherReportsOnceABurstHasSettled) {
  write("[]");
  KeymapFileWatcher watcher(runtime_.file);
  const gui::Instant t0{};
  // The watcher was made after the file was written, so the existing content is not reported as a
  // change.
  EXPECT_FALSE(watcher.poll(t0));
  // Three saves within the debounce give one re-read.
  write("[{\"bindings\": {\"ctrl-1\": \"save\"}}]");
  EXPECT_FALSE(watcher.poll(t0 + milliseconds(10)));
  write("[{\"bindings\": {\"ctrl-2\": \"save\"}}]  ");
  EXPECT_FALSE(watcher.poll(t0 + milliseconds(40)));
  write("[{\"bindings\": {\"ctrl-alt-s\": \"save\"}}]    ");
  EXPECT_FALSE(watcher.poll(t0 + milliseconds(70)));
  // The last change was seen at 70 ms, and each change restarts the wait. At 120 only 50 ms have
  // passed, which is too early; at 175 it is 105 ms, and the change is reported, once.
  EXPECT_FALSE(watcher.poll(t0 + milliseconds(120)));
  EXPECT_TRUE(watcher.poll(t0 + milliseconds(175)));
  EXPECT_FALSE(watcher.poll(t0 + milliseconds(300)));
  keymap_file_changed(runtime_);
  EXPECT_EQ(runtime_.shortcut_labels[2], "Ctrl+Alt+S");
}

// An editor that replaces the file may leave it missing for a moment: that is not a deletion.
TEST_F(KeymapRuntimeTest, BrieflyMissingFileKeepsTheOverrides) {
  write("[{\"context\": \"Workspace\", \"bindings\": {\"ctrl-k\": \"sendRequest\"}}]");
  start_keymap(runtime_);
  KeymapFileWatcher watcher(runtime_.file);
  const gui::Instant t0{};
  fs::remove(runtime_.file);
  // The missing file counts as a change but is not reported yet. Its return, seen at 60 ms,
  // restarts the wait, so the re-read at 200 finds the file and keeps the override.
  EXPECT_FALSE(watcher.poll(t0 + milliseconds(10)));
  write("[{\"context\": \"Workspace\", \"bindings\": {\"ctrl-k\": \"sendRequest\"}}]\n");
  EXPECT_FALSE(watcher.poll(t0 + milliseconds(60)));
  EXPECT_TRUE(watcher.poll(t0 + milliseconds(200)));
  keymap_file_changed(runtime_);
  EXPECT_EQ(runtime_.shortcut_labels[17], "Ctrl+K");
  EXPECT_EQ(runtime_.shortcut_overrides.overrides.size(), 1u);

  // Deleted for good: the overrides go and defaults apply.
  fs::remove(runtime_.file);
  EXPECT_FALSE(watcher.poll(t0 + milliseconds(300)));
  // The file has now been missing for 150 ms, from 300 to 450, so the wait is over and the
  // deletion is taken as real.
  EXPECT_TRUE(watcher.poll(t0 + milliseconds(450)));
  keymap_file_changed(runtime_);
  EXPECT_TRUE(runtime_.shortcut_overrides.overrides.empty());
  EXPECT_EQ(runtime_.shortcut_labels[17], "F5");
}

} // namespace

namespace {

TEST_F(KeymapRuntimeTest, OutsideEditIsPickedUpWithinTheDebounce) {
  auto runtime = std::make_shared<KeymapRuntime>(app_.app(), runtime_.file);
  ASSERT_TRUE(start_keymap(*runtime));
  int changes = 0;
  run_keymap_watcher(app_.app(), runtime, [&] { ++changes; });
  // Without an edit, time passing must not trigger the callback.
  app_.advance_clock(milliseconds(300));
  EXPECT_EQ(changes, 0);
  write("[{\"context\": \"Workspace\", \"bindings\": {\"ctrl-alt-s\": \"save\"}}]");
  // The notification comes from the watcher's thread; the re-read follows the debounce.
  for (int i = 0; i < 400 && changes == 0; ++i) {
    // Two clocks are involved: the real sleep lets the watcher's thread deliver its notification,
    // and the advanced test clock lets the debounce run out. The loop gives up after 400 rounds,
    // about two seconds of real sleep.
    std::this_thread::sleep_for(milliseconds(5));
    app_.advance_clock(milliseconds(10));
  }
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(runtime->shortcut_labels[2], "Ctrl+Alt+S");
  EXPECT_EQ(keystroke_to_text(runtime->shortcut_overrides.overrides.at(2)), "ctrl-alt-s");
  // One edit gives one callback, even after further waiting.
  app_.advance_clock(milliseconds(300));
  EXPECT_EQ(changes, 1);
  // The watcher ends with the runtime.
  runtime.reset();
  // Moves the clock once more after the test's reference is gone, so that work still scheduled for
  // the watcher runs without the runtime.
  app_.advance_clock(milliseconds(300));
}

} // namespace
