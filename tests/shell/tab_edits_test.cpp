// Edits in tabs against the real services and real files: which tabs count as edited, the
// clicks and closes that must not drop them, autosave, Save All and the workspace switch.
#include "app/dispatch/app_action_dispatch.h"
#include "app/services/window_shell_services.h"
#include "app/storage/linked_reload.h"
#include "domain/persistence/data_layout.h"
#include "features/sidebar/request_actions.h"
#include "gui/window/window.h"
#include "keymap/app_actions.h"
#include "shell/save_to_collection.h"
#include "shell/tab_edits.h"
#include "shell/tabs.h"
#include "shell/workspace_switcher.h"
#include "support/run_command.h"
#include "tests/features/sidebar/started_window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <utility>

namespace selvor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every file of a folder with its bytes.
std::map<std::string, std::string> files_of(const fs::path &folder) {
  std::map<std::string, std::string> out;
  for (const auto &e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      out[fs::relative(e.path(), folder).string()] = support::read_text_file(e.path());
  return out;
}

const RequestItem *find_named(const std::vector<CollectionNode> &nodes, std::string_view name) {
  for (const auto &node : nodes) {
    if (auto *r = std::get_if<RequestItem>(&node); r && r->name == name)
      return r;
    if (auto *f = std::get_if<FolderNode>(&node))
      if (auto *found = find_named(f->children, name))
        return found;
  }
  return nullptr;
}

// The program on a data folder of its own with a copy of a real collection linked.
class TabEdits : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = w_.copy_of_fixture("usebruno__bruno");
    w_.open(folder_);
    ASSERT_EQ(app().collections().size(), 1u);
    for (const char *name : {"delayed body", "delayed headers"}) {
      const RequestItem *r = find_named(app().collections()[0].items, name);
      ASSERT_TRUE(r) << name;
      ids_[name] = r->id;
      urls_[name] = r->request.url;
    }
  }

  SelvorApp &app() { return w_.app(); }
  // Does what an event handler does, then lets the window draw.
  void act(const std::function<void(SelvorApp &)> &fn) {
    fn(app());
    w_.window().window().refresh();
    w_.settle();
  }
  void press(const char *action) {
    act([&](SelvorApp &a) {
      dispatch_app_action(a, *app_action_from_name(action), nullptr, w_.test().app());
    });
  }
  void open(const char *name) {
    act([&](SelvorApp &a) { sidebar::open_request_in_active_tab(a, ids_[name]); });
  }
  shell::RequestTab &active() { return *shell::active_request_tab_mut(app().shell); }
  bool modified() { return app().services.window_shell->tab_is_modified(app(), active().id); }
  // The tab's request is written into its collection (a save was made of it).
  bool written() {
    const RequestItem *saved = shell::saved_request_for_tab(app().collections(), active());
    return saved && saved->request == active().request;
  }
  void flush() {
    w_.flush();
    w_.settle();
  }

  testing::StartedWindow w_;
  fs::path folder_;
  std::map<std::string, std::string> ids_, urls_;
};

TEST_F(TabEdits, ModifiedFollowsTheSavedRequestAndSaveAllWritesEachEditedTab) {
  app().settings.autosave_requests = false;
  const auto before = files_of(folder_);
  open("delayed body");
  EXPECT_FALSE(modified());
  act([](SelvorApp &a) { shell::active_request_tab_mut(a.shell)->request.url += "&edited=1"; });
  EXPECT_TRUE(modified());
  act([&](SelvorApp &a) { sidebar::open_request_tab(a, ids_["delayed headers"]); });
  EXPECT_FALSE(modified());
  act([](SelvorApp &a) { shell::active_request_tab_mut(a.shell)->request.method = "PUT"; });
  EXPECT_TRUE(modified());

  press("selvor::SaveAllTabs");
  EXPECT_EQ(app().status_message, "Saved 2 tabs");
  flush();
  for (const auto &tab : app().shell.tabs.request_tabs)
    EXPECT_FALSE(shell::tab_is_modified(app(), tab)) << tab.id;
  const auto after = files_of(folder_);
  ASSERT_EQ(after.size(), before.size());
  for (const auto &[file, bytes] : before)
    if (file == "response-time/delayed-body.yml")
      EXPECT_NE(after.at(file).find("time=1000&edited=1"), std::string::npos) << after.at(file);
    else if (file == "response-time/delayed-headers.yml")
      EXPECT_NE(after.at(file).find("method: PUT"), std::string::npos) << after.at(file);
    else
      EXPECT_EQ(after.at(file), bytes) << file;
  press("selvor::SaveAllTabs");
  EXPECT_EQ(app().status_message, "No modified tabs to save");
}

