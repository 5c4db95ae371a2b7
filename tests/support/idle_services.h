/*
 * Supplies a do-nothing implementation of each service interface the app calls, so a test can
 * derive from one and override a single method. Most overrides return false, nullopt or an empty
 * value and leave the app untouched. A few do real work on the app's state: moving a loaded
 * workspace in, dropping the focus, looking up field text and toggling the code panel. Saves of
 * the profile, the cookie jar or a request end in one shared status message. The longer bodies
 * stand after the classes and are marked inline, so several test sources can include the header
 * without duplicate definitions.
 */
#pragma once

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/request_execution_services.h"
#include "app/services/text_input_services.h"
#include "app/services/updates_crash_services.h"
#include "app/services/window_shell_services.h"
#include "features/import/import_onboarding.h"
#include "features/request/request_panels_services.h"
#include "features/sidebar/sidebar_services.h"

#include <cstdio>
#include <string_view>

// Services that do nothing, for tests and probe commands to override the one call they watch.
// Reads find nothing; a save is reported in the status.
namespace selvor {

// Shared by save_profile_tree, save_cookie_jar and save_request_to_collection, so a test can
// compare the status with this constant whichever save was tried.
inline constexpr std::string_view save_unavailable_message =
    "Could not save: this build cannot write the data folder yet";

// Onboarding that imports nothing: a base for the tests' own import doubles.
class IdleOnboarding : public OnboardingServices {
public:
  void start_import(SelvorApp &) override {}
  bool import_running(const SelvorApp &) override { return false; }
  void cancel_import(SelvorApp &) override {}
  void import_yaak_workspaces(SelvorApp &, std::vector<YaakImportJob>) override {}
  // Fails for every text, valid curl commands included. A test that needs a parsed request must
  // override it.
  std::expected<curl::CurlPaste, Error> request_from_curl(std::string_view) override {
    return std::unexpected(std::string("Could not read the curl command"));
  }
  std::optional<ImportReportCounts> import_report_counts(const SelvorApp &) override {
    return std::nullopt;
  }
  // Looks at the real disk: a folder qualifies when it holds a regular file named bruno.json. The
  // error_code overload turns a missing or unreadable folder into false instead of an exception.
  bool folder_can_be_imported(const std::filesystem::path &folder) override {
    std::error_code ec;
    return std::filesystem::is_regular_file(folder / "bruno.json", ec);
  }
  // Names only the last part of the path: for /tmp/shop the status reads "Could not import shop:
  // nothing imports here". The folder is not opened.
  void begin_import(SelvorApp &app, const std::filesystem::path &folder) override {
    set_status(app, "Could not import " + folder.filename().string() + ": nothing imports here",
               true);
  }
  // Answers from the app's actual library, unlike the fixed answers around it, so checks for a
  // collection that is already there still work with this double.
  bool library_has_collection_path(const SelvorApp &app, const std::string &path) override {
    return library_holds_collection_path(app, path);
  }
};

// Storage with nothing in it. The reads ignore their paths and never add to LoadProblems, so a
// caller sees an empty result rather than a failed load. Of the writes, only save_profile_tree
// tells the user anything.
class IdleCollectionStorage : public CollectionStorageServices {
public:
  ProfileTree load_profile_tree(const std::filesystem::path &, LoadProblems &) override;
  SecretOverlays read_secret_overlays(const std::filesystem::path &, const std::string &,
                                      LoadProblems &) override {
    return {};
  }
  std::filesystem::path workspace_folder(const std::filesystem::path &data_folder,
                                         const std::string &workspace_id) override;
  std::vector<std::filesystem::path> list_collection_folders(const std::filesystem::path &,
                                                             LoadProblems &) override {
    return {};
  }
  // Returns nullopt, not an empty collection, so callers take the path for a folder without a
  // readable header.
  std::optional<LibraryCollection> read_collection_header(const std::filesystem::path &,
                                                          const SecretOverlays &,
                                                          LoadProblems &) override {
    return std::nullopt;
  }
  std::vector<LibraryCollection> read_linked_collection_headers(const std::filesystem::path &,
                                                                LoadProblems &) override {
    return {};
  }
  std::vector<LibraryCollection> load_collections(const std::filesystem::path &,
                                                  const SecretOverlays &, LoadProblems &) override;
  std::vector<LibraryCollection> load_linked_collections(const std::filesystem::path &,
                                                         const SecretOverlays &,
                                                         LoadProblems &) override {
    return {};
  }
  bool migrate_to_linked_folder(SelvorApp &, const std::string &) override { return false; }
  void sync_linked_watcher(SelvorApp &) override {}
  void save_profile_tree(SelvorApp &app) override;
  // There is never anything to wait for, because queue_file_save keeps nothing.
  void flush_storage_writer() override {}
  // Drops the text and returns false without setting a status. A test that checks what would be
  // written has to override this and record the arguments.
  bool queue_file_save(const std::filesystem::path &, std::string) override { return false; }
  // Leaves the passed tree as it was, so the caller must go by the false result and not by the
  // tree's contents.
  bool reload_workspace(const std::string &, ProfileTree &, LoadProblems &) override {
    return false;
  }
};

// Typing, pasting and completion do nothing here, so text in the app changes only when a test sets
// it directly. Dropping the focus and reading a field's text do work, on the state in app.shell.
class IdleTextInput : public TextInputServices {
public:
  bool open_input_gallery_if_requested(gui::App &) override { return false; }
  // The edit is discarded: text_input_for_field returns the same text before and after this call.
  void edit(SelvorApp &, FieldEdit, std::string_view) override {}
  std::optional<std::string> selected_text(const SelvorApp &) override { return std::nullopt; }
  void paste_clipboard(SelvorApp &, gui::App &) override {}
  bool focused_field_self_handled(const SelvorApp &) override { return false; }
  void focus_body_search(SelvorApp &) override {}
  void search_request_body(SelvorApp &, bool) override {}
  void refresh_template_completions(SelvorApp &) override {}
  bool completion_open(const SelvorApp &, int) override { return false; }
  void move_completion(SelvorApp &, int, int) override {}
  void accept_completion(SelvorApp &, int) override {}
  void close_completion(SelvorApp &, int) override {}
  bool blur_focused_input(SelvorApp &app) override;
  std::optional<std::string> text_input_for_field(const SelvorApp &app, std::uint64_t kind,
                                                  std::uint64_t row) override;
};

// Keeps tests away from crash capture, uploads, update checks and feedback: these calls return at
// once and report nothing.
class IdleUpdatesCrash : public UpdatesCrashServices {
public:
  void run_crash_sidecar(const std::optional<std::string> &) override {}
  void arm_crash_capture() override {}
  void spawn_crash_report_upload() override {}
  std::optional<std::string> waiting_crash_reports_notice(bool) override { return std::nullopt; }
  void start_auto_update(SelvorApp &) override {}
  void close_feedback_form(SelvorApp &) override {}
  void submit_feedback(SelvorApp &) override {}
  void check_for_updates_from_menu(SelvorApp &) override {}
  void open_feedback_form(SelvorApp &) override {}
  // A default-constructed status, the same on each call, whatever the app holds.
  UpdateStatus update_status(const SelvorApp &) override { return {}; }
  std::string download_page_url(const SelvorApp &) override { return {}; }
};

// Modal and switcher actions do nothing. The three methods without a body here act on the app: two
// set or cause a status or a save, and one replaces the workspace's lists.
class IdleWindowShell : public WindowShellServices {
public:
  // Reported like any save that cannot be done yet.
  void save_request_to_collection(SelvorApp &app, const std::string &) override;
  void toggle_code_panel(SelvorApp &app) override;
  void toggle_settings(SelvorApp &) override {}
  void copy_generated_code(SelvorApp &, gui::App &) override {}
  void confirm_workspace_switcher(SelvorApp &) override {}
  void move_workspace_highlight(SelvorApp &, int) override {}
  void confirm_pending_delete(SelvorApp &) override {}
  void cancel_pending_delete(SelvorApp &) override {}
  void settings_navigate_back(SelvorApp &) override {}
  // Every tab counts as unmodified, whatever its contents, so a test about unsaved changes needs
  // its own override.
  bool tab_is_modified(const SelvorApp &, const std::string &) override { return false; }
  // The workspace's lists; its session waits for the shell.
  void apply_loaded_workspace(SelvorApp &app, ProfileTree loaded) override;
};

// Nothing is sent, and the state queries agree with that: no tab is sending and no response has a
// selection or a search match. Saving the cookie jar is the one call with a visible effect.
class IdleRequestExecution : public RequestExecutionServices {
public:
  // Returns without marking the tab as busy or producing a response; a test that needs either must
  // supply it.
  void send_request(SelvorApp &) override {}
  void cancel_active_request(SelvorApp &) override {}
  bool is_active_tab_sending(const SelvorApp &) override { return false; }
  void focus_response_search(SelvorApp &) override {}
  bool search_response_body(SelvorApp &, bool) override { return false; }
  void scroll_response_to_match(SelvorApp &) override {}
  bool response_has_selection(const SelvorApp &) override { return false; }
  void clear_response_search(SelvorApp &) override {}
  bool copy_response_selection(SelvorApp &, gui::App &) override { return false; }
  void select_all_response_body(SelvorApp &) override {}
  void cancel_tab_request(SelvorApp &, const std::string &) override {}
  void prepare_last_response(SelvorApp &, const std::string &) override {}
  void save_cookie_jar(SelvorApp &app) override;
};

// Sidebar actions that leave the app as it is. The methods with a result return false, so rename
// and delete commands report that they did not begin, cancel or ask anything.
class IdleSidebar : public SidebarServices {
public:
  void open_collection_folder(SelvorApp &) override {}
  void confirm_open_collection(SelvorApp &) override {}
  void cancel_open_collection(SelvorApp &) override {}
  void toggle_environment_panel(SelvorApp &) override {}
  void move_environment_highlight(SelvorApp &, int) override {}
  void confirm_environment_switcher(SelvorApp &) override {}
  bool begin_selected_rename(SelvorApp &) override { return false; }
  bool begin_selected_collection_or_folder_rename(SelvorApp &) override { return false; }
  void commit_rename(SelvorApp &) override {}
  bool cancel_rename(SelvorApp &) override { return false; }
  bool ask_delete_selected(SelvorApp &) override { return false; }
  void delete_collection(SelvorApp &, const std::string &) override {}
  void unlink_collection(SelvorApp &, const std::string &) override {}
  void new_collection_action(SelvorApp &) override {}
  void move_collection_menu_highlight(SelvorApp &, int) override {}
  void move_project_highlight(SelvorApp &, int) override {}
  void confirm_collection_picker(SelvorApp &) override {}
  void close_shared_script_editor(SelvorApp &) override {}
  void dismiss_disk_conflict(SelvorApp &) override {}
  void delete_environment(SelvorApp &, const std::string &) override {}
};

// Describes a response panel that is not there. The answers fit together: no point lies in the
// body, no offset, bounds or viewport exists, and no drag is running, so mouse handling built on
// them finds nothing to follow.
class IdleRequestPanels : public RequestPanelsServices {
public:
  bool point_in_response_body(const SelvorApp &, gui::Point) override { return false; }
  // Returns nullopt rather than offset 0, which would be a real position at the start of the body.
  std::optional<std::size_t> response_offset_at(SelvorApp &, gui::Point, gui::Window &) override {
    return std::nullopt;
  }
  void start_response_selection(SelvorApp &, std::size_t, gui::Window &) override {}
  bool end_response_selection_drag(SelvorApp &) override { return false; }
  bool follow_response_drag(SelvorApp &, gui::Point, gui::Window &) override { return false; }
  std::optional<gui::Bounds> response_panel_bounds(const SelvorApp &) override {
    return std::nullopt;
  }
  void focus_response_body(SelvorApp &, gui::Window &) override {}
  std::optional<std::string> response_selection_text(const SelvorApp &) override {
    return std::nullopt;
  }
  std::optional<std::string> active_response_copy_text(const SelvorApp &) override {
    return std::nullopt;
  }
  bool response_selection_dragging(const SelvorApp &) override { return false; }
  std::optional<std::pair<float, float>> response_body_viewport(const SelvorApp &) override {
    return std::nullopt;
  }
  void extend_response_selection(SelvorApp &, std::size_t) override {}
  bool autoscroll_response_body(SelvorApp &, gui::Point) override { return false; }
};

// Gives a default tree apart from two flags, without reading the disk or reporting a problem.
// Tests that need collections or environments must fill the tree themselves.
inline ProfileTree IdleCollectionStorage::load_profile_tree(const std::filesystem::path &,
                                                            LoadProblems &) {
  ProfileTree tree;
  tree.starter_tab = true;
  tree.collections_deferred = true;
  return tree;
}

inline std::filesystem::path
IdleCollectionStorage::workspace_folder(const std::filesystem::path &data_folder,
                                        const std::string &workspace_id) {
  // Only joins the parts and neither creates nor checks the folder: data folder /d with workspace
  // w1 gives /d/profile/workspaces/w1.
  return data_folder / "profile" / "workspaces" / workspace_id;
}

inline std::vector<LibraryCollection>
IdleCollectionStorage::load_collections(const std::filesystem::path &, const SecretOverlays &,
                                        LoadProblems &) {
  return {};
}

inline void IdleCollectionStorage::save_profile_tree(SelvorApp &app) {
  // A string_view does not promise a closing null, so the length is passed along; printf's ".*"
  // takes it as an int, hence the cast.
  std::fprintf(stderr, "selvor: %.*s\n", static_cast<int>(save_unavailable_message.size()),
               save_unavailable_message.data());
  // Status and stderr carry the same text, so the failure shows in the app as well as in a probe
  // command's output.
  set_status(app, std::string(save_unavailable_message), true);
}

// Reports in the same two places as save_profile_tree. The jar itself is left alone.
inline void IdleRequestExecution::save_cookie_jar(SelvorApp &app) {
  std::fprintf(stderr, "selvor: %.*s\n", static_cast<int>(save_unavailable_message.size()),
               save_unavailable_message.data());
  set_status(app, std::string(save_unavailable_message), true);
}

// Takes the tree by value so that its six lists can be moved out instead of copied. Each one
// replaces what the app held, even when the loaded list is empty. Other parts of the tree, such as
// starter_tab, are dropped here.
inline void IdleWindowShell::apply_loaded_workspace(SelvorApp &app, ProfileTree loaded) {
  collections_mut(app) = std::move(loaded.collections);
  app.environments = std::move(loaded.environments);
  app.globals = std::move(loaded.globals);
  app.project_requests = std::move(loaded.project_requests);
  app.history = std::move(loaded.history);
  app.favorites = std::move(loaded.favorites);
}

inline bool IdleTextInput::blur_focused_input(SelvorApp &app) {
  // Read before the reset below, which would otherwise wipe out the answer. The result tells the
  // caller whether a field had the focus.
  const bool had = !app.shell.focus.focused_field.is_none();
  app.shell.focus.focused_field = FieldId::none();
  return had;
}

// Looks the text up by kind alone and ignores the row, so rows 0 and 7 of one kind give the same
// text. A kind with no entry gives nullopt, which differs from an entry that holds an empty text.
inline std::optional<std::string>
IdleTextInput::text_input_for_field(const SelvorApp &app, std::uint64_t kind, std::uint64_t) {
  auto it = app.shell.field_texts.find(static_cast<FieldKind>(kind));
  if (it != app.shell.field_texts.end())
    return it->second;
  return std::nullopt;
}

// Sets the status only; unlike the two saves above it prints nothing to stderr.
inline void IdleWindowShell::save_request_to_collection(SelvorApp &app, const std::string &) {
  set_status(app, std::string(save_unavailable_message), true);
}

inline void IdleWindowShell::toggle_code_panel(SelvorApp &app) {
  app.layout.code_panel_open = !app.layout.code_panel_open;
  // Opening the code panel closes the environment panel; closing it does not bring that panel
  // back. With only the environment panel open, one call leaves just the code panel and a second
  // call leaves neither.
  if (app.layout.code_panel_open)
    app.layout.env_panel_open = false;
  // Goes through the app's installed storage, so a test's own storage double sees this save, and
  // services.storage must be set. With IdleCollectionStorage the toggle still takes effect but
  // ends in the "Could not save" status.
  app.services.storage->save_profile_tree(app);
}

} // namespace selvor
