// The fields outside the request panel, in the started program on its real storage with a git
// copy of a real collection: the collection's and a folder's scripts (their own files), and the
// fields whose text is only a draft until their feature acts on it (the response, settings and
// keymap searches, the sync connect form's URL, the feedback form, the git panel's commit
// message and new branch name, the body search, the no-remote form's URL, the theme selector's
// and the workspace switcher's searches). Each is typed key by key with a frame after each key,
// then left by Tab, Shift+Tab, Escape, Enter, a click elsewhere, a tab switch, a choice in the
// environment switcher or the environment panel's button: a script changes its own file alone, a
// draft changes no file, no tab and no settings, and passing through changes nothing.
#include "app/services/window_shell_services.h"
#include "features/feedback/feedback_form.h"
#include "features/git/git_operations.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_repository_services.h"
#include "features/git/panel_actions.h"
#include "features/settings/settings_pages.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "shell/field_text.h"
#include "support/peers.h"
#include "tests/shell/field_targets_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

namespace selvor::panel_field_targets {

using namespace field_targets;

constexpr const char *folder_file = R"(info:
  name: things
  type: folder
  seq: 1

request:
  scripts:
    - type: before-request
      code: |-
        const f = 1;
)";

// Its URL is httpbin's, so that it has a response to search.
constexpr const char *inside_file = R"(info:
  name: inside
  type: http
  seq: 1

http:
  method: GET
  url: {}

settings:
  encodeUrl: true
  timeout: 0
)";

// A body to search in the request's own editor.
constexpr const char *body_file = R"(info:
  name: body
  type: http
  seq: 2

http:
  method: POST
  url: http://127.0.0.1:9/body
  body:
    type: json
    data: |-
      {"items": [1, 2]}

settings:
  encodeUrl: true
  timeout: 0
)";

class PanelFieldTargets : public FieldTargetsWindow {
public:
  void SetUp() override {
    copy_ = w_.copy_of_fixture("MatthiasOs__renault-api-bruno");
    fs::create_directories(copy_ / "things");
    std::ofstream(copy_ / "things" / "folder.yml") << folder_file;
    std::ofstream(copy_ / "things" / "inside.yml")
        << fmt::format(fmt::runtime(inside_file), support::HttpbinPeer::shared().url("/json"));
    std::ofstream(copy_ / "things" / "body.yml") << body_file;
    field_targets::git(copy_, "init -q");
    field_targets::git(copy_, "add -A");
    field_targets::git(copy_, "commit -qm f");
    w_.open(copy_);
    other_tab_ = open_item("Cars.yml");
    // The folder's scripts are those of the folder that holds the active request.
    body_tab_ = open_item("body.yml");
    target_tab_ = open_item("inside.yml");
    ASSERT_NE(target_tab_, other_tab_);
  }

  std::string body_tab_;
};

struct Kind {
  const char *name;
  FieldId field;
  // Shows the field (its panel, page or form) when it is not shown.
  std::function<void(PanelFieldTargets &)> open;
  // The file its commit writes, relative to the copy; none for a draft.
  const char *file;
  // The text in front of what was typed in the saved file.
  const char *stem;
  bool multiline = false;
  // What was typed is the field's text at once; a search keeps it in its input until it runs.
  bool reads_back = true;
  // The element a press lands on, when it is not the field's own.
  const char *element = nullptr;
  // A modal covers the window: the environment switcher behind it is out of reach.
  bool modal = false;
  // A switcher opens with the caret in its search, which has no element of its own to press:
  // it is opened for each case and typed into at once.
  bool opens_focused = false;
};

struct Ending {
  const char *name;
  std::function<void(PanelFieldTargets &)> run;
};

const Ending endings[] = {
    {"tab", {}},
    {"shift-tab", {}},
    {"escape", {}},
    {"enter", {}},
    {"click elsewhere", [](PanelFieldTargets &t) { t.w_.click(element(field(FieldKind::Url))); }},
    {"tab switch", [](PanelFieldTargets &t) { t.w_.click(t.other_tab_); }},
    {"switcher",
     [](PanelFieldTargets &t) {
       t.w_.click("env-manager-button");
       t.w_.click("env-switcher-button");
       t.type("renault");
       ASSERT_TRUE(t.w_.window().keystrokes("enter"));
       t.w_.settle();
       t.w_.click("env-manager-button");
     }},
    {"panel button",
     [](PanelFieldTargets &t) {
       t.w_.click("env-manager-button");
       t.w_.click("env-manager-button");
     }},
};

void scripts_of(PanelFieldTargets &t, bool folder) {
  if (t.active_tab() != t.target_tab_)
    t.w_.click(t.target_tab_);
  sidebar::open_scripts_panel(t.app(), std::nullopt, ScriptKind::before_request);
  sidebar::set_scripts_scope_is_folder(t.app(), folder);
  t.w_.settle();
}

void keys(PanelFieldTargets &t, const char *k) {
  ASSERT_TRUE(t.w_.window().keystrokes(k));
  t.w_.settle();
}

