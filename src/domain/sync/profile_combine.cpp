#include "domain/sync/profile_combine.h"

#include "domain/sync/item_merge.h"
#include "domain/sync/request_fingerprints.h"
#include "domain/text/blank.h"
#include "domain/url/url.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

namespace selvor {
namespace {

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
  proxy = parsed->href();
}

} // namespace

void strip_machine_values(RequestState &r) {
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
  std::unordered_map<std::string, std::size_t> at;
  for (std::size_t i = 0; i < current.size(); ++i)
    at[fingerprint(current[i])] = i;
  for (auto &theirs : incoming) {
    std::string print = fingerprint(theirs);
    auto it = at.find(print);
    if (it == at.end()) {
      at.emplace(std::move(print), current.size());
      current.push_back(std::move(theirs));
      continue;
    }
    RequestItem &mine = current[it->second];
    if (theirs.saved_at_ms > mine.saved_at_ms)
      mine = fill_from_local_item(std::move(theirs), mine);
  }
  if (sort)
    std::stable_sort(
        current.begin(), current.end(),
        [](const RequestItem &a, const RequestItem &b) { return a.saved_at_ms > b.saved_at_ms; });
  return current;
}

std::vector<CollectionNode> combine_request_trees(std::vector<CollectionNode> current,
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
      found->children =
          combine_request_trees(std::move(found->children), std::move(theirs.children));
  }
  for (auto &f : folders)
    out.emplace_back(std::move(f));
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
