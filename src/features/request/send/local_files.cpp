/*
 * Works out which files of this computer a request may read for one destination, and keeps the
 * user's choices as JSON. A check lists the request's paths, reduces the URL to scheme, host and
 * port, and removes files that were picked or were confirmed for that destination; anything left
 * over becomes a refusal. The gate runs this check for the request itself and for a redirect,
 * against the trust it was constructed with. It hands back a text for the caller and keeps the
 * first refusal under a mutex, to be read once the send has ended.
 */
#include "features/request/send/local_files.h"

#include "base/read_file.h"
#include "core/transport/exchange.h"
#include "domain/body/request_body.h"
#include "domain/json/json.h"
#include "domain/persistence/data_layout.h"
#include "domain/text/ascii.h"
#include "domain/url/url.h"
#include "platform/atomic_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace selvor::send {

namespace {

// A linear search instead of a set, because the order in which files are read must survive. Empty
// paths are dropped.
void add_once(std::vector<std::string> &out, std::string path) {
  if (!path.empty() && std::find(out.begin(), out.end(), path) == out.end())
    out.push_back(std::move(path));
}

void write_list(JsonWriter &w, const std::set<std::string> &items) {
  w.begin_array();
  for (const auto &item : items)
    w.string(item);
  w.end_array();
}

// A null pointer or a value that is no array gives an empty set, and items that are not non-empty
// strings are skipped, so one bad entry does not cost the others.
std::set<std::string> read_list(const JsonValue *value) {
  std::set<std::string> out;
  if (value && value->is_array())
    for (const auto &item : value->items())
      if (item.is_string() && !item.text().empty())
        out.insert(item.text());
  return out;
}

std::string listed(const std::vector<std::string> &files) {
  std::string out;
  for (const auto &f : files)
    out += (out.empty() ? "" : ", ") + f;
  return out;
}

} // namespace

std::vector<std::string> request_local_files(const RequestState &request) {
  std::vector<std::string> out;
  for (auto &path : request_body_local_paths(request))
    add_once(out, std::move(path));
  if (auto key = transport::oauth1_private_key_file(request.auth))
    add_once(out, std::move(*key));
  return out;
}

std::string local_files_destination(std::string_view url) {
  std::string text(trim_ascii(url));
  auto parsed = url::parse_url(text.find("://") == std::string::npos ? "http://" + text : text);
  if (!parsed || !parsed->host)
    return text;
  return parsed->scheme + "://" + parsed->host_and_port();
}

std::vector<std::string> unconfirmed_local_files(const LocalFileTrust &trust,
                                                 std::string_view destination,
                                                 const std::vector<std::string> &files) {
  const auto confirmed = trust.confirmed.find(std::string(destination));
  std::vector<std::string> out;
  for (const auto &file : files) {
    // A picked file passes for every destination; a confirmed one passes only when the destination
    // text is equal, so another scheme or port needs its own confirmation.
    if (trust.picked.contains(file))
      continue;
    if (confirmed != trust.confirmed.end() && confirmed->second.contains(file))
      continue;
    add_once(out, file);
  }
  return out;
}

std::filesystem::path local_file_trust_path(const std::filesystem::path &data_folder) {
  return data_folder / "local" / "local-files.json";
}

// The sets and the map iterate in sorted order, so equal trust gives equal text.
std::string local_file_trust_text(const LocalFileTrust &trust) {
  JsonWriter w;
  w.begin_object();
  w.key("picked");
  write_list(w, trust.picked);
  w.key("confirmed");
  w.begin_object();
  for (const auto &[destination, files] : trust.confirmed) {
    w.key(destination);
    write_list(w, files);
  }
  w.end_object();
  w.end_object();
  return w.take() + "\n";
}

std::expected<LocalFileTrust, Error> parse_local_file_trust(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed)
    return std::unexpected(parsed.error().text());
  if (!parsed->is_object())
    return std::unexpected(Error("the local files record is not a JSON object"));
  LocalFileTrust trust;
  trust.picked = read_list(parsed->find("picked"));
  if (const JsonValue *confirmed = parsed->find("confirmed"); confirmed && confirmed->is_object())
    for (const auto &member : confirmed->members())
      if (auto files = read_list(&member.value); !files.empty())
        trust.confirmed[member.name] = std::move(files);
  return trust;
}