// A save compares only the requests it was told of while every write since the last save told
// it; one write that did not (here a rename's kind, straight into the library) makes it compare
// everything, so neither edit is lost.
TEST_F(TabEdits, ASaveAfterAWriteItWasNotToldOfWritesThatWriteToo) {
  app().settings.autosave_requests = false;
  open("delayed body");
  auto edit_and_save = [&](const char *suffix) {
    act([&](SelvorApp &a) { shell::active_request_tab_mut(a.shell)->request.url += suffix; });
    press("selvor::Save");
    flush();
  };
  const fs::path body = folder_ / "response-time/delayed-body.yml";
  const fs::path headers = folder_ / "response-time/delayed-headers.yml";
  edit_and_save("&first=1");
  edit_and_save("&told=1");
  EXPECT_NE(support::read_text_file(body).find("&first=1&told=1"), std::string::npos);
  act([&](SelvorApp &a) {
    for (auto &c : collections_mut(a))
      for (auto &node : c.items)
        if (auto *f = std::get_if<FolderNode>(&node))
          for (auto &child : f->children)
            if (auto *r = std::get_if<RequestItem>(&child); r && r->id == ids_["delayed headers"])
              r->request.method = "PATCH";
  });
  edit_and_save("&after=1");
  EXPECT_NE(support::read_text_file(body).find("&told=1&after=1"), std::string::npos);
  EXPECT_NE(support::read_text_file(headers).find("method: PATCH"), std::string::npos)
      << support::read_text_file(headers);
}

// A click in the tree loads into the active tab only when that tab loses nothing by it.
TEST_F(TabEdits, ATreeClickOpensANewTabInsteadOfReplacingEdits) {
  app().settings.autosave_requests = false;
  const std::string headers = ids_["delayed headers"];
  struct Case {
    const char *name;
    std::function<void(SelvorApp &)> prepare;
    bool new_tab;
  } cases[] = {
      {"a blank tab", [](SelvorApp &) {}, false},
      {"an edited blank tab",
       [](SelvorApp &a) { shell::active_request_tab_mut(a.shell)->request.url = "http://x.test"; },
       true},
      {"an unchanged linked request",
       [&](SelvorApp &a) { sidebar::open_request_in_active_tab(a, headers); }, false},
      {"an edited linked request",
       [&](SelvorApp &a) {
         sidebar::open_request_in_active_tab(a, headers);
         shell::active_request_tab_mut(a.shell)->request.method = "DELETE";
       },
       true},
  };
  for (const auto &c : cases) {
    act([&](SelvorApp &a) {
      // No tab holds the request yet: one that did would come to the front instead.
      std::erase_if(a.shell.tabs.request_tabs, [&](const shell::RequestTab &t) {
        return t.saved_request_id == ids_["delayed body"];
      });
      shell::new_request_tab(a.shell);
      c.prepare(a);
    });
    const std::string before = active().id;
    const auto before_request = active().request;
    const auto count = app().shell.tabs.request_tabs.size();
    open("delayed body");
    EXPECT_EQ(active().request.url, urls_["delayed body"]) << c.name;
    EXPECT_EQ(app().shell.tabs.request_tabs.size(), count + (c.new_tab ? 1 : 0)) << c.name;
    EXPECT_EQ(active().id != before, c.new_tab) << c.name;
    const auto &tabs = app().shell.tabs.request_tabs;
    auto kept = std::find_if(tabs.begin(), tabs.end(),
                             [&](const shell::RequestTab &t) { return t.id == before; });
    ASSERT_NE(kept, tabs.end()) << c.name;
    if (c.new_tab) {
      EXPECT_EQ(kept->request, before_request) << c.name;
    }
  }
}