// What the key of the action does, wherever the focus is.
void action(PanelFieldTargets &t, const char *name) {
  auto done = t.w_.window().dispatch_action(name);
  ASSERT_TRUE(done && *done) << name;
  t.w_.settle();
}

// The settings, open on the page that `nav` names.
void settings_page(PanelFieldTargets &t, const char *nav) {
  if (!t.app().shell.overlays.settings_open)
    action(t, "selvor::OpenPreferences");
  t.w_.click(nav);
}

// Sends the request once (a send writes nothing into the folder), then opens its search.
void response_search(PanelFieldTargets &t) {
  if (t.active_tab() != t.target_tab_)
    t.w_.click(t.target_tab_);
  const auto has_response = [&] {
    for (const auto &tab : t.app().shell.tabs.request_tabs)
      if (tab.id == t.target_tab_)
        return tab.last_response && tab.last_response->version != 0 &&
               !t.app().sends.sending.contains(tab.id);
    return false;
  };
  if (!has_response()) {
    keys(t, "ctrl-l");
    keys(t, "ctrl-enter");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!has_response() && std::chrono::steady_clock::now() < until) {
      t.w_.settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(has_response()) << t.app().status_message;
  }
  if (!t.w_.shown(element(field(FieldKind::ResponseSearch))))
    keys(t, "ctrl-shift-f");
}

// The body's search opens from the body's editor, as its key does there.
void body_search(PanelFieldTargets &t) {
  if (t.active_tab() != t.body_tab_)
    t.w_.click(t.body_tab_);
  t.w_.click("request-tab-body");
  t.press(element(field(FieldKind::Body)));
  keys(t, "ctrl-shift-f");
}

// The form a push shows when the repository has no remote. A publish typed before left its
// origin behind: the repository is back to none first.
void no_remote_form(PanelFieldTargets &t) {
  t.app().services.git->set_git_panel_open(t.app(), true);
  t.w_.settle();
  if (!field_targets::git(t.copy_, "remote").empty())
    field_targets::git(t.copy_, "remote remove origin");
  const auto wait_for = [&](const auto &done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < until) {
      t.w_.settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  };
  // A push waits for the panel's status: there is no branch to push before it.
  wait_for([&] { return collection_git::panel(t.app()).status.has_value(); });
  ASSERT_TRUE(collection_git::panel(t.app()).status);
  collection_git::start_push(t.app(), std::nullopt);
  wait_for([&] { return t.w_.shown("credential-modal-answer"); });
  ASSERT_TRUE(t.w_.shown("credential-modal-answer")) << t.app().status_message;
}

// The title bar's button opens the workspace switcher.
void title_bar(PanelFieldTargets &t, const char *button) {
  if (t.app().shell.overlays.settings_open)
    keys(t, "escape");
  t.w_.click(button);
}

