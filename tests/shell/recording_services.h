/*
 * Provides an app whose services are replaced by recorders, so that shell tests can check what was
 * asked for without doing the work. The constructor installs the recorders and then attaches the
 * shell; from there each recorded request appends a short text to one shared log, in call order. A
 * few overrides answer questions instead, reading flags and texts that the test sets on the owner.
 * The recorders refer back to their owner, which therefore has to outlive them.
 */
#pragma once

#include "app/selvor_app.h"
#include "features/git/app_git_repository.h"
#include "features/runner/runner_service.h"
#include "features/themes/app_themes.h"
#include "shell/attach_shell.h"
#include "shell/shell_state.h"
#include "support/idle_services.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace selvor::shell::testing {

// A root object whose neighbours record what the shell asks of them. Held on the heap so
// that the shell state's link to it survives moves of the owner.
class RecordingServices {
public:
  // The recorders receive a reference to an object still under construction, which works because
  // their constructors only store it. They are installed before attach_shell, so the shell finds
  // them in place from the start.
  RecordingServices() : app_(std::make_unique<SelvorApp>()) {
    auto &sv = app_->services;
    sv.requests = std::make_shared<Requests>(*this);
    sv.runner = std::make_shared<Runner>(*this);
    sv.git = std::make_shared<Git>(*this);
    sv.themes = std::make_shared<Themes>(*this);
    sv.storage = std::make_shared<Storage>(*this);
    sv.text_input = std::make_shared<TextInput>(*this);
    sv.sidebar = std::make_shared<Sidebar>(*this);
    sv.onboarding = std::make_shared<Onboarding>(*this);
    sv.updates_crash = std::make_shared<Updates>(*this);
    attach_shell(*app_);
  }
  // A copy would share or lose the recorders, whose references point at the original's log.
  // Deleting the copy operations also leaves the class without implicit moves, so its address
  // stays fixed for those references.
  RecordingServices(const RecordingServices &) = delete;
  RecordingServices &operator=(const RecordingServices &) = delete;

  SelvorApp &app() { return *app_; }
  ShellState &state() { return app_->shell; }

  // Requests in the order they arrived, from all the recorders together. Where an override records
  // an id, it follows the verb after a space, as in "cancel t1".
  std::vector<std::string> calls;
  // The Git recorder reads this and the next flag at the time of each call, so a test may change
  // them midway.
  bool project_diff = false;
  bool git_open_state = false;
  // What the text input recorder answers for each kind of field; it is filled by the test and
  // never by the recorder.
  std::map<FieldKind, std::string> texts;

  // Counts whole-text matches, not prefixes: after "cancel t1" is recorded, asking for "cancel"
  // gives 0 and asking for "cancel t1" gives 1.
  std::size_t count(const std::string &call) const {
    std::size_t n = 0;
    for (auto &c : calls)
      n += c == call;
    return n;
  }

private:
  struct Requests : IdleRequestExecution {
    explicit Requests(RecordingServices &r) : r(r) {}
    RecordingServices &r;
    void cancel_tab_request(SelvorApp &, const std::string &id) override {
      r.calls.push_back("cancel " + id);
    }
    void prepare_last_response(SelvorApp &, const std::string &id) override {
      r.calls.push_back("prepare " + id);
    }
    void save_cookie_jar(SelvorApp &) override { r.calls.push_back("save cookies"); }
  };
  // Both overrides write the prefix "runner", but the filter call adds the word filter and a
  // number, so the two stay distinct in the log.
  struct Runner : runner::CollectionRunner {
    explicit Runner(RecordingServices &r) : r(r) {}
    RecordingServices &r;
    void activate_runner_tab(SelvorApp &, const std::string &id) override {
      r.calls.push_back("runner " + id);
    }
    // The filter is an 8-bit integer; to_string writes it as digits, so 2 is logged as "runner
    // filter 2".
    void show_runner_results(SelvorApp &, std::uint8_t filter) override {
      r.calls.push_back("runner filter " + std::to_string(filter));
    }
  };
  struct Git : AppGitRepository {
    explicit Git(RecordingServices &r) : r(r) {}
    RecordingServices &r;
    bool project_diff_is_set(const SelvorApp &) override { return r.project_diff; }
    void show_project_diff_page(SelvorApp &) override { r.calls.push_back("project diff"); }
    void show_git_graph_page(SelvorApp &) override { r.calls.push_back("git graph"); }
    bool panel_has_open_state(const SelvorApp &) override { return r.git_open_state; }
    void reset_project_diff(SelvorApp &) override { r.calls.push_back("reset project diff"); }
  };
  struct Themes : AppThemes {
    explicit Themes(RecordingServices &r) : r(r) {}
    RecordingServices &r;
    void activate_extensions_tab(SelvorApp &) override { r.calls.push_back("extensions"); }
    void open_theme_selector(SelvorApp &) override { r.calls.push_back("theme selector"); }
  };
  struct Storage : IdleCollectionStorage {
    explicit Storage(RecordingServices &r) : r(r) {}
    RecordingServices &r;
    void save_profile_tree(SelvorApp &) override { r.calls.push_back("save"); }
  };
  struct TextInput : IdleTextInput {
    explicit TextInput(RecordingServices &r) : r(r) {}
    RecordingServices &r;
    // The second number is ignored, so two fields of one kind get the same text.
    std::optional<std::string> text_input_for_field(const SelvorApp &, std::uint64_t kind,
                                                    std::uint64_t) override {
      // Uses find rather than the index operator, which would insert an entry for every kind asked
      // about.
      auto it = r.texts.find(static_cast<FieldKind>(kind));
      if (it != r.texts.end())
        return it->second;
      // A kind without an entry answers with an empty string, not with an empty optional, so
      // callers see a field that exists but holds nothing.
      return std::string();
    }
  };
  struct Sidebar : IdleSidebar {
    explicit Sidebar(RecordingServices &r) : r(r) {}
    RecordingServices &r;
    void open_collection_folder(SelvorApp &) override { r.calls.push_back("open collection"); }
    void delete_collection(SelvorApp &, const std::string &id) override {
      r.calls.push_back("delete collection " + id);
    }
    void unlink_collection(SelvorApp &, const std::string &id) override {
      r.calls.push_back("unlink collection " + id);
    }
    // Logged under a different text from open_collection_folder, so a test can tell a cancelled
    // opening from a requested one.
    void cancel_open_collection(SelvorApp &) override {
      r.calls.push_back("cancel open collection");
    }
  };
  struct Onboarding : IdleOnboarding {
    explicit Onboarding(RecordingServices &r) : r(r) {}
    RecordingServices &r;
    void start_import(SelvorApp &) override { r.calls.push_back("import"); }
    void cancel_import(SelvorApp &) override { r.calls.push_back("cancel import"); }
  };
  struct Updates : IdleUpdatesCrash {
    explicit Updates(RecordingServices &r) : r(r) {}
    RecordingServices &r;
    void check_for_updates_from_menu(SelvorApp &) override {
      r.calls.push_back("check for updates");
    }
    void open_feedback_form(SelvorApp &) override { r.calls.push_back("feedback"); }
  };

  // Declared last so that it is destroyed first: the app and the services it holds go while the
  // log, flags and texts they refer to still exist.
  std::unique_ptr<SelvorApp> app_;
};

} // namespace selvor::shell::testing