// One request, one tab: a plain click on a request that a tab holds brings that tab to the
// front with its edits, instead of a second tab of the same request.
TEST_F(TabEdits, ATreeClickOnAnOpenRequestComesBackToItsTab) {
  app().settings.autosave_requests = false;
  open("delayed body");
  const std::string body_tab = active().id;
  act([](SelvorApp &a) { shell::active_request_tab_mut(a.shell)->request.url += "&mine=1"; });
  const auto count = app().shell.tabs.request_tabs.size();
  struct Case {
    const char *name;
    std::function<void(SelvorApp &)> before_click;
  } cases[] = {
      {"the active tab itself", [](SelvorApp &) {}},
      {"another tab in front",
       [&](SelvorApp &a) { sidebar::open_request_tab(a, ids_["delayed headers"]); }},
      {"an edited tab in front",
       [&](SelvorApp &a) {
         sidebar::open_request_tab(a, ids_["delayed headers"]);
         shell::active_request_tab_mut(a.shell)->request.method = "PATCH";
       }},
  };
  std::size_t opened = 0;
  for (const auto &c : cases) {
    act(c.before_click);
    opened = app().shell.tabs.request_tabs.size() - count;
    open("delayed body");
    EXPECT_EQ(active().id, body_tab) << c.name;
    EXPECT_EQ(active().request.url, urls_["delayed body"] + "&mine=1") << c.name;
    EXPECT_EQ(app().shell.tabs.request_tabs.size(), count + opened) << c.name;
  }
  // With nothing to lose, a click loads the request afresh into the tab that holds it.
  act([&](SelvorApp &a) {
    shell::active_request_tab_mut(a.shell)->request.url = urls_["delayed body"];
  });
  open("delayed body");
  EXPECT_EQ(active().id, body_tab);
  EXPECT_EQ(app().shell.tabs.request_tabs.size(), count + opened);
}

// One request open in two tabs (a Ctrl+click on an open request) has one edit state: what one
// tab types, saves or closes with is what the others show, so no tab writes an older text
// over a newer one.
TEST_F(TabEdits, TheTabsOfOneRequestShowOneEditState) {
  app().settings.autosave_requests = false;
  const fs::path file = folder_ / "response-time/delayed-body.yml";
  const std::string url = urls_["delayed body"];
  open("delayed body");
  const std::string first = active().id;
  act([&](SelvorApp &a) { sidebar::open_request_tab(a, ids_["delayed body"]); });
  const std::string second = active().id;
  ASSERT_NE(first, second);
  auto type = [&](const std::string &to) {
    act([&](SelvorApp &a) { shell::active_request_tab_mut(a.shell)->request.url = to; });
  };
  auto show = [&](const std::string &id) {
    act([&](SelvorApp &a) { shell::activate_request_tab(a.shell, id); });
  };
  auto save = [&] {
    press("selvor::Save");
    flush();
  };
  struct Case {
    const char *name;
    std::function<void()> run;
    // What every tab shows, whether it counts as unsaved, and the url the file holds.
    std::string shown;
    bool unsaved;
    std::string on_disk;
  } cases[] = {
      {"typed in the second tab", [&] { type(url + "&b=1"); }, url + "&b=1", true, url},
      {"saved from the second, then from the first",
       [&] {
         save();
         show(first);
         save();
       },
       url + "&b=1", false, url + "&b=1"},
      {"typed in the first, then typed back",
       [&] {
         type(url + "&a=1");
         type(url + "&b=1");
         show(second);
       },
       url + "&b=1", false, url + "&b=1"},
      {"a third tab opened over an edit",
       [&] {
         type(url + "&c=1");
         act([&](SelvorApp &a) { sidebar::open_request_tab(a, ids_["delayed body"]); });
       },
       url + "&c=1", true, url + "&b=1"},
      {"the tab typed in closed",
       [&] {
         type(url + "&d=1");
         act([&](SelvorApp &a) { shell::close_tab(a.shell, a.shell.tabs.active_request_tab_id); });
       },
       url + "&d=1", true, url + "&b=1"},
      {"saved from what is left", [&] { save(); }, url + "&d=1", false, url + "&d=1"},
  };
  for (const auto &c : cases) {
    c.run();
    for (const auto &tab : app().shell.tabs.request_tabs) {
      EXPECT_EQ(tab.request.url, c.shown) << c.name << ", " << tab.id;
      EXPECT_EQ(shell::tab_is_modified(app(), tab), c.unsaved) << c.name << ", " << tab.id;
    }
    EXPECT_NE(support::read_text_file(file).find("url: \"" + c.on_disk + "\"\n"), std::string::npos)
        << c.name << ":\n"
        << support::read_text_file(file);
  }
}

