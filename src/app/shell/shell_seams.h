#pragma once

#include "input/field_id.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace selvor::shell {

struct RequestTab;

// What the shell needs of request execution.
class RequestExecutionSeam {
public:
  virtual ~RequestExecutionSeam() = default;
  virtual void cancel_tab_request(const std::string &tab_id) = 0;
  // Formats a tab's last response for display and queues its JSON pretty-printing.
  virtual void prepare_last_response(RequestTab &tab) = 0;
  // Removes the cookies of the jar whose expiry is not later than `now_ms`; returns how many.
  virtual std::size_t remove_expired_cookies(std::int64_t now_ms) = 0;
  virtual void save_cookie_jar() = 0;
};

// What the shell needs of the collection runner.
class CollectionRunnerSeam {
public:
  virtual ~CollectionRunnerSeam() = default;
  virtual void activate_runner_tab(const std::string &runner_id) = 0;
};

// What the shell needs of the git repository operations.
class GitRepositorySeam {
public:
  virtual ~GitRepositorySeam() = default;
  // The project diff is set: the Uncommitted Changes tab stands in the strip.
  virtual bool project_diff_is_set() const = 0;
  virtual void show_project_diff_page() = 0;
  virtual void show_git_graph_page() = 0;
  virtual bool git_panel_has_open_state() const = 0;
  virtual void reset_project_diff() = 0;
};

// What the shell needs of settings, themes and the theme gallery.
class SettingsSeam {
public:
  virtual ~SettingsSeam() = default;
  virtual void activate_extensions_tab() = 0;
  virtual void open_theme_selector() = 0;
};

// What the shell needs of the sidebar, collections and environments.
class SidebarSeam {
public:
  virtual ~SidebarSeam() = default;
  virtual void open_collection_folder() = 0;
  virtual void delete_collection(const std::string &collection_id) = 0;
  // Copies a linked collection into the workspace and stops watching its folder.
  virtual void unlink_collection(const std::string &collection_id) = 0;
  // Drops the pending delete (or unlink) request with its armed Enter.
  virtual void cancel_collection_confirmation(bool unlink) = 0;
};

// What the shell needs of import, onboarding and code generation.
class ImportSeam {
public:
  virtual ~ImportSeam() = default;
  virtual void start_import() = 0;
};

// What the shell needs of updates, crash reports and feedback.
class UpdatesSeam {
public:
  virtual ~UpdatesSeam() = default;
  // A release check the user asked for; it shows its own status text.
  virtual void check_for_updates_from_menu() = 0;
  virtual void open_feedback_form() = 0;
};

// What the shell needs of the collection storage.
class CollectionStorageSeam {
public:
  virtual ~CollectionStorageSeam() = default;
  // Snapshots the persistent state and queues it for writing; returns at once.
  virtual void save_profile_tree() = 0;
  // Fills the project picker with the recent collections and focuses its search.
  virtual void open_project_picker() = 0;
};

// What the shell needs of text input.
class TextInputSeam {
public:
  virtual ~TextInputSeam() = default;
  // The current text of a field; none when the field has no text to show (a gone row).
  virtual std::optional<std::string> text_input_for_field(FieldId field) const = 0;
};

// The neighbours of the shell, one interface each. The owner of the shell state wires them.
struct ShellSeams {
  RequestExecutionSeam *requests = nullptr;
  CollectionRunnerSeam *runner = nullptr;
  GitRepositorySeam *git = nullptr;
  SettingsSeam *settings = nullptr;
  CollectionStorageSeam *storage = nullptr;
  TextInputSeam *text_input = nullptr;
  SidebarSeam *sidebar = nullptr;
  ImportSeam *import = nullptr;
  UpdatesSeam *updates = nullptr;
};

} // namespace selvor::shell
