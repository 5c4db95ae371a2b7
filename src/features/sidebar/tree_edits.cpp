#include "features/sidebar/tree_edits.h"

#include "app/new_collection.h"
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/onboarding_services.h"
#include "app/storage/linked_commands.h"
#include "app/storage/linked_reload.h"
#include "domain/opencollection/item_names.h"
#include "domain/records/library_tree.h"
#include "domain/records/request_json.h"
#include "domain/text/ascii.h"
#include "domain/uuid/uuid.h"
#include "features/environments/environments.h"
#include "features/request/request.h"
#include "features/runner/runner.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/sidebar_services.h"
#include "shell/focus.h"
#include "shell/project_picker.h"
#include "shell/tabs.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>

namespace selvor::sidebar {

namespace {

LibraryCollection *collection_mut(SelvorApp &app, const std::string &id) {
  auto &library = collections_mut(app);
  auto it = std::find_if(library.begin(), library.end(),
                         [&](const LibraryCollection &c) { return c.id == id; });
  return it == library.end() ? nullptr : &*it;
}

const LibraryCollection *collection_of(const SelvorApp &app, const std::string &id) {
  for (const auto &c : app.collections())
    if (c.id == id)
      return &c;
  return nullptr;
}

void close_other_menus(SelvorApp &app) {
  auto &m = app.shell.menus;
  m.collection_context_menu.reset();
  m.folder_context_menu.reset();
  m.request_context_menu.reset();
  m.method_menu_open = false;
  m.collection_menu_open = false;
  m.code_language_menu_open = false;
  m.auth_type_menu_open = false;
  m.body_mode_menu_open = false;
  m.menu_highlight = 0;
  app.shell.overlays.collections_menu_open = false;
  app.sidebar.menu_confirms_delete = false;
}

// Removes the nodes with the id from the first list, depth first, that holds one: all of them
// there, so a twin id (two files copied by hand) does not leave the removed entry on screen.
// True when something went.
bool erase_node(std::vector<CollectionNode> &nodes, const std::string &id, bool folder) {
  const auto removed = std::erase_if(nodes, [&](const CollectionNode &n) {
    const auto *f = std::get_if<FolderNode>(&n);
    return folder ? f && f->id == id : !f && std::get<RequestItem>(n).id == id;
  });
  if (removed > 0)
    return true;
  for (auto &n : nodes)
    if (auto *f = std::get_if<FolderNode>(&n); f && erase_node(f->children, id, folder))
      return true;
  return false;
}

constexpr std::string_view linked_folder_prefix = "oc-folder-";

// The relative paths that the ids of the nodes name ("oc-folder-a/b", "oc-a/b/get.yml"). A new
// folder steps aside from request files too: one folder and one file can't share a name.
std::vector<std::string> sibling_paths(const std::vector<CollectionNode> &nodes) {
  std::vector<std::string> out;
  for (const auto &n : nodes) {
    const std::string &id = std::holds_alternative<FolderNode>(n) ? std::get<FolderNode>(n).id
                                                                  : std::get<RequestItem>(n).id;
    if (id.starts_with(linked_folder_prefix))
      out.push_back(id.substr(linked_folder_prefix.size()));
    else if (id.starts_with("oc-"))
      out.push_back(id.substr(3));
  }
  return out;
}

// A linked collection names its folders by their place on disk, so a new folder's id is a
// free path beside its siblings; a collection in the data folder takes a fresh UUID.
std::string new_folder_id(const LibraryCollection &c, const FolderNode *parent,
                          const std::vector<CollectionNode> &siblings, const std::string &name) {
  if (c.linked_path.empty())
    return uuid_v7();
  std::string parent_key;
  if (parent && parent->id.starts_with(linked_folder_prefix))
    parent_key = parent->id.substr(linked_folder_prefix.size());
  return std::string(linked_folder_prefix) +
         opencollection::unique_folder_path(parent_key, name, sibling_paths(siblings));
}

// As new_folder_id for a request file; files the reader could not read keep their names.
std::string new_request_id(const SelvorApp &app, const LibraryCollection &c,
                           const FolderNode *parent, const std::vector<CollectionNode> &siblings,
                           const RequestState &request) {
  if (c.linked_path.empty())
    return uuid_v7();
  std::string parent_key;
  if (parent && parent->id.starts_with(linked_folder_prefix))
    parent_key = parent->id.substr(linked_folder_prefix.size());
  std::vector<std::string> taken = sibling_paths(siblings);
  if (auto it = app.sidebar.unreadable.find(c.id); it != app.sidebar.unreadable.end())
    for (const auto &file : it->second)
      if (std::filesystem::path(file.path).parent_path().generic_string() == parent_key)
        taken.push_back(file.path);
  return "oc-" + opencollection::unique_request_file_path(
                     parent_key, opencollection::request_file_slug(request), taken);
}

// The nodes that hold the folder with the id, and the folder holding them (none at the top).
std::vector<CollectionNode> *siblings_of(std::vector<CollectionNode> &nodes, const std::string &id,
                                         FolderNode *&parent) {
  for (auto &n : nodes)
    if (auto *f = std::get_if<FolderNode>(&n)) {
      if (f->id == id)
        return &nodes;
      FolderNode *outer = parent;
      parent = f;
      if (auto *found = siblings_of(f->children, id, parent))
        return found;
      parent = outer;
    }
  return nullptr;
}

// In a linked collection a folder's id is its place on disk: renamed, it takes the path of its
// new name beside its siblings, its directory moves there whole (the files the program does not
// know with it), and every id below it follows. The reason when the directory cannot move;
// then nothing changed.
std::optional<std::string> move_linked_folder(SelvorApp &app, LibraryCollection &c,
                                              const std::string &folder_id,
                                              const std::string &name) {
  FolderNode *parent = nullptr;
  std::vector<CollectionNode> *siblings = siblings_of(c.items, folder_id, parent);
  FolderNode *folder = siblings ? find_folder_mut(*siblings, folder_id) : nullptr;
  if (!folder)
    return std::nullopt;
  std::string parent_key;
  if (parent && parent->id.starts_with(linked_folder_prefix))
    parent_key = parent->id.substr(linked_folder_prefix.size());
  std::optional<std::string> old_path;
  if (folder_id.starts_with(linked_folder_prefix))
    old_path = folder_id.substr(linked_folder_prefix.size());
  std::vector<std::string> taken;
  for (const auto &n : *siblings)
    if (const auto *f = std::get_if<FolderNode>(&n);
        f && f->id.starts_with(linked_folder_prefix) && f->id != folder_id)
      taken.push_back(f->id.substr(linked_folder_prefix.size()));
  std::string slug = opencollection::slugify(name);
  const std::string new_path =
      opencollection::unique_folder_path(parent_key, slug.empty() ? "folder" : slug, taken);
  if (old_path == new_path)
    return std::nullopt;
  const std::filesystem::path base(c.linked_path);
  if (auto refused = app.services.storage->move_linked_directory(base / old_path.value_or(new_path),
                                                                 base / new_path))
    return refused;
  std::map<std::string, std::string> moved{
      {folder_id, std::string(linked_folder_prefix) + new_path}};
  folder->id = moved.begin()->second;
  auto moved_path = [&](std::string_view p) -> std::optional<std::string> {
    if (p == *old_path)
      return new_path;
    if (p.starts_with(*old_path + "/"))
      return new_path + std::string(p.substr(old_path->size()));
    return std::nullopt;
  };
  std::function<void(std::vector<CollectionNode> &)> follow = [&](auto &nodes) {
    for (auto &n : nodes) {
      auto *f = std::get_if<FolderNode>(&n);
      std::string &id = f ? f->id : std::get<RequestItem>(n).id;
      const std::string_view prefix = f ? linked_folder_prefix : std::string_view("oc-");
      if (id.starts_with(prefix))
        if (auto to = moved_path(std::string_view(id).substr(prefix.size())))
          id = moved.emplace(id, std::string(prefix) + *to).first->second;
      if (f)
        follow(f->children);
    }
  };
  if (old_path)
    follow(folder->children);
  for (const auto &[from, to] : moved) {
    if (app.expanded_collections.erase(from))
      app.expanded_collections.insert(to);
    if (app.sidebar.selected_request == from)
      app.sidebar.selected_request = to;
    for (auto &tab : app.shell.tabs.request_tabs)
      if (tab.collection_id == c.id && tab.saved_request_id == from)
        tab.saved_request_id = to;
  }
  return std::nullopt;
}

std::uint64_t now_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void forget_expanded_below(SelvorApp &app, const std::vector<CollectionNode> &nodes) {
  for (const auto &n : nodes)
    if (const auto *f = std::get_if<FolderNode>(&n)) {
      app.expanded_collections.erase(f->id);
      forget_expanded_below(app, f->children);
    }
}

// The field gets an input of its own when its row is next drawn (bind_rename_input), holding
// the name, so no earlier rename's text, caret or undo history carries over.
void start_rename(SelvorApp &app, RenameTarget target, const std::string &name) {
  close_other_menus(app);
  if (app.sidebar.new_folder_pending != target.id)
    app.sidebar.new_folder_pending.reset();
  FieldKind kind = target.field;
  target.opened_with = name;
  target.input_made = false;
  app.sidebar.rename = std::move(target);
  set_field_text(app, kind, name);
  shell::focus_field(app.shell, field(kind));
}

// Whatever was typed is dropped with the rename, so no later rename starts from it. The focus
// rests on no field: the next keys are the window's, not another field's.
void end_rename(SelvorApp &app) {
  if (!app.sidebar.rename)
    return;
  FieldKind kind = app.sidebar.rename->field;
  app.sidebar.rename.reset();
  set_field_text(app, kind, "");
  if (app.shell.focus.focused_field.kind == kind)
    shell::drop_focus(app.shell);
}

} // namespace

// The keys these menus show (Ctrl+Delete, the rename key) are the window's while they are
// open: a focused field's input would take them first.
void open_collection_menu(SelvorApp &app, const std::string &collection_id, gui::Point at) {
  close_other_menus(app);
  app.shell.menus.collection_context_menu = collection_id;
  app.sidebar.menu_position = at;
  shell::drop_focus(app.shell);
}

void open_folder_menu(SelvorApp &app, const std::string &collection_id,
                      const std::string &folder_id, gui::Point at) {
  close_other_menus(app);
  app.shell.menus.folder_context_menu = std::pair{collection_id, folder_id};
  app.sidebar.menu_position = at;
  shell::drop_focus(app.shell);
}

void open_request_menu(SelvorApp &app, const std::string &request_id, gui::Point at) {
  close_other_menus(app);
  app.shell.menus.request_context_menu = shell::RequestMenu{request_id, at};
}

void close_sidebar_menus(SelvorApp &app) { close_other_menus(app); }

void run_folder(SelvorApp &app, const std::string &collection_id, const std::string &folder_id) {
  close_other_menus(app);
  app.services.runner->open_runner_tab(app, collection_id, folder_id);
}

void run_collection(SelvorApp &app, const std::string &collection_id) {
  close_other_menus(app);
  app.services.runner->open_runner_tab(app, collection_id, std::nullopt);
}

void create_folder(SelvorApp &app, const std::string &collection_id,
                   const std::optional<std::string> &parent_id, const std::string &name) {
  // The menu that asked closes even when its collection or folder went meanwhile.
  close_other_menus(app);
  std::string trimmed(trim_ascii(name));
  if (trimmed.empty() || !collection_of(app, collection_id))
    return;
  LibraryCollection *c = collection_mut(app, collection_id);
  std::vector<CollectionNode> *into = &c->items;
  // A parent removed meanwhile leaves the collection's top level as the place.
  FolderNode *parent = parent_id ? find_folder_mut(c->items, *parent_id) : nullptr;
  if (parent)
    into = &parent->children;
  FolderNode folder;
  folder.id = new_folder_id(*c, parent, *into, trimmed);
  folder.name = trimmed;
  std::string id = folder.id;
  into->push_back(std::move(folder));
  app.expanded_collections.insert(collection_id);
  if (parent)
    app.expanded_collections.insert(parent->id);
  // No save yet: the rename that follows saves the folder, or removes it when it ends unnamed.
  set_status(app, "Created new folder");
  begin_folder_rename(app, collection_id, id);
  app.sidebar.new_folder_pending = id;
}

void add_request_to_collection(SelvorApp &app, const std::string &collection_id,
                               const std::optional<std::string> &folder_id) {
  // A folder that is gone meanwhile leaves the top level as the target.
  if (!collection_of(app, collection_id))
    return;
  const shell::RequestTab &active = shell::active_request_tab(app.shell);
  RequestState request = active.request;
  if (trim_ascii(request.url).empty())
    return;
  // The entry this tab was saved as, if any: the one a save again replaces.
  const std::optional<std::string> own =
      active.collection_id == collection_id ? active.saved_request_id : std::nullopt;
  LibraryCollection *c = collection_mut(app, collection_id);
  FolderNode *folder = folder_id ? find_folder_mut(c->items, *folder_id) : nullptr;
  std::vector<CollectionNode> &into = folder ? folder->children : c->items;
  RequestItem item;
  item.id = new_request_id(app, *c, folder, into, request);
  item.name = c->linked_path.empty() ? "Collection Request"
                                     : opencollection::automatic_request_name(request);
  item.saved_at_ms = now_ms();
  // Saving the same request again replaces its entry rather than adding a copy beside it. "The
  // same" is the whole state, scripts and variables included, not the method/URL/headers/body/
  // auth content key: a saved request whose scripts differ is another request and is kept. Only
  // the tab's own entry is replaced: other requests of equal content are the user's, named or
  // not, and stay.
  const std::string fingerprint = request_state_fingerprint(request);
  const auto at = std::find_if(into.begin(), into.end(), [&](const CollectionNode &n) {
    const auto *r = std::get_if<RequestItem>(&n);
    return r && own && r->id == *own && request_state_fingerprint(r->request) == fingerprint;
  });
  const bool replaced = at != into.end();
  if (replaced) {
    // The name given to it stays with it.
    if (const auto &name = std::get<RequestItem>(*at).name; !name.empty())
      item.name = name;
    into.erase(at);
  }
  item.request = std::move(request);
  const std::string id = item.id;
  into.insert(into.begin(), std::move(item));
  app.expanded_collections.insert(collection_id);
  if (folder_id)
    app.expanded_collections.insert(*folder_id);
  if (shell::RequestTab *tab = shell::active_request_tab_mut(app.shell)) {
    tab->collection_id = collection_id;
    tab->saved_request_id = id;
  }
  // The tab now shows the saved entry: its row is selected, as opening a request selects it.
  app.sidebar.selected_request = id;
  save_profile(app);
  set_status(app, (replaced ? "Updated request in collection: " : "Added request to collection: ") +
                      c->name);
}

namespace {
// A new collection gets a folder of its own at once, as every collection read at start does.
void install_new_collection(SelvorApp &app, const std::string &id) {
  if (app.services.storage && app.services.storage->migrate_to_linked_folder(app, id))
    app.services.storage->sync_linked_watcher(app);
}
} // namespace

void create_collection(SelvorApp &app) {
  const std::string name(trim_ascii(field_text(app, FieldKind::NewCollection)));
  if (name.empty())
    return;
  set_field_text(app, FieldKind::NewCollection, "");
  LibraryCollection c;
  c.id = uuid_v7();
  c.name = name;
  // After the others, not unset: the start-up load sorts the library by order, and 0 would
  // put a collection made while it runs first.
  for (const auto &other : app.collections())
    c.order = std::max(c.order, other.order + 1);
  const std::string id = c.id;
  collections_mut(app).push_back(std::move(c));
  install_new_collection(app, id);
  if (!trim_ascii(shell::active_request_tab(app.shell).request.url).empty())
    return add_request_to_collection(app, id, std::nullopt);
  save_profile(app);
  set_status(app, "Created new collection");
}

void create_new_collection(SelvorApp &app) {
  app.shell.overlays.collections_menu_open = false;
  begin_collection_rename(app, new_collection(app));
}

void open_collection_as_project(SelvorApp &app, const std::string &collection_id) {
  app.shell.menus.collection_context_menu.reset();
  if (!collection_of(app, collection_id))
    return;
  shell::remember_recent_project(app, collection_id);
  app.project_collection_id = collection_id;
  app.sidebar_view = SidebarView::project;
  app.layout.sidebar_collapsed = false;
  save_profile(app);
}

void edit_collection_variables(SelvorApp &app, const std::string &collection_id) {
  app.shell.menus.collection_context_menu.reset();
  // A menu of a collection removed meanwhile is no failure: the panel opens on what is there.
  const LibraryCollection *c = collection_of(app, collection_id);
  if (!app.layout.env_panel_open)
    toggle_environment_panel(app);
  std::string target = collection_id;
  std::optional<std::string> name;
  if (c) {
    name = c->name;
    if (c->selected_environment_id)
      for (const auto &e : c->environments)
        if (e.id == *c->selected_environment_id)
          target = e.id;
  } else if (const LibraryCollection *active = active_collection(app)) {
    name = active->name;
  }
  set_env_editing_id(app, target);
  // Named after the collection, as the panel's picker is, also when an environment is edited.
  set_status(app, name ? "Collection variables: " + *name : std::string("Collection variables"));
}

void enable_collection_git(SelvorApp &app, const std::string &collection_id) {
  // One gone meanwhile, or already in a folder of its own (git works on that folder), is left
  // as it is without a word.
  const LibraryCollection *c = collection_of(app, collection_id);
  if (!c || !c->linked_path.empty() || c->placeholder)
    return;
  // Here the move was refused for another reason (not read in full yet, no data folder): the
  // user asked for it, so it is said.
  if (!app.services.storage || !app.services.storage->migrate_to_linked_folder(app, collection_id))
    return set_status(app, "Could not move the collection into a folder of its own", true);
  app.shell.menus.collection_context_menu.reset();
  app.services.storage->sync_linked_watcher(app);
  save_profile(app);
  set_status(app, "Git enabled \u2014 collection stored in its own folder");
}

void ask_delete_collection(SelvorApp &app, const std::string &collection_id) {
  app.shell.menus.collection_context_menu.reset();
  app.shell.overlays.pending_delete_collection = collection_id;
  app.pending_collection_delete_armed_at.reset();
}

void ask_unlink_collection(SelvorApp &app, const std::string &collection_id) {
  app.shell.menus.collection_context_menu.reset();
  app.shell.overlays.pending_unlink_collection = collection_id;
  app.pending_unlink_armed_at.reset();
}

void begin_collection_rename(SelvorApp &app, const std::string &collection_id) {
  const LibraryCollection *c = collection_of(app, collection_id);
  if (!c)
    return;
  std::string name = c->name;
  start_rename(app, {FieldKind::CollectionRename, collection_id, collection_id}, name);
}

void begin_folder_rename(SelvorApp &app, const std::string &collection_id,
                         const std::string &folder_id) {
  const LibraryCollection *c = collection_of(app, collection_id);
  const FolderNode *f = c ? find_folder(c->items, folder_id) : nullptr;
  if (!f)
    return;
  std::string name = f->name;
  start_rename(app, {FieldKind::FolderRename, collection_id, folder_id}, name);
}

void begin_request_rename(SelvorApp &app, const std::string &request_id) {
  auto collection = collection_of_request(app, request_id);
  const LibraryCollection *c = collection ? collection_of(app, *collection) : nullptr;
  const RequestItem *r = c ? find_request_in_tree(c->items, request_id) : nullptr;
  if (!r)
    return;
  // An automatic name is not offered for editing: the field starts empty.
  const std::string name = opencollection::explicit_request_name(*r).value_or("");
  start_rename(app, {FieldKind::RequestRename, *collection, request_id}, name);
}

namespace {

// The first folder with the name, depth first.
const FolderNode *folder_named(const std::vector<CollectionNode> &tree, std::string_view name) {
  for (const auto &n : tree)
    if (const auto *f = std::get_if<FolderNode>(&n)) {
      if (f->name == name)
        return f;
      if (const FolderNode *in = folder_named(f->children, name))
        return in;
    }
  return nullptr;
}

std::string row_id(const RenameTarget &t) {
  if (t.field == FieldKind::CollectionRename)
    return "collection-header-" + t.collection_id;
  if (t.field == FieldKind::FolderRename)
    return "folder-header-" + t.id;
  return "collection-item-" + t.id;
}

} // namespace

void end_rename_by_key(SelvorApp &app, bool commit) {
  if (!app.sidebar.rename) {
    (void)cancel_rename(app);
    return;
  }
  const RenameTarget t = *app.sidebar.rename;
  // The row the rename was on has the keyboard back; a new folder left unnamed goes, and its
  // collection's row has it.
  std::string row = row_id(t);
  if (app.sidebar.new_folder_pending == t.id)
    row = "collection-header-" + t.collection_id;
  if (commit) {
    const std::string name(trim_ascii(field_text(app, t.field)));
    (void)commit_rename(app);
    // A linked folder's id follows its new name.
    if (const LibraryCollection *c = collection_of(app, t.collection_id);
        c && t.field == FieldKind::FolderRename && !find_folder(c->items, t.id)) {
      const FolderNode *moved = folder_named(c->items, name);
      row = moved ? "folder-header-" + moved->id : "collection-header-" + t.collection_id;
    }
  } else {
    (void)cancel_rename(app);
  }
  app.shell.focus.keyboard_to = std::move(row);
}

bool commit_rename(SelvorApp &app) {
  if (!app.sidebar.rename)
    return false;
  RenameTarget t = *app.sidebar.rename;
  std::string name(trim_ascii(field_text(app, t.field)));
  const bool pending = t.field == FieldKind::FolderRename && app.sidebar.new_folder_pending == t.id;
  app.sidebar.new_folder_pending.reset();
  end_rename(app);
  // A request's name may be cleared: it takes its automatic name again. Left as it opened, it
  // is not written.
  if (t.field == FieldKind::RequestRename)
    return name != trim_ascii(t.opened_with) && rename_request(app, t.id, name);
  if (name.empty() && pending) {
    delete_folder(app, t.collection_id, t.id);
    return true;
  }
  if (name.empty() || !collection_of(app, t.collection_id))
    return false;
  LibraryCollection *c = collection_mut(app, t.collection_id);
  std::string *slot = nullptr;
  const bool collection = t.field == FieldKind::CollectionRename;
  if (collection) {
    slot = &c->name;
  } else if (FolderNode *f = find_folder_mut(c->items, t.id)) {
    slot = &f->name;
  }
  // A rename that keeps the name changes nothing, so nothing is said or saved: in a linked
  // collection it would otherwise move a folder the user named "Users" on disk to "users".
  if (!slot || (*slot == name && !pending))
    return false;
  if (!collection && !c->linked_path.empty())
    if (auto refused = move_linked_folder(app, *c, t.id, name)) {
      set_status(app, "Could not rename folder: " + *refused, true);
      return false;
    }
  *slot = name;
  save_profile(app);
  set_status(app, (collection ? "Renamed collection: " : "Renamed folder: ") + name);
  return true;
}

bool rename_request(SelvorApp &app, const std::string &request_id, std::string_view text) {
  const std::string name(trim_ascii(text));
  bool found = false;
  for (const auto &c : app.collections())
    found = found || find_request_in_tree(c.items, request_id);
  if (!found)
    return false;
  for (auto &c : collections_mut(app)) {
    std::vector<RequestItem *> requests;
    collect_tree_requests(c.items, requests);
    for (RequestItem *r : requests)
      if (r->id == request_id)
        r->name = name.empty() ? opencollection::automatic_request_name(r->request) : name;
  }
  app.shell.menus.request_context_menu.reset();
  save_profile(app);
  set_status(app, name.empty() ? "Request name cleared" : "Renamed request: " + name);
  return true;
}

bool cancel_rename(SelvorApp &app) {
  bool had = app.sidebar.rename.has_value() || app.sidebar.menu_confirms_delete;
  if (app.sidebar.rename && app.sidebar.new_folder_pending == app.sidebar.rename->id) {
    const RenameTarget t = *app.sidebar.rename;
    app.sidebar.new_folder_pending.reset();
    end_rename(app);
    delete_folder(app, t.collection_id, t.id);
    return true;
  }
  end_rename(app);
  if (app.sidebar.menu_confirms_delete)
    close_other_menus(app);
  return had;
}

void ask_delete_menu_target(SelvorApp &app) {
  const auto &m = app.shell.menus;
  if (m.folder_context_menu || m.request_context_menu) {
    app.sidebar.menu_confirms_delete = true;
    shell::drop_focus(app.shell);
  }
}

void ask_delete_request(SelvorApp &app, const std::string &request_id, gui::Point at) {
  open_request_menu(app, request_id, at);
  app.sidebar.menu_confirms_delete = true;
  // The question's keys (Ctrl+Delete, Esc) are the window's: a focused field would keep them.
  shell::drop_focus(app.shell);
}

void confirm_menu_delete(SelvorApp &app) {
  auto &m = app.shell.menus;
  if (auto folder = m.folder_context_menu) {
    close_other_menus(app);
    delete_folder(app, folder->first, folder->second);
  } else if (auto request = m.request_context_menu) {
    close_other_menus(app);
    std::string id = request->request_id;
    if (auto collection = collection_of_request(app, id))
      remove_request(app, *collection, id);
    else if (std::any_of(app.history.begin(), app.history.end(),
                         [&](const RequestItem &r) { return r.id == id; }))
      remove_history_request(app, id);
    else
      remove_favorite(app, id);
  }
}

void delete_folder(SelvorApp &app, const std::string &collection_id, const std::string &folder_id) {
  const LibraryCollection *found = collection_of(app, collection_id);
  const FolderNode *folder = found ? find_folder(found->items, folder_id) : nullptr;
  if (!folder) {
    // Gone meanwhile (a reload of its folder): a rename of it still ends.
    if (app.sidebar.rename && app.sidebar.rename->id == folder_id)
      end_rename(app);
    if (app.sidebar.new_folder_pending == folder_id)
      app.sidebar.new_folder_pending.reset();
    return;
  }
  forget_expanded_below(app, folder->children);
  LibraryCollection *c = collection_mut(app, collection_id);
  erase_node(c->items, folder_id, true);
  app.expanded_collections.erase(folder_id);
  if (app.sidebar.rename && app.sidebar.rename->id == folder_id)
    end_rename(app);
  if (app.sidebar.new_folder_pending == folder_id)
    app.sidebar.new_folder_pending.reset();
  save_profile(app);
  set_status(app, "Deleted folder");
}

void end_renames_in_collection(SelvorApp &app, const std::string &collection_id) {
  if (!app.sidebar.rename || app.sidebar.rename->collection_id != collection_id)
    return;
  app.sidebar.new_folder_pending.reset();
  end_rename(app);
}

void remove_request(SelvorApp &app, const std::string &collection_id,
                    const std::string &request_id) {
  const LibraryCollection *found = collection_of(app, collection_id);
  // Only a removal that happened is reported; one of an id gone meanwhile says nothing.
  if (found && find_request_in_tree(found->items, request_id)) {
    LibraryCollection *c = collection_mut(app, collection_id);
    erase_node(c->items, request_id, false);
    send::forget_last_response(app, collection_id, request_id);
    // Named after the collection it left, as the filing texts are ("Added request to
    // collection: <collection>"); the request is gone by now.
    set_status(app, "Removed request from collection: " + c->name);
  }
  if (app.sidebar.selected_request == request_id)
    app.sidebar.selected_request.reset();
  if (app.sidebar.rename && app.sidebar.rename->id == request_id)
    end_rename(app);
  // Tabs that showed it keep their request, no longer tied to a saved entry: the only copy
  // left, so they read unsaved now as they do after a restart, and closing one asks first.
  for (auto &tab : app.shell.tabs.request_tabs)
    if (tab.saved_request_id == request_id) {
      tab.saved_request_id.reset();
      tab.opened_with.reset();
    }
  save_profile(app);
}

bool ask_delete_selected(SelvorApp &app) {
  auto &m = app.shell.menus;
  if (m.collection_context_menu) {
    std::string id = *m.collection_context_menu; // the call clears the menu
    ask_delete_collection(app, id);
    return true;
  }
  if (m.folder_context_menu || m.request_context_menu) {
    if (app.sidebar.menu_confirms_delete)
      confirm_menu_delete(app);
    else
      ask_delete_menu_target(app);
    return true;
  }
  const auto &selected = app.sidebar.selected_request;
  if (!selected || !collection_of_request(app, *selected))
    return false;
  gui::Point at{app.layout.sidebar_width_px - 40, 80};
  if (auto span = app.sidebar.row_spans.find(*selected); span != app.sidebar.row_spans.end())
    at.y = span->second.top + span->second.height;
  open_request_menu(app, *selected, at);
  app.sidebar.menu_confirms_delete = true;
  return true;
}

bool begin_menu_node_rename(SelvorApp &app) {
  auto &m = app.shell.menus;
  if (m.collection_context_menu) {
    std::string id = *m.collection_context_menu; // the call clears the menu
    begin_collection_rename(app, id);
    return true;
  }
  if (auto folder = m.folder_context_menu) {
    begin_folder_rename(app, folder->first, folder->second);
    return true;
  }
  return false;
}

// With no menu open the action renames the selected request, as its catalogue entry says
// ("starts renaming the selected collection, folder or request"), rather than doing nothing.
bool begin_selected_rename(SelvorApp &app) {
  if (begin_menu_node_rename(app))
    return true;
  // A header pressed since the request was selected is the node in hand, not the open request.
  if (const auto &pressed = app.sidebar.pressed_header;
      pressed && pressed->selected_request == app.sidebar.selected_request) {
    const RenameTarget node = pressed->node;
    if (node.field == FieldKind::CollectionRename)
      begin_collection_rename(app, node.collection_id);
    else
      begin_folder_rename(app, node.collection_id, node.id);
    return app.sidebar.rename.has_value();
  }
  auto &m = app.shell.menus;
  std::optional<std::string> id;
  if (m.request_context_menu)
    id = m.request_context_menu->request_id;
  else
    id = app.sidebar.selected_request;
  if (!id || !collection_of_request(app, *id))
    return false;
  begin_request_rename(app, *id);
  return app.sidebar.rename.has_value();
}

void open_collection_from_menu(SelvorApp &app) {
  app.shell.overlays.collections_menu_open = false;
  app.services.sidebar->open_collection_folder(app);
}

void import_collection_from_menu(SelvorApp &app) {
  app.shell.overlays.collections_menu_open = false;
  app.services.onboarding->start_import(app);
}

void reveal_collection_from_menu(SelvorApp &app, const std::string &collection_id) {
  close_sidebar_menus(app);
  storage::reveal_collection_folder(app, collection_id);
}

void reload_collection_from_menu(SelvorApp &app, const std::string &collection_id) {
  close_sidebar_menus(app);
  storage::reload_collection_from_disk(app, collection_id);
}

} // namespace selvor::sidebar
