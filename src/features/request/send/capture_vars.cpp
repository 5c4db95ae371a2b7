#include "features/request/send/capture_vars.h"

#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "domain/records/variable_rows.h"
#include "features/request/send/scope_scripts.h"
#include "features/request/send/send_scope.h"
#include "script/script_host.h"

namespace selvor::send {

namespace {

LibraryCollection *find_collection(SelvorApp &app, const std::optional<std::string> &id) {
  if (!id)
    return nullptr;
  for (auto &c : collections_mut(app))
    if (c.id == *id)
      return &c;
  return nullptr;
}

struct Target {
  std::vector<EnvVar> *rows = nullptr;
  std::string label;
  // The tier the list is, after any fallback.
  VarTarget kind = VarTarget::global;
};

Target globals(SelvorApp &app) { return {&app.globals, "Globals", VarTarget::global}; }

// The environment the send read its values from: the collection's chosen one, else the
// workspace's, else the globals.
Target environment_rows(SelvorApp &app, LibraryCollection *collection) {
  if (collection)
    if (auto id = selected_collection_environment(app, *collection))
      for (auto &e : collection->environments)
        if (e.id == *id)
          return {&e.variables, e.name, VarTarget::environment};
  if (app.active_environment_id)
    for (auto &e : app.environments)
      if (e.id == *app.active_environment_id)
        return {&e.variables, e.name, VarTarget::environment};
  return globals(app);
}

// The innermost folder above the saved request, else the collection itself.
Target folder_rows(SelvorApp &app, LibraryCollection *collection,
                   const std::optional<std::string> &saved_request_id) {
  if (!collection)
    return globals(app);
  if (saved_request_id)
    if (auto path = folder_path_to_request(collection->items, *saved_request_id);
        path && !path->empty())
      if (auto *folder = find_folder_mut(collection->items, path->back()->id))
        return {&folder->variables, "folder", VarTarget::folder};
  return {&collection->variables, "collection", VarTarget::collection};
}

// The request's own variables: the tab's, else (a run) the saved request's, else the globals.
Target request_rows(SelvorApp &app, shell::RequestTab *tab, LibraryCollection *collection,
                    const std::optional<std::string> &saved_request_id) {
  if (tab)
    return {&tab->request.vars.pre_request, "request", VarTarget::request};
  if (collection && saved_request_id) {
    std::vector<RequestItem *> all;
    collect_tree_requests(collection->items, all);
    for (RequestItem *r : all)
      if (r->id == *saved_request_id)
        return {&r->request.vars.pre_request, "request", VarTarget::request};
    return {};
  }
  return globals(app);
}

std::string joined(const std::vector<std::string> &parts) {
  std::string out;
  for (const auto &p : parts)
    out += (out.empty() ? "" : ", ") + p;
  return out;
}

} // namespace

std::vector<VariableWrite> capture_writes(const std::vector<PostResponseVar> &rows,
                                          const ResponseRecord &r) {
  std::vector<VariableWrite> writes;
  if (r.error || !script::has_response_captures(rows))
    return writes;
  script::ResponseOperands operands{r.status, r.status_text, r.headers,
                                    r.body,   r.duration_ms, r.size_bytes};
  // A capture whose expression does not read leaves the variable as it was, and says why.
  for (auto &c : script::evaluate_response_captures(rows, operands)) {
    VariableWrite w{c.name, {}, c.target, true, std::nullopt};
    if (c.value)
      w.value = std::move(*c.value);
    else
      w.error = c.value.error().message;
    writes.push_back(std::move(w));
  }
  return writes;
}

bool capture_response_vars(SelvorApp &app, const std::string &tab_id,
                           const std::optional<std::string> &collection_id,
                           const std::optional<std::string> &saved_request_id,
                           const std::vector<VariableWrite> &writes) {
  if (writes.empty())
    return false;
  shell::RequestTab *tab = nullptr;
  for (auto &t : app.shell.tabs.request_tabs)
    if (!tab_id.empty() && t.id == tab_id)
      tab = &t;
  bool changed = false;
  std::vector<std::string> captured, failed;
  for (const auto &w : writes) {
    if (w.error) {
      if (w.capture)
        failed.push_back(w.name + ": " + *w.error);
      continue;
    }
    // The library is copied on its first write: a write elsewhere leaves it shared.
    const auto collection = [&] { return find_collection(app, collection_id); };
    Target target;
    switch (w.target) {
    case VarTarget::request:
      target = request_rows(app, tab, tab ? nullptr : collection(), saved_request_id);
      break;
    case VarTarget::folder:
      target = folder_rows(app, collection(), saved_request_id);
      break;
    case VarTarget::environment:
      target = environment_rows(app, collection());
      // With no environment a script's environment is the send's own: its writes are not
      // the globals'. A capture rule still falls back to them.
      if (target.kind != VarTarget::environment && !w.capture)
        continue;
      break;
    case VarTarget::collection:
      if (auto *c = collection())
        target = {&c->variables, "collection", VarTarget::collection};
      else
        target = globals(app);
      break;
    case VarTarget::global:
      target = globals(app);
      break;
    }
    if (!target.rows)
      continue;
    if (w.remove && w.name == "*") {
      // Clearing takes no fallback: emptying the globals for a missing environment would
      // lose what the script never named.
      if (target.kind != w.target)
        continue;
      changed = changed || !target.rows->empty();
      target.rows->clear();
      if (w.capture)
        captured.push_back(target.label + " cleared");
    } else if (w.remove) {
      changed =
          std::erase_if(*target.rows, [&](const EnvVar &v) { return v.key == w.name; }) || changed;
      if (w.capture)
        captured.push_back(w.name + " removed from " + target.label);
    } else {
      upsert_variable_row(*target.rows, w.name, w.value, std::nullopt);
      changed = true;
      if (w.capture)
        captured.push_back(w.name + " \u2192 " + target.label);
    }
  }
  if (changed || !failed.empty())
    app.save_needed = true;
  // A failure is what the line reports; the captures that worked are left out.
  if (!failed.empty())
    set_status(app, "Capture failed \u2014 " + joined(failed), true);
  else if (!captured.empty())
    set_status(app, "Captured " + joined(captured), false);
  return changed;
}

} // namespace selvor::send