LocalFileTrust load_local_file_trust(const std::filesystem::path &file) {
  const auto text = whole_file_if_readable(file);
  if (!text)
    return {};
  auto trust = parse_local_file_trust(*text);
  return trust ? std::move(*trust) : LocalFileTrust{};
}

std::expected<void, Error> save_local_file_trust(const std::filesystem::path &file,
                                                 const LocalFileTrust &trust) {
  if (auto written = platform::write_file_atomically(file, local_file_trust_text(trust)); !written)
    return std::unexpected(fmt::format("Couldn't keep the answer about local files in {}: {}",
                                       file.string(), written.error().message));
  return {};
}

// `wire` must already be expanded, since its paths and URL are compared as plain text with the
// trust.
std::optional<std::string> LocalFileGate::refuse(const RequestState &wire) {
  if (read_all_)
    return std::nullopt;
  const auto files = request_local_files(wire);
  if (files.empty())
    return std::nullopt;
  LocalFilesRefusal refusal{local_files_destination(wire.url), {}, {}};
  refusal.files = unconfirmed_local_files(trust_, refusal.destination, files);
  return keep_refusal(std::move(refusal));
}

std::optional<std::string> LocalFileGate::refuse_redirect(const RequestState &wire,
                                                          std::string_view from_url,
                                                          std::string_view next_url) {
  if (read_all_)
    return std::nullopt;
  // Only the body's files count here, as the body is what the redirect would carry on; the private
  // key file that `refuse` also checks is not looked at.
  const auto files = request_body_local_paths(wire);
  if (files.empty())
    return std::nullopt;
  // The redirect's target is the destination to be confirmed, and the earlier URL is kept only for
  // the message. A redirect within the same host therefore passes with the confirmation the first
  // request needed.
  LocalFilesRefusal refusal{
      local_files_destination(next_url), {}, local_files_destination(from_url)};
  refusal.files = unconfirmed_local_files(trust_, refusal.destination, files);
  return keep_refusal(std::move(refusal));
}

// No files left means allowed. When several refusals come in, the first one stays for the window,
// yet each caller gets the text of its own.
std::optional<std::string> LocalFileGate::keep_refusal(LocalFilesRefusal refusal) {
  if (refusal.files.empty())
    return std::nullopt;
  // Built before the lock and before the move below, which empties `refusal`.
  std::string text = local_files_refused_text(refusal);
  std::lock_guard lock(mutex_);
  if (!refused_)
    refused_ = std::move(refusal);
  return text;
}

std::optional<LocalFilesRefusal> LocalFileGate::refusal() const {
  std::lock_guard lock(mutex_);
  return refused_;
}

std::function<std::optional<std::string>(const std::string &, const std::string &)>
redirect_file_check(std::shared_ptr<LocalFileGate> gate, const RequestState &wire) {
  // The gate is co-owned by the function, but `wire` is held by reference and must stay alive and
  // in place while the function can be called.
  return [gate = std::move(gate), &wire](const std::string &from, const std::string &to) {
    return gate->refuse_redirect(wire, from, to);
  };
}

std::string local_files_refused_text(const LocalFilesRefusal &refusal) {
  const std::string why =
      fmt::format("{} {} not confirmed for {}", listed(refusal.files),
                  refusal.files.size() == 1 ? "was" : "were", refusal.destination);
  if (!refusal.redirected_from.empty())
    return fmt::format("Redirect to {} not followed: {}", refusal.destination, why);
  return "Not sent: " + why;
}

std::optional<std::filesystem::path> request_files_folder(const std::filesystem::path &folder,
                                                          std::string_view request_id) {
  if (folder.empty() || !request_id.starts_with("oc-"))
    return std::nullopt;
  // A folder that keeps its requests in a hidden tree has them there.
  std::error_code ec;
  // With the error code overload a folder that can't be examined counts as absent instead of
  // throwing.
  const auto root =
      std::filesystem::is_directory(folder / ".selvor", ec) ? folder / ".selvor" : folder;
  // "oc-users/admin/get.yml" becomes "users/admin/get.yml", cut at its last slash to "users/admin"
  // under the root. "oc-get.yml" has no slash and gives the root itself.
  const auto relative = request_id.substr(3);
  const auto slash = relative.rfind('/');
  return slash == std::string_view::npos
             ? root
             : persistence::join_relative_path(root, relative.substr(0, slash));
}

} // namespace selvor::send
