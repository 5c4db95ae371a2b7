#include "features/sidebar/sidebar_menus.h"

#include "app/selvor_app.h"
#include "app/services/onboarding_services.h"
#include "app/storage/linked_commands.h"
#include "app/storage/linked_reload.h"
#include "components/menu_card.h"
#include "domain/records/library_tree.h"
#include "features/environments/environments.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/sidebar_services.h"
#include "features/sidebar/tree_edits.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <fmt/format.h>

#include <algorithm>

namespace selvor::ui {

namespace {

using Update = std::function<void(const std::function<void(SelvorApp &)> &)>;

constexpr float menu_width = 220;

// Keeps a card of about that size inside the window.
gui::Point inside_window(gui::Point at, float height, gui::Window &window) {
  gui::Size size = window.viewport_size();
  at.x = std::max(0.f, std::min(at.x, size.width - menu_width - 4));
  at.y = std::max(0.f, std::min(at.y, size.height - height - 4));
  return at;
}

std::size_t requests_below(const std::vector<CollectionNode> &nodes) {
  std::size_t n = 0;
  for (const auto &node : nodes)
    if (const auto *f = std::get_if<FolderNode>(&node))
      n += requests_below(f->children);
    else
      ++n;
  return n;
}

struct Item {
  std::string id;
  std::string label;
  std::optional<std::string> hint;
  std::function<void(SelvorApp &)> run;
};

gui::AnyElement menu(const std::string &id, std::vector<Item> items, gui::Point at,
                     gui::Window &window, const ShellColors &c, const Update &update) {
  auto card = components::placed_menu_card(
      id, menu_width, inside_window(at, 8 + 30 * static_cast<float>(items.size()), window), c);
  for (auto &item : items)
    card.child(
        components::menu_row(item.id, item.label, item.hint, c,
                             [update, run = std::move(item.run)](gui::Window &) { update(run); }));
  return card;
}

gui::AnyElement confirmation(const std::string &id, const std::string &question,
                             const std::string &detail, gui::Point at, gui::Window &window,
                             const ShellColors &c, const Update &update) {
  auto card = components::placed_menu_card(id, menu_width, inside_window(at, 130, window), c);
  card.child(gui::div()
                 .px(8)
                 .pt(6)
                 .text_size(12.5f)
                 .text_color(c.text)
                 .font_weight(gui::FontWeight::semibold)
                 .child(gui::text(question)));
  if (!detail.empty())
    card.child(
        gui::div().px(8).pb(4).text_size(12).text_color(c.text_muted).child(gui::text(detail)));
  card.child(components::menu_separator(c));
  card.child(
      components::menu_row(id + "-confirm", "Delete", std::string("Ctrl+Delete"), c,
                           [update](gui::Window &) { update(sidebar::confirm_menu_delete); }));
  card.child(
      components::menu_row(id + "-cancel", "Cancel", std::string("Esc"), c,
                           [update](gui::Window &) { update(sidebar::close_sidebar_menus); }));
  return card;
}

const LibraryCollection *find_collection(const SelvorApp &app, const std::string &id) {
  for (const auto &c : app.collections())
    if (c.id == id)
      return &c;
  return nullptr;
}

gui::AnyElement collection_menu(SelvorApp &app, const std::string &id, RootFrame &f,
                                gui::Window &window, const Update &update) {
  const LibraryCollection *c = find_collection(app, id);
  bool linked = c && !c->linked_path.empty();
  std::vector<Item> items;
  items.push_back({"collection-menu-new-folder", "New Folder", std::nullopt, [id](SelvorApp &a) {
                     sidebar::create_folder(a, id, std::nullopt, "New Folder");
                   }});
  if (app.sidebar_view == SidebarView::collections)
    items.push_back({"collection-menu-project",
                     app.project_collection_id == id ? "Show in Project Tab" : "Open as project",
                     std::nullopt,
                     [id](SelvorApp &a) { sidebar::open_collection_as_project(a, id); }});
  items.push_back({"collection-menu-variables", "Variables\u2026", std::nullopt,
                   [id](SelvorApp &a) { sidebar::edit_collection_variables(a, id); }});
  if (linked) {
    items.push_back(
        {"collection-menu-reveal", "Reveal in File Manager", std::nullopt, [id](SelvorApp &a) {
           sidebar::close_sidebar_menus(a);
           storage::reveal_collection_folder(a, id);
         }});
    items.push_back(
        {"collection-menu-reload", "Reload from Disk", std::nullopt, [id](SelvorApp &a) {
           sidebar::close_sidebar_menus(a);
           storage::reload_collection_from_disk(a, id);
         }});
    items.push_back({"collection-menu-unlink", "Unlink Collection", std::nullopt,
                     [id](SelvorApp &a) { sidebar::ask_unlink_collection(a, id); }});
  } else
    items.push_back({"collection-menu-enable-git", "Enable Git", std::nullopt,
                     [id](SelvorApp &a) { sidebar::enable_collection_git(a, id); }});
  items.push_back({"collection-menu-rename", "Rename",
                   f.shortcut_label ? f.shortcut_label("selvor::RenameItem") : std::nullopt,
                   [id](SelvorApp &a) { sidebar::begin_collection_rename(a, id); }});
  items.push_back({"collection-menu-delete", "Delete", std::string("Ctrl+Delete"),
                   [id](SelvorApp &a) { sidebar::ask_delete_collection(a, id); }});
  return menu("collection-context-menu", std::move(items), app.sidebar.menu_position, window,
              f.colors, update);
}

gui::AnyElement folder_menu(SelvorApp &app, const std::string &cid, const std::string &fid,
                            RootFrame &f, gui::Window &window, const Update &update) {
  const LibraryCollection *c = find_collection(app, cid);
  const FolderNode *folder = c ? find_folder(c->items, fid) : nullptr;
  if (!folder)
    return gui::div();
  gui::Point at = app.sidebar.menu_position;
  // A folder's delete takes its requests (and their files) with it, so the menu asks first.
  if (app.sidebar.menu_confirms_delete) {
    std::size_t n = requests_below(folder->children);
    std::string detail = n == 0   ? std::string("The folder is empty.")
                         : n == 1 ? std::string("Its 1 request goes with it.")
                                  : fmt::format("Its {} requests go with it.", n);
    return confirmation("folder-delete-confirmation",
                        fmt::format("Delete folder \"{}\"?", folder->name), detail, at, window,
                        f.colors, update);
  }
  std::vector<Item> items;
  items.push_back({"folder-menu-run", "Run", std::nullopt,
                   [cid, fid](SelvorApp &a) { sidebar::run_folder(a, cid, fid); }});
  items.push_back({"folder-menu-new-folder", "New Folder", std::nullopt, [cid, fid](SelvorApp &a) {
                     sidebar::create_folder(a, cid, fid, "New Folder");
                   }});
  items.push_back({"folder-menu-rename", "Rename",
                   f.shortcut_label ? f.shortcut_label("selvor::RenameItem") : std::nullopt,
                   [cid, fid](SelvorApp &a) { sidebar::begin_folder_rename(a, cid, fid); }});
  items.push_back({"folder-menu-variables", "Variables\u2026", std::nullopt,
                   [cid, fid](SelvorApp &a) { sidebar::edit_folder_variables(a, cid, fid); }});
  items.push_back({"folder-menu-delete", "Delete", std::string("Ctrl+Delete"),
                   sidebar::ask_delete_menu_target});
  return menu("folder-context-menu", std::move(items), at, window, f.colors, update);
}

gui::AnyElement request_menu(SelvorApp &app, const shell::RequestMenu &m, RootFrame &f,
                             gui::Window &window, const Update &update) {
  const RequestItem *item = sidebar::find_sidebar_request(app, m.request_id);
  if (!item)
    return gui::div();
  bool saved = sidebar::collection_of_request(app, m.request_id).has_value();
  std::string name = item->name.empty() ? item->request.url : item->name;
  if (app.sidebar.menu_confirms_delete)
    return confirmation("request-delete-confirmation",
                        saved ? "Delete this request?" : "Remove this entry?", name, m.position,
                        window, f.colors, update);
  std::vector<Item> items;
  std::string id = m.request_id;
  if (saved) {
    items.push_back({"request-menu-rename", "Rename",
                     f.shortcut_label ? f.shortcut_label("selvor::RenameItem") : std::nullopt,
                     [id](SelvorApp &a) { sidebar::begin_request_rename(a, id); }});
    items.push_back({"request-menu-clear-name", "Clear Name", std::nullopt,
                     [id](SelvorApp &a) { sidebar::rename_request(a, id, ""); }});
  }
  items.push_back({"request-menu-delete", "Delete", std::string("Ctrl+Delete"),
                   sidebar::ask_delete_menu_target});
  return menu("request-context-menu", std::move(items), m.position, window, f.colors, update);
}

gui::AnyElement collections_list_menu(SelvorApp &app, RootFrame &f, gui::Window &window,
                                      const Update &update) {
  auto label = [&](const char *action) {
    return f.shortcut_label ? f.shortcut_label(action) : std::nullopt;
  };
  std::vector<Item> items;
  items.push_back(
      {"collections-menu-new", "New Collection", std::nullopt, sidebar::create_new_collection});
  items.push_back({"collections-menu-open", "Open Collection", label("selvor::OpenCollection"),
                   [](SelvorApp &a) {
                     a.shell.overlays.collections_menu_open = false;
                     a.services.sidebar->open_collection_folder(a);
                   }});
  items.push_back({"collections-menu-import", "Import Collection\u2026",
                   label("selvor::ImportCollection"), [](SelvorApp &a) {
                     a.shell.overlays.collections_menu_open = false;
                     a.services.onboarding->start_import(a);
                   }});
  return menu("collections-list-menu", std::move(items),
              app.shell.overlays.collections_menu_position, window, f.colors, update);
}

} // namespace

void add_sidebar_menu_overlays(OverlayBuilders &overlays, SelvorApp &app,
                               gui::Context<SelvorApp> &cx) {
  Update update = [weak = cx.weak_self()](const std::function<void(SelvorApp &)> &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
      fn(a);
      c.notify();
    });
  };
  overlays[RootOverlay::sidebar_context_menus] = [&app, update](RootFrame &f,
                                                                gui::Window &w) -> gui::AnyElement {
    const auto &m = app.shell.menus;
    if (m.collection_context_menu)
      return collection_menu(app, *m.collection_context_menu, f, w, update);
    if (m.folder_context_menu)
      return folder_menu(app, m.folder_context_menu->first, m.folder_context_menu->second, f, w,
                         update);
    return gui::div();
  };
  overlays[RootOverlay::request_row_menu] = [&app, update](RootFrame &f,
                                                           gui::Window &w) -> gui::AnyElement {
    const auto &m = app.shell.menus;
    if (!m.request_context_menu)
      return gui::div();
    return request_menu(app, *m.request_context_menu, f, w, update);
  };
  overlays[RootOverlay::collections_list_menu] = [&app, update](RootFrame &f, gui::Window &w) {
    return collections_list_menu(app, f, w, update);
  };
}

} // namespace selvor::ui
