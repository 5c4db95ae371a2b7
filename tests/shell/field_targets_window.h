#pragma once

// The started program on its real storage with a git copy of a real collection, and what the
// field-target tests do in it: open a request in a tab of its own, press a field as a person
// does, type key by key with a frame after each key, and read the copy's files after the
// writer has had its turn.
#include "app/selvor_app.h"
#include "features/sidebar/request_actions.h"
#include "input/field_id.h"
#include "shell/tab_edits.h"
#include "support/file_states.h"
#include "support/run_command.h"
#include "tests/features/sidebar/started_window.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace selvor::field_targets {

namespace fs = std::filesystem;

inline std::string git(const fs::path &folder, const std::string &args) {
  auto r = support::run_command("git -C '" + folder.string() +
                                "' -c user.name=t -c user.email=t@example.com " + args);
  EXPECT_EQ(r.status, 0) << args;
  return r.out;
}

// The element a click on the field lands on.
inline std::string element(FieldId f) {
  // The URL's input sits in the request line's own frame.
  if (f.kind == FieldKind::Url)
    return "url-field";
  const gui::ElementId id = field_element_id(f);
  return fmt::format("{}-{}", id.name, id.index.value_or(0));
}

// A person scrolls the request's panel until the element is in sight.
inline void bring_into_view(testing::StartedWindow &w, const std::string &id) {
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(w.shown(id)) << id;
    const auto pane = w.window().find("request-panels");
    const auto field = w.window().find(id);
    ASSERT_TRUE(pane && field);
    const float top = pane->origin.y, bottom = pane->origin.y + pane->size.height;
    const float y = field->origin.y, end = y + std::min(field->size.height, 24.0f);
    if (y >= top && end <= bottom)
      return;
    w.window().scroll({pane->origin.x + 40, top + pane->size.height / 2},
                      {0, y < top ? 60.0f : -60.0f});
    w.settle();
  }
  FAIL() << id << " does not come into sight";
}

class FieldTargetsWindow : public ::testing::Test {
public:
  SelvorApp &app() { return w_.app(); }
  std::string active_tab() { return app().shell.tabs.active_request_tab_id; }

  std::string open_item(const std::string &file) {
    w_.shown("collection-item-");
    for (const auto &r : w_.window().find_all("collection-item-"))
      if (r.id.ends_with("-" + file) || r.id.ends_with("/" + file)) {
        // A tab of its own, not the preview that the next one would take.
        sidebar::open_request_tab(app(), r.id.substr(std::string_view("collection-item-").size()));
        w_.settle();
        return active_tab();
      }
    // A list longer than the sidebar draws only its top: the rest is found in the library.
    for (const auto &c : app().collections())
      if (auto id = request_id_in(c.items, file)) {
        sidebar::open_request_tab(app(), *id);
        w_.settle();
        return active_tab();
      }
    ADD_FAILURE() << "no item " << file;
    return {};
  }

  static std::optional<std::string> request_id_in(const std::vector<CollectionNode> &nodes,
                                                  const std::string &file) {
    for (const auto &n : nodes) {
      if (const auto *r = std::get_if<RequestItem>(&n)) {
        if (r->id.ends_with("-" + file) || r->id.ends_with("/" + file))
          return r->id;
      } else if (auto id = request_id_in(std::get<FolderNode>(n).children, file)) {
        return id;
      }
    }
    return std::nullopt;
  }

  // Runs the timers as a pause in typing does: autosave and the writer have their turn.
  void idle() {
    for (int i = 0; i < 3; ++i) {
      w_.test().advance_clock(std::chrono::milliseconds(800));
      w_.settle();
    }
    w_.flush();
    // The writer's word that the file is on disk comes back on the next turn.
    w_.settle();
  }

  std::map<std::string, support::FileState> files() {
    idle();
    return support::file_states(copy_);
  }

  std::string settings_document() {
    const fs::path p = w_.data() / "profile" / "settings.json";
    return fs::exists(p) ? support::read_text_file(p) : std::string();
  }

  std::set<std::string> modified_tabs() {
    std::set<std::string> out;
    for (const auto &t : app().shell.tabs.request_tabs)
      if (shell::tab_has_unsaved_edits(app(), t))
        out.insert(t.id);
    return out;
  }

  void press(const std::string &id) {
    if (!w_.shown(id)) {
      std::string shown;
      for (const auto &r : w_.window().find_all("field"))
        shown += " " + r.id;
      FAIL() << id << " is not shown; fields shown:" << shown;
    }
    auto b = w_.window().find(id);
    ASSERT_TRUE(b) << id;
    const gui::Point p{b->origin.x + 12, b->origin.y + std::min(b->size.height / 2, 10.0f)};
    w_.window().mouse_down(p);
    w_.window().mouse_up(p);
    w_.settle();
  }

  void type(const std::string &text) {
    for (char ch : text) {
      w_.window().type_text(std::string(1, ch));
      w_.settle();
    }
  }

  testing::StartedWindow w_;
  fs::path copy_;
  std::string target_tab_, other_tab_;
};

} // namespace selvor::field_targets
