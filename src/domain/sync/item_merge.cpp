/*
 * Merges single requests and lists of them against a base, and refills values that a pulled
 * request came without. merge_item_lists pairs items by id and leaves each pair to merge_item,
 * which passes a winning pulled version through fill_from_local_item. A winning local version is
 * returned as it is.
 */
#include "domain/sync/item_merge.h"

#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <array>
#include <string>
#include <unordered_map>

namespace selvor {
namespace {

// Entries must be lower case, because is_secret_header_name lowers the name before comparing.
constexpr std::array<std::string_view, 9> secret_headers = {
    "authorization", "proxy-authorization", "cookie",         "set-cookie",     "x-api-key",
    "api-key",       "x-auth-token",        "x-access-token", "x-session-token"};

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i]))
      return false;
  return true;
}

// Lists the secret auth fields by index and returns null past the end, which stops the caller's
// loop. A field added to this table is refilled without further changes. The pointers refer into
// `a`.
std::string *auth_text(AuthState &a, std::size_t i) {
  std::string *texts[] = {&a.password,
                          &a.token,
                          &a.api_key_value,
                          &a.oauth2.client_secret,
                          &a.aws_secret_key,
                          &a.aws_session_token,
                          &a.oauth1_consumer_secret,
                          &a.oauth1_token_secret,
                          &a.oauth1_private_key,
                          &a.edgegrid_client_secret};
  return i < std::size(texts) ? texts[i] : nullptr;
}

} // namespace

bool is_secret_header_name(std::string_view name) {
  const std::string_view trimmed = trim_unicode(name);
  if (trimmed.empty())
    return false;
  const std::string lower = ascii_lower(trimmed);
  for (auto secret : secret_headers)
    if (lower == secret)
      return true;
  return false;
}

bool request_item_eq(const RequestItem &a, const RequestItem &b) { return a == b; }

RequestItem fill_from_local_item(RequestItem pulled, const RequestItem &local) {
  if (!pulled.response_id && local.response_id)
    pulled.response_id = local.response_id;
  for (auto &row : pulled.request.headers) {
    // Only empty secret values are refilled, so a value that did arrive is kept. An empty
    // "Authorization" row takes the first non-empty local "authorization" value.
    if (!row.value.empty() || !is_secret_header_name(row.key))
      continue;
    for (const auto &mine : local.request.headers)
      if (!mine.value.empty() && same_name_ignoring_case(mine.key, row.key)) {
        row.value = mine.value;
        break;
      }
  }
  AuthState &theirs = pulled.request.auth;
  // A copy, because auth_text needs a mutable object and `local` is const.
  AuthState mine = local.request.auth;
  for (std::size_t i = 0; std::string *text = auth_text(theirs, i); ++i)
    if (text->empty())
      *text = *auth_text(mine, i);
  // The token is replaced as a whole, so its other fields stay matched to the access token.
  if (trim_unicode(theirs.oauth2.token.access_token).empty())
    theirs.oauth2.token = mine.oauth2.token;
  return pulled;
}

// The checks run from certain to uncertain: equal, changed only here, changed only there. Time
// stamps decide only when both sides changed or there is no base. Stamps 100 here and 200 there
// pick the pulled item; 200 on both keeps the local one.
RequestItem merge_item(RequestItem local, RequestItem pulled, const RequestItem *base) {
  if (request_item_eq(local, pulled))
    return local;
  if (base && request_item_eq(pulled, *base))
    return local;
  if (base && request_item_eq(local, *base))
    return fill_from_local_item(std::move(pulled), local);
  if (local.saved_at_ms < pulled.saved_at_ms)
    return fill_from_local_item(std::move(pulled), local);
  return local;
}

std::vector<RequestItem> merge_item_lists(std::vector<RequestItem> local,
                                          std::vector<RequestItem> pulled,
                                          const std::vector<RequestItem> &base) {
  std::unordered_map<std::string, const RequestItem *> base_by_id;
  for (const auto &item : base)
    base_by_id[item.id] = &item;
  auto base_of = [&](const std::string &id) -> const RequestItem * {
    auto it = base_by_id.find(id);
    return it == base_by_id.end() ? nullptr : it->second;
  };
  std::unordered_map<std::string, RequestItem> pulled_by_id;
  // Keeps the pulled order, which the unordered map loses.
  std::vector<std::string> pulled_ids;
  pulled_ids.reserve(pulled.size());
  for (auto &item : pulled) {
    pulled_ids.push_back(item.id);
    std::string id = item.id;
    pulled_by_id.insert_or_assign(std::move(id), std::move(item));
  }
  std::vector<RequestItem> out;
  out.reserve(local.size() + pulled_by_id.size());
  for (auto &mine : local) {
    const RequestItem *b = base_of(mine.id);
    if (auto it = pulled_by_id.find(mine.id); it != pulled_by_id.end()) {
      RequestItem theirs = std::move(it->second);
      // What is left in the map after this loop exists only on the pulled side.
      pulled_by_id.erase(it);
      out.push_back(merge_item(std::move(mine), std::move(theirs), b));
    } else if (!(b && request_item_eq(mine, *b))) {
      out.push_back(std::move(mine));
    }
  }
  for (const auto &id : pulled_ids) {
    auto it = pulled_by_id.find(id);
    // The id was already merged above, or it is repeated in the pulled list.
    if (it == pulled_by_id.end())
      continue;
    RequestItem theirs = std::move(it->second);
    pulled_by_id.erase(it);
    const RequestItem *b = base_of(id);
    // An item equal to the base was deleted on this machine and stays deleted; one that is new or
    // was edited on the other side is added.
    if (!(b && request_item_eq(theirs, *b)))
      out.push_back(std::move(theirs));
  }
  return out;
}

} // namespace selvor
