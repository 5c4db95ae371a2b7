/*
 * Merges two copies of a synced profile, letting the later `saved_at_ms` decide between versions
 * of one request. History and favorites are merged as flat lists, collections are paired by id and
 * their trees merged level by level. Because a level sees only its own nodes, requests and folders
 * that sit elsewhere in the incoming tree are taken out first and applied to the local place
 * afterwards. Fingerprints are made from stripped copies, so secrets and local paths don't make
 * equal requests look different.
 */
#include "domain/sync/profile_combine.h"

#include "domain/sync/item_merge.h"
#include "domain/sync/request_fingerprints.h"
#include "domain/text/blank.h"
#include "domain/url/url.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>

namespace selvor {
namespace {

// Paths may come from a machine with another system, so both styles count everywhere: "/home/a",
// "\\host\a" and "C:\a" all match, though `is_absolute` knows only the form of the system it runs
// on. Anything with a colon as its second character matches too.
bool looks_absolute(std::string_view path) {
  const std::string_view p = trim_unicode(path);
  if (p.empty())
    return false;
  return std::filesystem::path(p).is_absolute() || p[0] == '/' || p[0] == '\\' ||
         (p.size() > 1 && p[1] == ':');
}

void strip_proxy_credentials(std::string &proxy) {
  auto parsed = url::parse_url(proxy);
  if (!parsed || (parsed->username.empty() && parsed->password.empty()))
    return;
  parsed->username.clear();
  parsed->password.clear();
  // Written back only when there were credentials to remove, since `href()` gives the parsed form,
  // which may be spelled differently from what was entered.
  proxy = parsed->href();
}

} // namespace

void strip_machine_values(RequestState &r) {
  // Only the value is cleared. The header stays in the list under its name, so a request with a
  // secret header still differs from one without it.
  for (auto &h : r.headers)
    if (is_secret_header_name(h.key))
      h.value.clear();
  if (looks_absolute(r.binary_file))
    r.binary_file.clear();
  for (auto &p : r.multipart_params)
    if (p.kind == MultipartKind::file && looks_absolute(p.value))
      p.value.clear();
  strip_proxy_credentials(r.settings.proxy_url);
  AuthState &a = r.auth;
  for (std::string *text :
       {&a.password, &a.token, &a.api_key_value, &a.oauth2.client_secret, &a.aws_secret_key,
        &a.aws_session_token, &a.oauth1_consumer_secret, &a.oauth1_token_secret,
        &a.oauth1_private_key, &a.edgegrid_client_secret})
    text->clear();
  a.oauth2.token = OAuth2Token{};
}

std::string shared_full_fingerprint(const RequestItem &item) {
  // Works on a copy, so the item keeps its secrets. Two requests that differ only in their bearer
  // token get the same fingerprint.
  RequestState copy = item.request;
  strip_machine_values(copy);
  return request_fingerprint_full(copy);
}

std::string shared_kv_fingerprint(const RequestItem &item) {
  RequestState copy = item.request;
  strip_machine_values(copy);
  return request_fingerprint_kv(copy);
}

std::vector<RequestItem> combine_item_lists(std::vector<RequestItem> current,
                                            std::vector<RequestItem> incoming,
                                            const ItemFingerprint &fingerprint, bool sort) {
  // An id names one request: edited on one side it has another fingerprint but is still the
  // same request, and two entries with one id would be one file written twice.
  std::unordered_map<std::string, std::size_t> at, by_id;
  for (std::size_t i = 0; i < current.size(); ++i) {
    // When two current entries share a fingerprint, the later one takes the slot: with equal
    // entries at 0 and 2, an incoming match goes to 2.
    at[fingerprint(current[i])] = i;
    by_id[current[i].id] = i;
  }
  for (auto &theirs : incoming) {
    std::string print = fingerprint(theirs);
    std::optional<std::size_t> match;
    // The id is tried before the fingerprint, so an edited request finds its own entry even if its
    // new content equals that of another one.
    if (auto it = by_id.find(theirs.id); it != by_id.end())
      match = it->second;
    else if (auto same = at.find(print); same != at.end())
      match = same->second;
    if (!match) {
      // An added item is indexed as well, so a later incoming item with the same id or content
      // merges into it and isn't added twice.
      at.emplace(std::move(print), current.size());
      by_id.emplace(theirs.id, current.size());
      current.push_back(std::move(theirs));
      continue;
    }
    const std::size_t k = *match;
    RequestItem &mine = current[k];
    // Ties stay with the current entry: at 200 against 200 nothing changes, at 201 against 200 the
    // incoming item wins.
    if (theirs.saved_at_ms <= mine.saved_at_ms)
      continue;
    // After a match by fingerprint the winner may bring another id, so the old id leaves the
    // index, unless it points to a different entry. The old fingerprint stays in `at` and still
    // leads to `k`. All this must come before the assignment below, which moves `theirs` away and
    // overwrites `mine.id`.
    if (auto old = by_id.find(mine.id); old != by_id.end() && old->second == k)
      by_id.erase(old);
    by_id[theirs.id] = k;
    at.try_emplace(std::move(print), k);
    mine = fill_from_local_item(std::move(theirs), mine);
  }
  // Newest first; the stable sort leaves items with equal times in their merged order, current
  // ones before added ones.
  if (sort)
    std::stable_sort(
        current.begin(), current.end(),
        [](const RequestItem &a, const RequestItem &b) { return a.saved_at_ms > b.saved_at_ms; });
  return current;
}

namespace {

// Each level comes out with its requests first and its folders after them, however they were mixed
// before. Folders pair up by id within this level only, and a paired folder keeps everything of
// the current side except its children, which are merged recursively.
std::vector<CollectionNode> combine_levels(std::vector<CollectionNode> current,
                                           std::vector<CollectionNode> incoming) {
  auto split = [](std::vector<CollectionNode> &nodes, std::vector<RequestItem> &requests,
                  std::vector<FolderNode> &folders) {
    for (auto &node : nodes) {
      if (auto *r = std::get_if<RequestItem>(&node))
        requests.push_back(std::move(*r));
      else
        folders.push_back(std::move(std::get<FolderNode>(node)));
    }
  };
  std::vector<RequestItem> my_requests, their_requests;
  std::vector<FolderNode> folders, their_folders;
  split(current, my_requests, folders);
  split(incoming, their_requests, their_folders);
  std::vector<CollectionNode> out;
  for (auto &r : combine_item_lists(std::move(my_requests), std::move(their_requests),
                                    shared_kv_fingerprint, false))
    out.emplace_back(std::move(r));
  for (auto &theirs : their_folders) {
    auto found = std::find_if(folders.begin(), folders.end(),
                              [&](const FolderNode &f) { return f.id == theirs.id; });
    if (found == folders.end())
      folders.push_back(std::move(theirs));
    else
      found->children = combine_levels(std::move(found->children), std::move(theirs.children));
  }
  for (auto &f : folders)
    out.emplace_back(std::move(f));
  return out;
}

using Parent = std::optional<std::string>;

// Maps each id to the id of the folder directly holding it, none at the top level. If an id occurs
// twice, the first place found counts.
struct TreeIds {
  std::unordered_map<std::string, Parent> requests, folders;
};

void collect_ids(const std::vector<CollectionNode> &nodes, const Parent &parent, TreeIds &ids) {
  for (const auto &node : nodes) {
    if (const auto *r = std::get_if<RequestItem>(&node)) {
      ids.requests.try_emplace(r->id, parent);
    } else {
      const auto &f = std::get<FolderNode>(node);
      ids.folders.try_emplace(f.id, parent);
      collect_ids(f.children, f.id, ids);
    }
  }
}

// Holds what `take_moved` removed until `apply_moved` brings it to the local place. For folders
// only the children are held, as the local folder itself stays.
struct MovedThere {
  std::map<std::string, RequestItem> requests;
  std::map<std::string, std::vector<CollectionNode>> folder_children;
};

// Takes out of the incoming tree what this machine holds under the same id in another place:
// this machine's place stays, and the incoming copy only updates it.
void take_moved(std::vector<CollectionNode> &nodes, const Parent &parent, const TreeIds &here,
                MovedThere &moved) {
  std::vector<CollectionNode> kept;
  for (auto &node : nodes) {
    if (auto *r = std::get_if<RequestItem>(&node)) {
      auto it = here.requests.find(r->id);
      if (it != here.requests.end() && it->second != parent) {
        moved.requests.try_emplace(r->id, std::move(*r));
        continue;
      }
    } else {
      auto &f = std::get<FolderNode>(node);
      // Children go first, and are compared by their direct parent only. If folder F moved from A
      // to B with request r inside, r has parent F on both sides and stays in F's children, so
      // only F counts as moved.
      take_moved(f.children, f.id, here, moved);
      auto it = here.folders.find(f.id);
      if (it != here.folders.end() && it->second != parent) {
        auto &children = moved.folder_children[f.id];
        for (auto &child : f.children)
          children.push_back(std::move(child));
        continue;
      }
    }
    kept.push_back(std::move(node));
  }
  nodes = std::move(kept);
}

void apply_moved(std::vector<CollectionNode> &nodes, MovedThere &moved) {
  for (auto &node : nodes) {
    if (auto *r = std::get_if<RequestItem>(&node)) {
      auto it = moved.requests.find(r->id);
      if (it != moved.requests.end() && it->second.saved_at_ms > r->saved_at_ms)
        *r = fill_from_local_item(std::move(it->second), *r);
    } else {
      auto &f = std::get<FolderNode>(node);
      // The held children are merged in before the descent, so that requests and folders arriving
      // with them are visited too.
      if (auto it = moved.folder_children.find(f.id); it != moved.folder_children.end())
        f.children = combine_levels(std::move(f.children), std::move(it->second));
      apply_moved(f.children, moved);
    }
  }
}

} // namespace

std::vector<CollectionNode> combine_request_trees(std::vector<CollectionNode> current,
                                                  std::vector<CollectionNode> incoming) {
  TreeIds here;
  // The order matters: the ids must be read before `current` is moved from, and moved nodes taken
  // out before the merge. Otherwise a request in folder A here and folder B there would end up in
  // both.
  collect_ids(current, std::nullopt, here);
  MovedThere moved;
  take_moved(incoming, std::nullopt, here, moved);
  auto out = combine_levels(std::move(current), std::move(incoming));
  apply_moved(out, moved);
  return out;
}

SyncedProfile combine_synced_profiles(SyncedProfile current, SyncedProfile incoming) {
  SyncedProfile out;
  out.history = combine_item_lists(std::move(current.history), std::move(incoming.history),
                                   shared_full_fingerprint, true);
  out.favorites = combine_item_lists(std::move(current.favorites), std::move(incoming.favorites),
                                     shared_kv_fingerprint, false);
  out.collections = std::move(current.collections);
  for (auto &theirs : incoming.collections) {
    // A collection known on both sides keeps its current place and its other members; only its
    // items are merged. Unknown ones are added at the end.
    auto found = std::find_if(out.collections.begin(), out.collections.end(),
                              [&](const LibraryCollection &c) { return c.id == theirs.id; });
    if (found == out.collections.end())
      out.collections.push_back(std::move(theirs));
    else
      found->items = combine_request_trees(std::move(found->items), std::move(theirs.items));
  }
  out.updated_at = std::max(current.updated_at, incoming.updated_at);
  out.version = 1;
  return out;
}

} // namespace selvor
