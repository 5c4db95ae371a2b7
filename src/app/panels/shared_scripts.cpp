/*
 * Lists the inherited scripts that apply to the active tab's request, switches them off or on for
 * it, and cuts their code into preview lines. The scopes come from the collection's tree and hold
 * copies of names and scripts. A switch is a key in the request's own `skip_inherited`, so the
 * shared script itself is not changed.
 */
#include "app/panels/shared_scripts.h"

#include "app/panels/request_settings_edits.h"
#include "app/selvor_app.h"
#include "app/send/scope_scripts.h"
#include "app/services/collection_storage_services.h"
#include "app/shell/tabs.h"
#include "domain/text/blank.h"

#include <algorithm>

namespace selvor::panels {

namespace {

std::vector<RuntimeScript> non_blank(const RequestRuntime &runtime) {
  std::vector<RuntimeScript> out;
  for (const RuntimeScript &s : runtime.scripts)
    if (!is_blank(s.code))
      out.push_back(s);
  return out;
}

} // namespace

std::vector<SharedScriptScope> shared_script_scopes(const SelvorApp &app) {
  std::vector<SharedScriptScope> out;
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  // The tab handed back must be the one the shell names as active; otherwise its scopes would
  // belong to another request.
  if (tab.id != app.shell.tabs.active_request_tab_id || !tab.collection_id)
    return out;
  const auto &collections = app.collections();
  auto it = std::find_if(collections.begin(), collections.end(),
                         [&](const LibraryCollection &c) { return c.id == *tab.collection_id; });
  if (it == collections.end())
    return out;
  if (auto scripts = non_blank(it->runtime); !scripts.empty())
    out.push_back({it->id, std::nullopt, it->name, std::move(scripts), "Collection"});
  // An unsaved request has no place in the tree, so only the collection's scripts apply.
  if (!tab.saved_request_id)
    return out;
  if (auto path = send::folder_path_to_request(it->items, *tab.saved_request_id))
    for (const FolderNode *folder : *path)
      if (auto scripts = non_blank(folder->runtime); !scripts.empty())
        out.push_back({it->id, folder->id, folder->name, std::move(scripts), "Folder"});
  return out;
}

std::string shared_script_skip_key(const std::optional<std::string> &folder_id, ScriptKind kind) {
  return folder_id.value_or("collection") + "|" + std::string(enum_text(kind));
}

void toggle_shared_script_skip(SelvorApp &app, const std::optional<std::string> &folder_id,
                               ScriptKind kind) {
  RequestState *request = editable_request(app);
  if (!request)
    return;
  auto &skips = request->runtime.skip_inherited;
  const std::string key = shared_script_skip_key(folder_id, kind);
  // A key in the list means off, so removing it switches the script on.
  if (auto at = std::find(skips.begin(), skips.end(), key); at != skips.end())
    skips.erase(at);
  else
    skips.push_back(key);
  // Kept: a switched-off script must stay off after the next start.
  app.services.storage->save_profile_tree(app);
}

// The views point into `code`, which must outlive them. "a\r\nb\n" gives "a" and "b": the final
// line feed adds no empty line.
std::vector<std::string_view> script_preview_lines(std::string_view code) {
  std::vector<std::string_view> lines;
  while (!code.empty() && lines.size() < 6) {
    const auto end = code.find('\n');
    std::string_view line = code.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r'))
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos)
      break;
    code.remove_prefix(end + 1);
  }
  return lines;
}

} // namespace selvor::panels