TEST_F(PanelFieldTargets, EachFieldChangesOnlyItsOwnTargetAndNothingWithoutAnEdit) {
  const FieldId before_request = FieldId::scope_script(ScriptPhase::BeforeRequest);
  const Kind kinds[] = {
      // First: the scripts typed into below make the request fail.
      {"response search", field(FieldKind::ResponseSearch), response_search, nullptr, nullptr,
       false, false},
      {"collection script", before_request, [](PanelFieldTargets &t) { scripts_of(t, false); },
       "opencollection.yml", "scripts:", true},
      {"folder script", before_request, [](PanelFieldTargets &t) { scripts_of(t, true); },
       "things/folder.yml", "const f = 1;", true},
      {"settings search", field(FieldKind::SettingsSearch),
       [](PanelFieldTargets &t) { action(t, "selvor::OpenPreferences"); }, nullptr, nullptr, false,
       true, "settings-search", true},
      {"keymap search", field(FieldKind::KeymapSearch),
       [](PanelFieldTargets &t) { settings_page(t, "settings-nav-page-8"); }, nullptr, nullptr,
       false, true, "settings-keymap-search", true},
      {"sync remote url", field(FieldKind::SyncRemoteUrl),
       [](PanelFieldTargets &t) {
         settings_page(t, "settings-nav-page-6");
         shell::open_sync_connect_form(t.app());
         t.w_.settle();
       },
       nullptr, nullptr, false, true, "sync-url-field", true},
      {"feedback title", field(FieldKind::FeedbackTitle),
       [](PanelFieldTargets &t) {
         feedback::open_feedback(t.app());
         t.w_.settle();
       },
       nullptr, nullptr, false, true, "feedback-title", true},
      {"feedback message", field(FieldKind::FeedbackMessage),
       [](PanelFieldTargets &t) {
         feedback::open_feedback(t.app());
         t.w_.settle();
       },
       nullptr, nullptr, true, true, "feedback-message", true},
      {"feedback email", field(FieldKind::FeedbackEmail),
       [](PanelFieldTargets &t) {
         feedback::open_feedback(t.app());
         t.w_.settle();
       },
       nullptr, nullptr, false, true, "feedback-email", true},
      {"git commit message", field(FieldKind::GitCommitMessage),
       [](PanelFieldTargets &t) {
         t.app().services.git->set_git_panel_open(t.app(), true);
         t.w_.settle();
       },
       nullptr, nullptr, true, true, "git-commit-message"},
      // Enter in it creates the branch: a change of the repository, not of a file.
      {"git branch name", field(FieldKind::GitBranchName),
       [](PanelFieldTargets &t) {
         t.app().services.git->set_git_panel_open(t.app(), true);
         collection_git::open_new_branch_row(t.app());
         t.w_.settle();
       },
       nullptr, nullptr, false, true, "git-new-branch-row"},
      {"body search", field(FieldKind::BodySearch), body_search, nullptr, nullptr, false, false},
      // The form a push shows when the repository has no remote.
      {"git remote url", field(FieldKind::GitRemoteUrl), no_remote_form, nullptr, nullptr, false,
       true, "credential-modal-answer", true},
      {"theme selector search", field(FieldKind::ThemeSelectorSearch),
       [](PanelFieldTargets &t) {
         // What its key does.
         t.app().services.themes->open_theme_selector(t.app());
         t.w_.settle();
       },
       nullptr, nullptr, false, true, nullptr, true, true},
      {"workspace search", field(FieldKind::WorkspaceSearch),
       [](PanelFieldTargets &t) { title_bar(t, "titlebar-workspace"); }, nullptr, nullptr, false,
       true, nullptr, true, true},
      // The project picker is left out: the window here has no project, so the title bar shows
      // no project button to open it from.
  };
  int n = 0;
  std::string_view left_by; // the ending of the case before
  for (const Kind &kind : kinds)
    for (const Ending &ending : endings)
      for (bool edited : {false, true}) {
        SCOPED_TRACE(
            fmt::format("{} then {}{}", kind.name, ending.name, edited ? ", typed" : ", unedited"));
        const std::string_view e = ending.name;
        const bool edits_itself = kind.multiline && (e == "enter" || e == "tab");
        if (!edited && edits_itself)
          continue;
        if (kind.modal && e == "switcher")
          continue;
        // An open switcher covers the tab strip: its tabs are out of reach.
        if (kind.opens_focused && e == "tab switch")
          continue;
        const std::string at = kind.element ? kind.element : element(kind.field);
        // A switcher still open from the case before keeps its caret; pressing its button again
        // would close it.
        const bool still_open = kind.opens_focused && app().shell.focus.focused_field == kind.field;
        // Tab went on from its search to the switcher's next control: Escape closes it, to be
        // opened anew with the caret in the search.
        if (kind.opens_focused && !still_open && left_by == "tab") {
          ASSERT_TRUE(w_.window().keystrokes("escape"));
          w_.settle();
        }
        if (kind.opens_focused ? !still_open : (!w_.shown(at) || kind.file)) {
          ASSERT_NO_FATAL_FAILURE(kind.open(*this));
        }
        for (const std::string &t : modified_tabs())
          app().services.window_shell->save_request_to_collection(app(), t);
        // Read after the writer's turn: opening a panel remembers it in the settings.
        const auto before = files();
        const std::string settings_before = settings_document();
        if (!kind.opens_focused) {
          ASSERT_NO_FATAL_FAILURE(press(at));
        }
        ASSERT_EQ(app().shell.focus.focused_field, kind.field);
        ASSERT_TRUE(w_.window().keystrokes(kind.multiline ? "ctrl-end" : "end"));
        w_.settle();
        const std::string typed = "zq" + std::to_string(++n);
        const std::string opened = shell::field_model_text(app(), kind.field).value_or("");
        if (edited) {
          ASSERT_NO_FATAL_FAILURE(type(typed));
          if (kind.reads_back) {
            EXPECT_EQ(shell::field_model_text(app(), kind.field), opened + typed);
          }
        }
        if (!ending.run) {
          ASSERT_TRUE(w_.window().keystrokes(ending.name));
          w_.settle();
        } else {
          ASSERT_NO_FATAL_FAILURE(ending.run(*this));
          w_.settle();
        }
        left_by = e;
        const auto after = files();
        const auto changed = support::changed_files(before, after);
        // No request tab takes any of it.
        EXPECT_EQ(modified_tabs(), std::set<std::string>{});
        if (!kind.file || !edited) {
          EXPECT_EQ(changed, std::set<std::string>{});
          if (!kind.file) {
            EXPECT_EQ(settings_document(), settings_before);
          }
          continue;
        }
        EXPECT_EQ(changed, std::set<std::string>{kind.file});
        const auto file = after.find(kind.file);
        ASSERT_NE(file, after.end());
        const std::string &text = std::get<1>(file->second);
        const auto s = text.find(kind.stem), t = text.find(typed, s);
        EXPECT_TRUE(s != std::string::npos && t != std::string::npos) << text;
      }
  // Only the two scripts' files differ from the commit.
  EXPECT_EQ(field_targets::git(copy_, "status --porcelain"),
            " M opencollection.yml\n M things/folder.yml\n");
}

} // namespace selvor::panel_field_targets
