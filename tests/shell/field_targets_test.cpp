// Every kind of field of the request and the search boxes, in the started program on its real
// storage with a git copy of a real collection: typed key by key with a frame after each key,
// then left by Tab, Shift+Tab, Escape, Enter, a click elsewhere, a tab switch, a choice in the
// environment switcher or the environment panel's button, a field changes its own target alone
// (its request's tab and file), and nothing at all when it was only passed through. A search
// box has no target: it changes no file and no tab.
#include "app/services/window_shell_services.h"
#include "shell/field_text.h"
#include "tests/shell/field_targets_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace selvor {
namespace {

namespace fs = std::filesystem;

// A request that has a row of every part, written into the copy and committed with it.
constexpr const char *every_part = R"(info:
  name: every part
  type: http
  seq: 9

http:
  method: POST
  url: http://127.0.0.1:9/items?q=1
  headers:
    - name: x-one
      value: "1"
  params:
    - name: q
      value: "1"
      type: query
  auth:
    type: bearer
    token: tok
  body:
    type: json
    data: |-
      {"a": 1}

runtime:
  variables:
    - name: v1
      value: one
  scripts:
    - type: before-request
      code: |-
        const a = 1;
    - type: after-response
      code: |-
        const b = 2;
    - type: tests
      code: |-
        const c = 3;
  assertions:
    - expression: res.status
      operator: eq
      value: "200"

settings:
  encodeUrl: true
  timeout: 0
  followRedirects: true
  maxRedirects: 5
)";

using field_targets::element;
using field_targets::git;
using support::FileState;

class FieldTargets : public field_targets::FieldTargetsWindow {
public:
  void SetUp() override {
    copy_ = w_.copy_of_fixture("MatthiasOs__renault-api-bruno");
    std::ofstream(copy_ / "every-part.yml") << every_part;
    git(copy_, "init -q");
    git(copy_, "add -A");
    git(copy_, "commit -qm f");
    w_.open(copy_);
    target_tab_ = open_item("Cars.yml");
    other_tab_ = target_tab_;
    target_tab_ = open_item("every-part.yml");
    ASSERT_NE(target_tab_, other_tab_);
  }
};

struct Kind {
  const char *name;
  FieldId field;
  // The request panel's tab and sub-tab that show the field; none for a search box.
  const char *panel_tab;
  const char *sub_tab;
  // What the saved file then holds where the typed text went, around `{}`.
  const char *saved;
  // The field edits its request; a search box edits nothing.
  bool has_target = true;
  // Enter (and Tab) are typed into a multi-line editor: there they are edits.
  bool multiline = false;
  // A secret is kept out of the shared file: the file holds it empty, the tab what was typed.
  bool secret = false;
  // A number field takes digits only.
  bool digits = false;
};

struct Ending {
  const char *name;
  std::function<void(FieldTargets &, const Kind &)> run;
};