// A saved edit of each kind comes back clean after a restart: the restored tab holds what its
// file reads as, including what is kept beside the file (a token, a secret header).
TEST_F(TabEdits, ASavedTabIsCleanAfterARestart) {
  app().settings.autosave_requests = false;
  struct Case {
    const char *name;
    std::function<void(RequestState &)> edit;
  } cases[] = {
      {"a script typed before a tests script",
       [](RequestState &r) {
         r.runtime.scripts.insert(r.runtime.scripts.begin(), {ScriptKind::before_request,
                                                              "let q = 2;", ScriptSyntax::scrivel});
       }},
      {"a header",
       [](RequestState &r) {
         r.headers.push_back({"x-run", "run2", "", true});
       }},
      {"an authorization header",
       [](RequestState &r) {
         r.headers.push_back({"Authorization", "Bearer abc", "", true});
       }},
      {"a bearer token",
       [](RequestState &r) {
         r.auth.kind = AuthKind::bearer;
         r.auth.token = "tok-1";
       }},
      {"a secret variable",
       [](RequestState &r) {
         r.vars.pre_request.push_back({"pw", "s3cret", true, true, false, std::nullopt});
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    open("delayed body");
    act([&](SelvorApp &a) { c.edit(shell::active_request_tab_mut(a.shell)->request); });
    press("selvor::Save");
    flush();
    ASSERT_FALSE(modified());
    w_.stop();
    w_.start();
    w_.settle();
    const auto &tab = shell::active_request_tab(app().shell);
    const RequestItem *saved = shell::saved_request_for_tab(app().collections(), tab);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(shell::tab_is_modified(app(), tab));
    EXPECT_EQ(tab.request.headers, saved->request.headers);
    EXPECT_EQ(tab.request.auth, saved->request.auth);
    EXPECT_EQ(tab.request.vars, saved->request.vars);
    EXPECT_EQ(tab.request.runtime, saved->request.runtime);
  }
}

// A file changed on disk while its request's tabs hold edits asks once for all of them, and
// taking the disk version gives it to every tab: none keeps the older edits to hand back.
TEST_F(TabEdits, AChangeOnDiskAsksOnceForEveryTabOfItsRequest) {
  app().settings.autosave_requests = false;
  const fs::path file = folder_ / "response-time/delayed-body.yml";
  open("delayed body");
  act([&](SelvorApp &a) { sidebar::open_request_tab(a, ids_["delayed body"]); });
  act([&](SelvorApp &a) {
    shell::active_request_tab_mut(a.shell)->request.url = "http://127.0.0.1:9/mine";
  });
  std::string text = support::read_text_file(file);
  const std::string was = "url: \"" + urls_["delayed body"] + "\"";
  ASSERT_NE(text.find(was), std::string::npos);
  text.replace(text.find(was), was.size(), "url: \"http://127.0.0.1:9/theirs\"");
  std::ofstream(file, std::ios::binary) << text;
  act([&](SelvorApp &a) { storage::reload_linked_from_disk(a, a.collections()[0].id); });
  ASSERT_EQ(app().linked.disk_conflicts.size(), 1u);
  act([](SelvorApp &a) { storage::reload_request_from_disk(a); });
  EXPECT_TRUE(app().linked.disk_conflicts.empty());
  ASSERT_EQ(app().shell.tabs.request_tabs.size(), 2u);
  for (const auto &tab : app().shell.tabs.request_tabs) {
    EXPECT_EQ(tab.request.url, "http://127.0.0.1:9/theirs") << tab.id;
    EXPECT_FALSE(shell::tab_is_modified(app(), tab)) << tab.id;
  }
}

// Ctrl+W on a tab with edits asks first; the second press closes it, and Ctrl+Shift+T brings
// it back with its edits. Close All asks the same way.
TEST_F(TabEdits, ClosingATabWithEditsAsksFirstAndReopenBringsItBack) {
  act([](SelvorApp &a) {
    shell::new_request_tab(a.shell);
    shell::active_request_tab_mut(a.shell)->request.url = "http://kept.test/a";
  });
  const std::string id = active().id;
  const auto count = app().shell.tabs.request_tabs.size();
  EXPECT_TRUE(w_.shown("unsaved-mark-" + id));
  press("selvor::CloseTab");
  EXPECT_EQ(app().shell.tabs.request_tabs.size(), count);
  EXPECT_TRUE(app().status_is_error);
  EXPECT_NE(app().status_message.find("has unsaved edits"), std::string::npos)
      << app().status_message;
  press("selvor::CloseTab");
  EXPECT_EQ(app().shell.tabs.request_tabs.size(), count - 1);
  press("selvor::ReopenLastClosedTab");
  EXPECT_EQ(active().request.url, "http://kept.test/a");

  // A tab without edits closes at once.
  act([](SelvorApp &a) { shell::new_request_tab(a.shell); });
  const auto with_blank = app().shell.tabs.request_tabs.size();
  EXPECT_FALSE(w_.shown("unsaved-mark-" + active().id));
  press("selvor::CloseTab");
  EXPECT_EQ(app().shell.tabs.request_tabs.size(), with_blank - 1);

  press("selvor::CloseAllTabs");
  EXPECT_FALSE(app().shell.tabs.request_tabs.empty());
  press("selvor::CloseAllTabs");
  EXPECT_TRUE(app().shell.tabs.request_tabs.empty());
}

// "Autosave Requests" writes an edited linked request once its edits have waited; the other
// files are left alone.
TEST_F(TabEdits, AutosaveWritesTheEditedLinkedRequestAfterAPause) {
  ASSERT_TRUE(app().settings.autosave_requests);
  const auto before = files_of(folder_);
  open("delayed body");
  act([](SelvorApp &a) {
    shell::active_request_tab_mut(a.shell)->request.url = "http://127.0.0.1:9/autosaved";
  });
  EXPECT_TRUE(modified());
  // The watcher's 700 ms ticks: the first that sees the edit starts the wait, the second after
  // it saves, so the save comes 1.4 to 2.1 s after the edit (each settle is 120 ms).
  int waited_ms = 0;
  while (!written() && waited_ms < 5000) {
    w_.settle();
    waited_ms += 120;
  }
  EXPECT_GT(waited_ms, 1400);
  EXPECT_LE(waited_ms, 2100 + 120);
  // Typing on for 8.4 s: one save every third tick (2.1 s), not one per 0.9 s.
  int saves = 0;
  for (int i = 0; i < 70; ++i) {
    act([&](SelvorApp &a) {
      shell::active_request_tab_mut(a.shell)->request.url =
          "http://127.0.0.1:9/typing-" + std::to_string(i);
    });
    saves += written();
  }
  EXPECT_GE(saves, 3);
  EXPECT_LE(saves, 5);
  act([](SelvorApp &a) {
    shell::active_request_tab_mut(a.shell)->request.url = "http://127.0.0.1:9/autosaved";
  });
  for (int i = 0; i < 20 && !written(); ++i)
    w_.settle();
  flush();
  // Clean once the writer says the file is written.
  EXPECT_FALSE(modified());
  const auto after = files_of(folder_);
  for (const auto &[file, bytes] : before)
    if (file == "response-time/delayed-body.yml")
      EXPECT_NE(after.at(file).find("url: \"http://127.0.0.1:9/autosaved\""), std::string::npos)
          << after.at(file);
    else
      EXPECT_EQ(after.at(file), bytes) << file;
}

// A save that does not reach the disk is not shown as saved: the tab keeps its unsaved mark, the
// sidebar's request stays the file's, Ctrl+W asks first, and the edit outlives a restart. Once
// the cause is gone, the next Ctrl+S writes the file and the tab is clean.
TEST(FailedSaves, ATabIsCleanOnlyWhenItsTextIsOnDisk) {
  struct Cause {
    const char *what;
    // Run before the collection is opened: the file still reads.
    std::function<void(const fs::path &file)> plant;
    // Run once it is open; gives what takes the cause away again, or none.
    std::function<std::function<void()>(const fs::path &folder)> deny;
    bool restart;
  };
  const Cause causes[] = {
      {"a duplicate key inside an example",
       [](const fs::path &file) {
         support::write_text_file(file, support::read_text_file(file) +
                                            "\nexamples:\n  - name: ok\n    name: again\n"
                                            "    response:\n      status: 200\n");
       },
       [](const fs::path &) { return std::function<void()>(); }, true},
      // The mode denies writing to anyone but root; for root the folder is made immutable too
      // (chattr +i), which refuses new entries to root as well.
      {"a folder that denies writing", [](const fs::path &) {},
       [](const fs::path &folder) {
         fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec);
         const bool root = ::geteuid() == 0;
         if (root) {
           auto [status, out] = support::run_command("chattr +i '" + folder.string() + "' 2>&1");
           EXPECT_EQ(status, 0) << out;
         }
         // The cause holds for this user: a new file cannot be made there.
         EXPECT_FALSE(std::ofstream(folder / "probe.txt")) << folder;
         return std::function<void()>([folder, root] {
           if (root)
             (void)support::run_command("chattr -i '" + folder.string() + "' 2>&1");
           fs::permissions(folder, fs::perms::owner_all);
         });
       },
       false},
  };
  for (const auto &cause : causes) {
    SCOPED_TRACE(cause.what);
    testing::StartedWindow w;
    const fs::path folder = w.copy_of_fixture("usebruno__bruno");
    const fs::path file = folder / "response-time/delayed-body.yml";
    cause.plant(file);
    const std::string on_disk = support::read_text_file(file);
    w.open(folder);
    SelvorApp &app = w.app();
    app.settings.autosave_requests = false;
    ASSERT_EQ(app.collections().size(), 1u);
    const RequestItem *item = find_named(app.collections()[0].items, "delayed body");
    ASSERT_TRUE(item);
    const std::string request_id = item->id;
    const std::string url = item->request.url;
    sidebar::open_request_in_active_tab(app, request_id);
    w.settle();
    const std::string tab = shell::active_request_tab(app.shell).id;
    auto saved_url = [&] {
      const RequestItem *r = find_named(app.collections()[0].items, "delayed body");
      return r ? r->request.url : std::string("(gone)");
    };
    auto keys = [&](const char *keystrokes) {
      EXPECT_TRUE(w.window().keystrokes(keystrokes)) << keystrokes;
      w.settle();
    };
    std::function<void()> undo = cause.deny(file.parent_path());
    struct Undo {
      std::function<void()> &fn;
      ~Undo() {
        if (fn)
          fn();
      }
    } undo_at_end{undo};

    w.click("url-field");
    keys("end");
    for (char c : std::string("&edited=1"))
      w.type(std::string(1, c));
    EXPECT_TRUE(w.shown("unsaved-mark-" + tab));
    keys("ctrl-s");
    w.flush();
    w.settle();
    EXPECT_TRUE(app.status_is_error) << app.status_message;
    EXPECT_TRUE(app.status_message.starts_with("Could not save")) << app.status_message;
    EXPECT_TRUE(w.shown("unsaved-mark-" + tab));
    EXPECT_TRUE(shell::tab_is_modified(app, tab));
    if (app.project_collection_id) {
      EXPECT_EQ(w.window().text_of("project-save-button").value_or(""), "Unsaved");
    }
    EXPECT_EQ(saved_url(), url);
    EXPECT_EQ(support::read_text_file(file), on_disk);

    // Ctrl+W asks before it drops the edit.
    keys("ctrl-w");
    EXPECT_EQ(shell::active_request_tab(app.shell).id, tab);
    if (shell::active_request_tab(app.shell).id != tab)
      continue;
    EXPECT_EQ(shell::active_request_tab(app.shell).request.url, url + "&edited=1");
    EXPECT_NE(app.status_message.find("has unsaved edits"), std::string::npos)
        << app.status_message;

    if (cause.restart) {
      w.stop();
      w.start();
      w.settle();
      SelvorApp &again = w.app();
      EXPECT_EQ(shell::active_request_tab(again.shell).request.url, url + "&edited=1");
      EXPECT_TRUE(shell::tab_is_modified(again, shell::active_request_tab(again.shell)));
      EXPECT_EQ(support::read_text_file(file), on_disk);
    } else {
      std::exchange(undo, {})();
      keys("ctrl-s");
      w.flush();
      w.settle();
      EXPECT_FALSE(app.status_is_error) << app.status_message;
      EXPECT_FALSE(shell::tab_is_modified(app, tab));
      EXPECT_FALSE(w.shown("unsaved-mark-" + tab));
      EXPECT_EQ(saved_url(), url + "&edited=1");
      EXPECT_NE(support::read_text_file(file).find("time=1000&edited=1"), std::string::npos);
    }
  }
}

// Default -> Second -> Default -> Second: each workspace shows its own tabs again, its session
// file keeps them, and after a restart the last workspace comes back with its own.
TEST_F(TabEdits, AWorkspaceSwitchShowsEachWorkspacesOwnTabs) {
  act([](SelvorApp &a) {
    shell::new_request_tab(a.shell);
    shell::active_request_tab_mut(a.shell)->request.url = "http://one.test/first";
  });
  const std::string first = *app().active_workspace_id;
  act([](SelvorApp &a) { shell::create_workspace(a, "Second"); });
  const std::string second = *app().active_workspace_id;
  ASSERT_NE(second, first);
  ASSERT_EQ(app().shell.tabs.request_tabs.size(), 1u);
  EXPECT_EQ(active().request.url, "");
  EXPECT_TRUE(app().collections().empty());
  act([](SelvorApp &a) {
    shell::active_request_tab_mut(a.shell)->request.url = "http://two.test/second";
  });

  act([&](SelvorApp &a) { shell::switch_workspace(a, first); });
  EXPECT_EQ(app().active_workspace_id, first);
  EXPECT_EQ(active().request.url, "http://one.test/first");
  for (const auto &tab : app().shell.tabs.request_tabs)
    EXPECT_NE(tab.request.url, "http://two.test/second");
  EXPECT_EQ(app().collections().size(), 1u);
  flush();
  const auto session = [&](const std::string &id) {
    return support::read_text_file(persistence::session_document_path(w_.data(), id));
  };
  EXPECT_NE(session(first).find("one.test/first"), std::string::npos) << session(first);
  EXPECT_EQ(session(first).find("two.test/second"), std::string::npos) << session(first);
  EXPECT_NE(session(second).find("two.test/second"), std::string::npos) << session(second);
  EXPECT_EQ(session(second).find("one.test/first"), std::string::npos) << session(second);

  act([&](SelvorApp &a) { shell::switch_workspace(a, second); });
  EXPECT_EQ(active().request.url, "http://two.test/second");
  w_.stop();
  w_.start();
  EXPECT_EQ(app().active_workspace_id, second);
  EXPECT_EQ(active().request.url, "http://two.test/second");
}

} // namespace
} // namespace selvor
