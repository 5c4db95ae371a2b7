// The sidebar's name fields (New Folder, and the rename of a collection, a folder and a
// request) in the started program on its real storage: typed a key at a time with a frame
// after each key, then left by Enter, Tab, Escape or a click elsewhere, each field changes the
// files of its own node alone, and none without an edit. Keys typed after it land nowhere.
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/text_input/app_text_input.h"
#include "domain/records/library_tree.h"
#include "features/sidebar/sidebar_field_text.h"
#include "gui/keymap/keystroke.h"
#include "gui/window/window.h"
#include "support/file_states.h"
#include "support/process.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace selvor {
namespace {

namespace fs = std::filesystem;

using support::FileState;

// As a person types: one key, then the frame it brings.
void type_keys(testing::StartedWindow &w, const std::string &text) {
  for (char ch : text) {
    gui::Keystroke k;
    k.key_char = std::string(1, ch);
    if (ch == ' ') {
      k.key = "space";
    } else if (std::isupper(static_cast<unsigned char>(ch))) {
      k.key = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
      k.modifiers.shift = true;
    } else {
      k.key = std::string(1, ch);
    }
    w.window().window().dispatch(gui::KeyDownEvent{k, false});
    w.settle();
  }
}

enum class Ending { enter, tab, escape, click_other_field, click_blank };

const char *ending_name(Ending e) {
  switch (e) {
  case Ending::enter:
    return "Enter";
  case Ending::tab:
    return "Tab";
  case Ending::escape:
    return "Escape";
  case Ending::click_other_field:
    return "a click in the URL";
  case Ending::click_blank:
    break;
  }
  return "a click on the empty response, then Enter";
}

struct FieldKindCase {
  const char *name;
  // The element pressed with the right button, and its menu's entry that opens the field.
  const char *node;
  const char *menu_entry;
  FieldKind kind;
  // What the field opens with, all of it selected.
  const char *opened_with;
  // The files that naming the node "Zed Name" changes, the one that holds the name, and those
  // that leaving it unedited changes.
  std::set<std::string> named;
  const char *name_file;
  std::set<std::string> unedited;
};

const std::vector<FieldKindCase> &field_kinds() {
  static const std::vector<FieldKindCase> kinds = {
      {"new folder",
       "folder-header-oc-folder-group",
       "folder-menu-new-folder",
       FieldKind::FolderRename,
       "New Folder",
       {"group/zed-name/folder.yml"},
       "group/zed-name/folder.yml",
       // Made by New Folder, the folder is kept under the name it came with.
       {"group/new-folder/folder.yml"}},
      {"folder rename",
       "folder-header-oc-folder-group",
       "folder-menu-rename",
       FieldKind::FolderRename,
       "group",
       {"group/folder.yml", "group/inner.yml", "zed-name/folder.yml", "zed-name/inner.yml"},
       "zed-name/folder.yml",
       {}},
      {"collection rename",
       "collection-header-",
       "collection-menu-rename",
       FieldKind::CollectionRename,
       "window-checks",
       {"opencollection.yml"},
       "opencollection.yml",
       {}},
      {"request rename",
       "collection-item-main-oc-health.yml",
       "request-menu-rename",
       FieldKind::RequestRename,
       "Liveness",
       {"health.yml"},
       "health.yml",
       {}},
  };
  return kinds;
}

// The window checks' collection with a folder "group" holding a request.
fs::path linked_collection(const fs::path &dir) {
  fs::path collection = dir / "collection";
  fs::copy(fs::path(SELVOR_FIXTURES_DIR) / "window_checks", collection,
           fs::copy_options::recursive);
  fs::create_directories(collection / "group");
  std::ofstream(collection / "group/folder.yml") << "info:\n  name: group\n";
  fs::copy_file(collection / "health.yml", collection / "group/inner.yml");
  return collection;
}

void right_click(testing::StartedWindow &w, const std::string &id) {
  w.shown(id);
  // A collection's header is named by its id, made when the folder was opened.
  std::string full = id;
  if (id == "collection-header-")
    for (const auto &r : w.window().find_all(id))
      if (r.id.starts_with(id))
        full = r.id;
  ASSERT_TRUE(w.window().click(full, gui::MouseButton::right)) << full;
  w.settle();
}

std::string active_url(testing::StartedWindow &w) {
  const auto &tabs = w.app().shell.tabs;
  for (const auto &t : tabs.request_tabs)
    if (t.id == tabs.active_request_tab_id)
      return t.request.url;
  return {};
}

TEST(SidebarNameFields, EachFieldChangesOnlyItsOwnNodeAndNothingWithoutAnEdit) {
  for (const FieldKindCase &kind : field_kinds())
    for (Ending ending : {Ending::enter, Ending::tab, Ending::escape, Ending::click_other_field,
                          Ending::click_blank})
      for (bool edited : {true, false}) {
        SCOPED_TRACE(std::string(kind.name) + ", left by " + ending_name(ending) +
                     (edited ? ", typed" : ", unedited"));
        support::TempDir dir;
        const fs::path collection = linked_collection(dir.path());
        testing::StartedWindow w;
        w.open(collection);
        // A request of the collection open in the tab: keys that strayed into its URL would
        // be written into its file.
        w.click("folder-header-oc-folder-group");
        w.click("collection-item-main-oc-group/inner.yml");
        const std::string url = active_url(w);
        ASSERT_NE(url.find("/health"), std::string::npos) << url;
        w.flush();
        const auto before = support::file_states(collection);

        right_click(w, kind.node);
        w.click(kind.menu_entry);
        auto &app = w.app();
        ASSERT_TRUE(app.sidebar.rename);
        EXPECT_EQ(app.shell.focus.focused_field.kind, kind.kind);
        EXPECT_EQ(sidebar::field_text(app, kind.kind), kind.opened_with);
        const auto input = app_text_input(app)->focused_input(app);
        ASSERT_TRUE(input);
        EXPECT_TRUE(input->read().has_selection());
        EXPECT_EQ(input->read().anchor(), 0u);
        EXPECT_EQ(input->read().head(), std::string(kind.opened_with).size());
        if (edited)
          type_keys(w, "Zed Name");
        switch (ending) {
        case Ending::enter:
          EXPECT_TRUE(w.window().keystrokes("enter"));
          break;
        case Ending::tab:
          // Tab goes on to the next control: the name is taken as when a click leaves the
          // field, and the keyboard rests on no field.
          EXPECT_TRUE(w.window().keystrokes("tab"));
          break;
        case Ending::escape:
          // The first Escape is the field's own: it lets go of the selected name. The next one
          // ends the rename.
          if (!edited) {
            EXPECT_TRUE(w.window().keystrokes("escape"));
            w.settle();
            EXPECT_TRUE(app.sidebar.rename);
            EXPECT_EQ(sidebar::field_text(app, kind.kind), kind.opened_with);
          }
          EXPECT_TRUE(w.window().keystrokes("escape"));
          break;
        case Ending::click_other_field:
          EXPECT_TRUE(w.window().click("url-field"));
          break;
        case Ending::click_blank: {
          // Nothing there takes the focus: the field keeps it and what was typed.
          const std::string text = sidebar::field_text(app, kind.kind);
          EXPECT_TRUE(w.window().click("response-body"));
          w.settle();
          EXPECT_TRUE(app.sidebar.rename);
          EXPECT_EQ(sidebar::field_text(app, kind.kind), text);
          EXPECT_TRUE(w.window().keystrokes("enter"));
          break;
        }
        }
        w.settle();
        EXPECT_FALSE(app.sidebar.rename);
        if (ending == Ending::click_other_field) {
          // The URL pressed has the focus, its text as it was.
          EXPECT_EQ(app.shell.focus.focused_field.kind, FieldKind::Url);
        } else {
          // The focus rests on no field: the keys after it change no field and no file.
          EXPECT_TRUE(app.shell.focus.focused_field.is_none());
          type_keys(w, "qq");
        }
        w.flush();
        EXPECT_EQ(active_url(w), url);

        std::set<std::string> want;
        if (ending != Ending::escape)
          want = edited ? kind.named : kind.unedited;
        const auto after = support::file_states(collection);
        EXPECT_EQ(support::changed_files(before, after), want);
        // Named, the node's file holds the name typed, not a part of it or the old one joined.
        if (edited && ending != Ending::escape) {
          const auto named = after.find(kind.name_file);
          if (named == after.end())
            ADD_FAILURE() << "no " << kind.name_file;
          else
            EXPECT_NE(std::get<1>(named->second).find("name: Zed Name\n"), std::string::npos)
                << std::get<1>(named->second);
        }
      }
}

} // namespace
} // namespace selvor