TEST_F(FieldTargets, EachFieldChangesOnlyItsOwnTargetAndNothingWithoutAnEdit) {
  const Kind kinds[] = {
      {"url", field(FieldKind::Url), nullptr, nullptr, "items?q=1{}"},
      {"param key", field(FieldKind::ParamKey, 0), "request-tab-params", nullptr, "name: q{}"},
      {"param value", field(FieldKind::ParamValue, 0), "request-tab-params", nullptr, "1{}"},
      {"header key", field(FieldKind::HeaderKey, 0), "request-tab-headers", nullptr,
       "name: x-one{}"},
      {"header value", field(FieldKind::HeaderValue, 0), "request-tab-headers", nullptr, "1{}"},
      {"auth token", field(FieldKind::AuthToken), "request-tab-auth", nullptr, "token: ''", true,
       false, true},
      {"body", field(FieldKind::Body), "request-tab-body", nullptr, "{{\"a\": 1}}{}", true, true},
      {"pre-request script", field(FieldKind::ScriptPreRequest), "request-tab-script",
       "script-tab-1", "const a = 1;{}", true, true},
      {"post-response script", field(FieldKind::ScriptAfterResponse), "request-tab-script",
       "script-tab-2", "const b = 2;{}", true, true},
      {"tests script", field(FieldKind::ScriptTests), "request-tab-script", "script-tab-3",
       "const c = 3;{}", true, true},
      {"assert expression", field(FieldKind::AssertExpression, 0), "request-tab-script",
       "script-tab-0", "res.status{}"},
      {"assert value", field(FieldKind::AssertValue, 0), "request-tab-script", "script-tab-0",
       "200{}"},
      {"request var key", field(FieldKind::RequestVarKey, 0), "request-tab-vars", nullptr,
       "name: v1{}"},
      {"request var value", field(FieldKind::RequestVarValue, 0), "request-tab-vars", nullptr,
       "one{}"},
      {"max redirects", field(FieldKind::SettingsMaxRedirects), "request-tab-settings", nullptr,
       "maxRedirects: {}", true, false, false, true},
      {"timeout", field(FieldKind::SettingsTimeout), "request-tab-settings", nullptr, "timeout: {}",
       true, false, false, true},
      {"sidebar search", field(FieldKind::SidebarSearch), nullptr, nullptr, "", false},
  };
  const Ending endings[] = {
      {"tab", [](FieldTargets &, const Kind &) {}},
      {"shift-tab", [](FieldTargets &, const Kind &) {}},
      {"escape", [](FieldTargets &, const Kind &) {}},
      {"enter", [](FieldTargets &, const Kind &) {}},
      {"click elsewhere",
       [](FieldTargets &t, const Kind &k) {
         t.press(element(k.field.kind == FieldKind::Url ? field(FieldKind::SidebarSearch)
                                                        : field(FieldKind::Url)));
       }},
      {"tab switch", [](FieldTargets &t, const Kind &) { t.w_.click(t.other_tab_); }},
      {"switcher",
       [](FieldTargets &t, const Kind &) {
         // The switcher sits at the top of the environment panel.
         t.w_.click("env-manager-button");
         t.w_.click("env-switcher-button");
         t.type("renault");
         ASSERT_TRUE(t.w_.window().keystrokes("enter"));
         t.w_.settle();
         t.w_.click("env-manager-button");
       }},
      {"panel button",
       [](FieldTargets &t, const Kind &) {
         t.w_.click("env-manager-button");
         t.w_.click("env-manager-button");
       }},
  };
  int n = 0;
  for (const Kind &kind : kinds)
    for (const Ending &ending : endings)
      for (bool edited : {false, true}) {
        SCOPED_TRACE(
            fmt::format("{} then {}{}", kind.name, ending.name, edited ? ", typed" : ", unedited"));
        const std::string_view e = ending.name;
        const bool keyed = e == "tab" || e == "shift-tab" || e == "escape" || e == "enter";
        // Enter and Tab in a multi-line editor are typed into it.
        const bool edits_itself = kind.multiline && (e == "enter" || e == "tab");
        if (!edited && edits_itself)
          continue;
        if (active_tab() != target_tab_)
          w_.click(target_tab_);
        if (kind.panel_tab)
          w_.click(kind.panel_tab);
        if (kind.sub_tab)
          w_.click(kind.sub_tab);
        const std::string settings_before = settings_document();
        // A case that failed leaves no edit for the next one.
        for (const std::string &tab : modified_tabs())
          app().services.window_shell->save_request_to_collection(app(), tab);
        const auto before = files();
        ASSERT_NO_FATAL_FAILURE(press(element(kind.field)));
        ASSERT_EQ(app().shell.focus.focused_field, kind.field);
        // A number is typed over the whole of it: one grown key by key past its limit is refused.
        ASSERT_TRUE(w_.window().keystrokes(kind.digits ? "ctrl-a" : "end"));
        w_.settle();
        // In a cell whose text has grown past its width and wraps, the first End goes to the end
        // of the visual row and the second to the end of the text; in one row it stays there.
        if (!kind.digits) {
          ASSERT_TRUE(w_.window().keystrokes("end"));
          w_.settle();
        }
        const std::string typed = (kind.digits ? "" : "zq") + std::to_string(++n);
        const std::string opened =
            kind.digits ? "" : shell::field_model_text(app(), kind.field).value_or("");
        if (edited) {
          ASSERT_NO_FATAL_FAILURE(type(typed));
          // After End, a line field's keys go to its end, also in a row cell whose text has
          // grown past its width.
          if (!kind.multiline) {
            EXPECT_EQ(shell::field_model_text(app(), kind.field), opened + typed);
          }
        }
        if (keyed) {
          ASSERT_TRUE(w_.window().keystrokes(ending.name));
          w_.settle();
        } else {
          ASSERT_NO_FATAL_FAILURE(ending.run(*this, kind));
          w_.settle();
        }
        auto after = files();
        std::set<std::string> tabs = modified_tabs();
        // The edit is the target tab's alone: in its file, or held by it until saved.
        EXPECT_TRUE(tabs.empty() || tabs == std::set<std::string>{target_tab_})
            << fmt::format("{}", fmt::join(tabs, ","));
        auto files_changed = support::changed_files(before, after);
        // A search has no target: not even the settings document changes.
        if (!kind.has_target) {
          EXPECT_EQ(settings_document(), settings_before);
        }
        if (!kind.has_target || (!edited && !edits_itself)) {
          EXPECT_EQ(files_changed, std::set<std::string>{});
          EXPECT_EQ(tabs, std::set<std::string>{});
        } else {
          EXPECT_TRUE(files_changed.empty() ||
                      files_changed == std::set<std::string>{"every-part.yml"})
              << fmt::format("{}", fmt::join(files_changed, ","));
          // A secret's edit is held by the tab and its store, which the file does not show.
          if (!kind.secret) {
            EXPECT_TRUE(!files_changed.empty() || !tabs.empty()) << "the edit went nowhere";
          }
        }
        // Whatever the tab holds is written, into its own file only.
        if (!tabs.empty()) {
          app().services.window_shell->save_request_to_collection(app(), target_tab_);
          w_.settle();
          after = files();
          files_changed = support::changed_files(before, after);
          if (kind.secret) {
            EXPECT_TRUE(files_changed.empty() ||
                        files_changed == std::set<std::string>{"every-part.yml"});
          } else {
            EXPECT_EQ(files_changed, std::set<std::string>{"every-part.yml"});
          }
          EXPECT_EQ(modified_tabs(), std::set<std::string>{});
        }
        if (edited && kind.secret) {
          const std::string &text = std::get<1>(after.at("every-part.yml"));
          EXPECT_NE(text.find(kind.saved), std::string::npos) << text;
          for (const auto &t : app().shell.tabs.request_tabs)
            if (t.id == target_tab_) {
              EXPECT_NE(t.request.auth.token.find(typed), std::string::npos)
                  << t.request.auth.token;
            }
        } else if (edited && kind.has_target) {
          // What was typed is in the field's own part of the file. A line field holds it on
          // the line of its text (the edits before it stay in front); an editor's caret may rest
          // on a line typed before, so its text is looked for after its start, before the next
          // block.
          const std::string &text = std::get<1>(after.at("every-part.yml"));
          const std::string stem_text = fmt::format(
              fmt::runtime(
                  std::string(kind.saved).substr(0, std::string_view(kind.saved).find("{}")) +
                  "{}"),
              "");
          bool found = false;
          if (kind.multiline) {
            const auto s = text.find(stem_text), t = text.find(typed, s);
            found = s != std::string::npos && t != std::string::npos &&
                    text.substr(s, t - s).find(": |-") == std::string::npos;
          }
          for (std::size_t at = 0; !kind.multiline && at < text.size();) {
            const std::size_t end = std::min(text.find('\n', at), text.size());
            const std::string line = text.substr(at, end - at);
            const auto s = line.find(stem_text);
            found = found || (s != std::string::npos && line.find(typed, s) != std::string::npos);
            at = end + 1;
          }
          EXPECT_TRUE(found) << text;
        }
      }
  // Only the request edited differs from the commit.
  EXPECT_EQ(git(copy_, "status --porcelain"), " M every-part.yml\n");
}

} // namespace
} // namespace selvor
