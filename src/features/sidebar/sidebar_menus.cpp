/*
 * Turns plain inputs into the sidebar's context menus: a view lists its rows as Item values for
 * menu, or hands a question to confirmation, and both place a card kept inside the window. A press
 * on a row runs its callback on the app through the given ViewUpdate, so building a menu changes
 * no app state. The folder and request views return an empty element when their target was not
 * found, and let a pending delete question replace the rows. Callbacks that need ids own copies of
 * them, since they run after the view has returned.
 */
#include "features/sidebar/sidebar_menus.h"

#include "components/menu_card.h"
#include "features/environments/environments.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/tree_edits.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "gui/window/window.h"

#include <fmt/format.h>

#include <algorithm>

namespace selvor::ui {

namespace {

constexpr float menu_width = 220;
// The request row's menu holds two short rows.
constexpr float request_menu_width = 160;

// Keeps a card of about that size inside the window, so that a menu opened near the right or
// bottom edge shows all its rows.
gui::Point inside_window(gui::Point at, float height, gui::Window &window,
                         float width = menu_width) {
  gui::Size size = window.viewport_size();
  // The outer max wins over the min: with an 800 px wide viewport and a 220 px card, x = 700
  // becomes 576, leaving 4 px free at the right, while a window narrower than the card gives a
  // negative limit and ends at 0, keeping the left edge in view.
  at.x = std::max(0.f, std::min(at.x, size.width - width - 4));
  at.y = std::max(0.f, std::min(at.y, size.height - height - 4));
  return at;
}

struct Item {
  std::string id;
  std::string label;
  std::optional<std::string> hint;
  std::function<void(SelvorApp &)> run;
};

// Moves each item's callback into its row, in the order of items. The height used for placing is
// an estimate of 8 px plus 30 px a row, so nine rows count as 278 px; a change in row height has
// to be matched here, or long menus may run past the bottom edge.
gui::AnyElement menu(const std::string &id, std::vector<Item> items, gui::Point at,
                     gui::Window &window, const ShellColors &c, const shell::ViewUpdate &update,
                     float width = menu_width) {
  auto card = components::placed_menu_card(
      id, width, inside_window(at, 8 + 30 * static_cast<float>(items.size()), window, width), c);
  for (auto &item : items)
    card.child(components::menu_row(item.id, item.label, item.hint, c,
                                    [update, run = std::move(item.run)](gui::Window &) {
                                      // run is borrowed by reference, as it belongs to the row's
                                      // own closure; the callback given to update is valid only
                                      // during this press.
                                      update([&](SelvorApp &a, auto &) { run(a); });
                                    }));
  return card;
}

// The rows carry no id of what is to be deleted: confirm_menu_delete gets only the app, so the
// target has to be in the app's state by then. The height of 130 px is a fixed figure for placing,
// whether or not the detail line is there.
gui::AnyElement confirmation(const std::string &id, const std::string &question,
                             const std::string &detail, gui::Point at, gui::Window &window,
                             const ShellColors &c, const shell::ViewUpdate &update) {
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
  card.child(components::menu_row(
      id + "-confirm", "Delete", std::string("Ctrl+Delete"), c, [update](gui::Window &) {
        update([](SelvorApp &a, auto &) { sidebar::confirm_menu_delete(a); });
      }));
  card.child(components::menu_row(
      id + "-cancel", "Cancel", std::string("Esc"), c, [update](gui::Window &) {
        update([](SelvorApp &a, auto &) { sidebar::close_sidebar_menus(a); });
      }));
  return card;
}

} // namespace

// Two inputs change the number of rows: a linked collection in the Collections view gets nine, an
// unlinked one outside it six.
gui::AnyElement collection_menu_view(const CollectionMenuInputs &in, RootFrame &f,
                                     gui::Window &window, const shell::ViewUpdate &update) {
  // A reference, but the lambdas below capture id by value and so keep their own string.
  const std::string &id = in.collection_id;
  bool linked = in.linked;
  std::vector<Item> items;
  items.push_back({"collection-menu-run", "Run", std::nullopt,
                   [id](SelvorApp &a) { sidebar::run_collection(a, id); }});
  items.push_back({"collection-menu-new-folder", "New Folder", std::nullopt, [id](SelvorApp &a) {
                     sidebar::create_folder(a, id, std::nullopt, "New Folder");
                   }});
  // Both labels make the same call; is_project changes just the wording.
  if (in.in_collections_view)
    items.push_back({"collection-menu-project",
                     in.is_project ? "Show in Project Tab" : "Open as project", std::nullopt,
                     [id](SelvorApp &a) { sidebar::open_collection_as_project(a, id); }});
  items.push_back({"collection-menu-variables", "Variables\u2026", std::nullopt,
                   [id](SelvorApp &a) { sidebar::edit_collection_variables(a, id); }});
  if (linked) {
    items.push_back({"collection-menu-reveal", "Reveal in File Manager", std::nullopt,
                     [id](SelvorApp &a) { sidebar::reveal_collection_from_menu(a, id); }});
    items.push_back({"collection-menu-reload", "Reload from Disk", std::nullopt,
                     [id](SelvorApp &a) { sidebar::reload_collection_from_menu(a, id); }});
    items.push_back({"collection-menu-unlink", "Unlink Collection", std::nullopt,
                     [id](SelvorApp &a) { sidebar::ask_unlink_collection(a, id); }});
  } else
    items.push_back({"collection-menu-enable-git", "Enable Git", std::nullopt,
                     [id](SelvorApp &a) { sidebar::enable_collection_git(a, id); }});
  // shortcut_label is tested before it is called; when it is unset the row has no hint.
  items.push_back({"collection-menu-rename", "Rename",
                   f.shortcut_label ? f.shortcut_label("selvor::RenameItem") : std::nullopt,
                   [id](SelvorApp &a) { sidebar::begin_collection_rename(a, id); }});
  items.push_back({"collection-menu-delete", "Delete", std::string("Ctrl+Delete"),
                   [id](SelvorApp &a) { sidebar::ask_delete_collection(a, id); }});
  return menu("collection-context-menu", std::move(items), in.at, window, f.colors, update);
}

gui::AnyElement folder_menu_view(const FolderMenuInputs &in, RootFrame &f, gui::Window &window,
                                 const shell::ViewUpdate &update) {
  if (!in.found)
    return gui::div();
  const std::string &cid = in.collection_id, &fid = in.folder_id;
  gui::Point at = in.at;
  // A folder's delete takes its requests (and their files) with it, so the menu asks first.
  if (in.confirms_delete) {
    // Zero and one have wordings of their own: 0 gives the empty-folder sentence, 1 the singular,
    // and 12 gives "Its 12 requests go with it."
    std::size_t n = in.requests;
    std::string detail = n == 0   ? std::string("The folder is empty.")
                         : n == 1 ? std::string("Its 1 request goes with it.")
                                  : fmt::format("Its {} requests go with it.", n);
    return confirmation("folder-delete-confirmation", fmt::format("Delete folder \"{}\"?", in.name),
                        detail, at, window, f.colors, update);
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
  // Passed as it is, without a closure over cid and fid: it takes only the app and so depends on
  // the menu target held there.
  items.push_back({"folder-menu-delete", "Delete", std::string("Ctrl+Delete"),
                   sidebar::ask_delete_menu_target});
  return menu("folder-context-menu", std::move(items), at, window, f.colors, update);
}

gui::AnyElement request_menu_view(const RequestMenuInputs &in, RootFrame &f, gui::Window &window,
                                  const shell::ViewUpdate &update) {
  if (!in.found)
    return gui::div();
  bool saved = in.saved;
  const std::string &name = in.name;
  // Tested ahead of saved, so both kinds of request share this card; only the question differs,
  // and an empty name leaves the detail line out.
  if (in.confirms_delete)
    return confirmation("request-delete-confirmation",
                        saved ? "Delete this request?" : "Remove this entry?", name, in.at, window,
                        f.colors, update);
  // Rename and Clear Name act on saved requests only. An entry of the history or the
  // favorites that no collection holds gets the rows its row's presses already give (open,
  // Ctrl+click's new tab, the ×), rather than a card that only says what it cannot do.
  if (!saved) {
    std::vector<Item> items;
    std::string id = in.request_id;
    const bool history = in.history;
    // Each of these three rows closes the menus before it acts, both within the same update.
    items.push_back({"request-menu-open", "Open", std::nullopt, [id](SelvorApp &a) {
                       sidebar::close_sidebar_menus(a);
                       sidebar::open_request_in_active_tab(a, id);
                     }});
    items.push_back(
        {"request-menu-open-tab", "Open in New Tab", std::string("Ctrl+Click"), [id](SelvorApp &a) {
           sidebar::close_sidebar_menus(a);
           sidebar::open_request_tab(a, id);
         }});
    // history is copied into the closure, so the entry is removed from the list that the label
    // named when the menu was drawn.
    items.push_back({"request-menu-remove",
                     history ? "Remove from History" : "Remove from Favorites", std::nullopt,
                     [id, history](SelvorApp &a) {
                       sidebar::close_sidebar_menus(a);
                       if (history)
                         sidebar::remove_history_request(a, id);
                       else
                         sidebar::remove_favorite(a, id);
                     }});
    return menu("request-context-menu", std::move(items), in.at, window, f.colors, update);
  }
  std::vector<Item> items;
  std::string id = in.request_id;
  items.push_back({"request-menu-rename", "Rename",
                   f.shortcut_label ? f.shortcut_label("selvor::RenameItem") : std::nullopt,
                   [id](SelvorApp &a) { sidebar::begin_request_rename(a, id); }});
  items.push_back({"request-menu-clear-name", "Clear Name", std::nullopt,
                   [id](SelvorApp &a) { sidebar::rename_request(a, id, ""); }});
  // The width goes to the card and to the placing alike: in an 800 px viewport this menu may start
  // as far right as 636 px, a 220 px one only at 576.
  return menu("request-context-menu", std::move(items), in.at, window, f.colors, update,
              request_menu_width);
}

gui::AnyElement collections_list_menu_view(gui::Point at, RootFrame &f, gui::Window &window,
                                           const shell::ViewUpdate &update) {
  auto label = [&](const char *action) {
    return f.shortcut_label ? f.shortcut_label(action) : std::nullopt;
  };
  std::vector<Item> items;
  // These rows act on no particular collection, so plain functions taking the app serve as
  // callbacks.
  items.push_back(
      {"collections-menu-new", "New Collection", std::nullopt, sidebar::create_new_collection});
  items.push_back({"collections-menu-open", "Open Collection", label("selvor::OpenCollection"),
                   sidebar::open_collection_from_menu});
  items.push_back({"collections-menu-import", "Import Collection\u2026",
                   label("selvor::ImportCollection"), sidebar::import_collection_from_menu});
  return menu("collections-list-menu", std::move(items), at, window, f.colors, update);
}

} // namespace selvor::ui
