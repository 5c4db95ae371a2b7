#include "shell/save_to_collection.h"

#include "app/selvor_app.h"

#include <algorithm>
#include <chrono>

namespace selvor::shell {

namespace {

std::uint64_t now_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

template <class Nodes> auto *find_request(Nodes &nodes, const std::string &id) {
  using Item = std::conditional_t<std::is_const_v<Nodes>, const RequestItem, RequestItem>;
  for (auto &node : nodes) {
    if (auto *r = std::get_if<RequestItem>(&node)) {
      if (r->id == id)
        return static_cast<Item *>(r);
    } else if (auto *f = std::get_if<FolderNode>(&node)) {
      if (auto *found = find_request(f->children, id))
        return found;
    }
  }
  return static_cast<Item *>(nullptr);
}

template <class Library> auto *tab_collection(Library &library, const RequestTab &tab) {
  auto it = std::find_if(library.begin(), library.end(),
                         [&](const LibraryCollection &c) { return c.id == *tab.collection_id; });
  return it == library.end() ? nullptr : &*it;
}

} // namespace

const RequestItem *saved_request_for_tab(const std::vector<LibraryCollection> &library,
                                         const RequestTab &tab) {
  if (!tab.saved_request_id || !tab.collection_id)
    return nullptr;
  const LibraryCollection *c = tab_collection(library, tab);
  if (!c || c->linked_path.empty() || c->items.empty())
    return nullptr;
  return find_request(c->items, *tab.saved_request_id);
}

void take_saved_auth_marks(SelvorApp &app) {
  for (RequestTab &tab : app.shell.tabs.request_tabs) {
    const RequestItem *saved = saved_request_for_tab(app.collections(), tab);
    if (!saved || !saved->request.auth.inherited_from || tab.request.auth.inherited_from)
      continue;
    AuthState auth = tab.request.auth;
    auth.inherited_from = saved->request.auth.inherited_from;
    if (auth == saved->request.auth)
      tab.request.auth = std::move(auth);
  }
}

SaveOutcome write_tab_into_saved_request(std::vector<LibraryCollection> &library,
                                         const RequestTab &tab, RequestState *replaced) {
  if (!saved_request_for_tab(library, tab))
    return SaveOutcome::nothing_to_save;
  LibraryCollection *c = tab_collection(library, tab);
  // A folder that could not be read is never written in place of the collection.
  if (c->placeholder || c->header_only)
    return SaveOutcome::refused;
  // Only the tab's own collection: a request of the same id elsewhere is not what the tab edits.
  RequestItem *item = find_request(c->items, *tab.saved_request_id);
  // The save's time is what a sync compares when both machines changed the request.
  if (item->request != tab.request)
    item->saved_at_ms = std::max(now_ms(), item->saved_at_ms + 1);
  if (replaced)
    *replaced = std::exchange(item->request, tab.request);
  else
    item->request = tab.request;
  return SaveOutcome::written;
}

namespace {

// Puts the library's request back as it was before a save that did not reach the disk,
// unless something changed it since.
void put_back(SelvorApp &app, const std::string &collection_id, const std::string &request_id,
              const RequestState &written, RequestState before) {
  auto &library = std::as_const(app).collections();
  auto c = std::find_if(library.begin(), library.end(),
                        [&](const LibraryCollection &col) { return col.id == collection_id; });
  if (c == library.end())
    return;
  const RequestItem *now = find_request(c->items, request_id);
  if (!now || now->request != written)
    return;
  auto &mut = collections_mut_for(app, request_id);
  for (auto &col : mut)
    if (col.id == collection_id) {
      if (RequestItem *item = find_request(col.items, request_id))
        item->request = std::move(before);
      return;
    }
}

const RequestTab *tab_of(const SelvorApp &app, const std::string &id) {
  for (const auto &t : app.shell.tabs.request_tabs)
    if (t.id == id)
      return &t;
  return nullptr;
}

} // namespace

void await_tab_save(SelvorApp &app, const RequestTab &tab, RequestState before,
                    const CollectionStorageServices::AwaitedSave &save) {
  using State = CollectionStorageServices::AwaitedSave::State;
  if (save.state == State::done || !tab.collection_id || !tab.saved_request_id)
    return;
  if (save.state == State::refused) {
    put_back(app, *tab.collection_id, *tab.saved_request_id, tab.request, std::move(before));
    return;
  }
  app.shell.tabs.pending_saves.push_back({tab.id, *tab.collection_id, *tab.saved_request_id,
                                          tab.request, std::move(before), save.generation});
}

std::size_t take_tree_save_result(SelvorApp &app, const TreeSaveResult &result) {
  auto &pending = app.shell.tabs.pending_saves;
  std::size_t settled = 0;
  for (std::size_t i = 0; i < pending.size();) {
    if (pending[i].generation > result.generation) {
      ++i;
      continue;
    }
    PendingTabSave save = std::move(pending[i]);
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
    ++settled;
    const bool refused =
        result.failed ||
        std::ranges::find(result.refused, std::pair{save.collection_id, save.request_id}) !=
            result.refused.end();
    if (!refused)
      continue;
    // A later save of the same request still on its way found this one's edit in the
    // library, not on disk: should it fail too, the file's request is the one to put back.
    auto later = std::find_if(pending.begin(), pending.end(), [&](const PendingTabSave &p) {
      return p.collection_id == save.collection_id && p.request_id == save.request_id;
    });
    if (later != pending.end()) {
      later->before = std::move(save.before);
      continue;
    }
    put_back(app, save.collection_id, save.request_id, save.written, std::move(save.before));
    // Autosave does not write the same edit again until it changes.
    if (const RequestTab *tab = tab_of(app, save.tab_id); tab && tab->request == save.written)
      app.shell.tabs.autosave_failed = std::make_pair(tab->id, tab->request);
  }
  return settled;
}

} // namespace selvor::shell
