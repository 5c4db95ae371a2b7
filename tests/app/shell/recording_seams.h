/*
 * One object plays all the neighbours the shell calls through its seams. Each request is added to
 * calls as a short text, so a test can check what was asked and in which order. The public fields
 * set the answers the shell gets back, and the methods that show a page also write to the shared
 * ShellState, so that shell code reading it afterwards sees the switch.
 */
#pragma once

#include "app/shell/request_tab.h"
#include "app/shell/shell_state.h"

#include <map>
#include <string>
#include <vector>

namespace selvor::shell::testing {

// Neighbours that record what the shell asks of them.
class RecordingSeams final : public RequestExecutionSeam,
                             public CollectionRunnerSeam,
                             public GitRepositorySeam,
                             public SettingsSeam,
                             public CollectionStorageSeam,
                             public TextInputSeam,
                             public SidebarSeam,
                             public ImportSeam,
                             public UpdatesSeam {
public:
  // Fills every seam slot of the state with this object, and nothing resets them later. The state
  // has to outlive this object, and the shell must not call its seams once the object is gone.
  explicit RecordingSeams(ShellState &s) : state_(s) {
    s.seams = {this, this, this, this, this, this, this, this, this};
  }
  std::vector<std::string> calls;
  bool project_diff = false;
  bool git_open_state = false;
  std::size_t expired_cookies = 0;
  std::map<FieldKind, std::string> texts;

  void cancel_tab_request(const std::string &id) override { calls.push_back("cancel " + id); }
  void prepare_last_response(RequestTab &tab) override { calls.push_back("prepare " + tab.id); }
  std::size_t remove_expired_cookies(std::int64_t) override {
    calls.push_back("expire cookies");
    // Hands the count out once: set to 3, the first call returns 3 and the next 0, as if the
    // expired cookies were gone.
    return std::exchange(expired_cookies, 0);
  }
  void save_cookie_jar() override { calls.push_back("save cookies"); }
  void activate_runner_tab(const std::string &id) override {
    calls.push_back("runner " + id);
    state_.tabs.active_runner_id = id;
    // Showing a runner hides the three special pages. The methods that show one of those pages
    // only set their own flag and leave the others as they are.
    state_.tabs.extensions_page_shown = state_.tabs.project_diff_page_shown =
        state_.tabs.git_graph_page_shown = false;
  }
  // A query, so it leaves no entry in calls; the same goes for the git panel and text input
  // queries.
  bool project_diff_is_set() const override { return project_diff; }
  void show_project_diff_page() override {
    calls.push_back("project diff");
    state_.tabs.project_diff_page_shown = true;
  }
  void show_git_graph_page() override {
    calls.push_back("git graph");
    state_.tabs.git_graph_page_shown = true;
  }
  bool git_panel_has_open_state() const override { return git_open_state; }
  void reset_project_diff() override { calls.push_back("reset project diff"); }
  void activate_extensions_tab() override {
    calls.push_back("extensions");
    state_.tabs.extensions_page_shown = true;
  }
  void save_profile_tree() override { calls.push_back("save"); }
  void open_project_picker() override { calls.push_back("open project picker"); }
  void open_theme_selector() override { calls.push_back("theme selector"); }
  void open_collection_folder() override { calls.push_back("open collection"); }
  void delete_collection(const std::string &id) override {
    calls.push_back("delete collection " + id);
  }
  void unlink_collection(const std::string &id) override {
    calls.push_back("unlink collection " + id);
  }
  void cancel_collection_confirmation(bool unlink) override {
    calls.push_back(unlink ? "cancel unlink confirmation" : "cancel delete confirmation");
  }
  void start_import() override { calls.push_back("import"); }
  void check_for_updates_from_menu() override { calls.push_back("check for updates"); }
  void open_feedback_form() override { calls.push_back("feedback"); }

  std::optional<std::string> text_input_for_field(FieldId f) const override {
    // Looked up by kind alone, so fields of the same kind share one text. A kind without an entry
    // reads as an empty string, never as nullopt.
    auto it = texts.find(f.kind);
    if (it != texts.end())
      return it->second;
    return std::string();
  }

  // Counts entries equal to the whole text: "cancel" does not match "cancel request-tab-1".
  std::size_t count(const std::string &call) const {
    std::size_t n = 0;
    for (auto &c : calls)
      n += c == call;
    return n;
  }

private:
  ShellState &state_;
};

} // namespace selvor::shell::testing
