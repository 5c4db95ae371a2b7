/*
 * Turns one saved request into a planned file write, with a hash of its inputs deciding first
 * whether any rendering is needed. Past that test a linked file is merged over its current text,
 * while a data-folder file is rendered afresh, parsed again and given its metadata. Paths that
 * come out current go to `plan.unchanged`, which keeps the later pruning from taking them for
 * stale.
 */
#include "domain/persistence/request_file_writer.h"

#include "domain/json/fields.h"
#include "domain/opencollection/environments.h"
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/request_read.h"
#include "domain/opencollection/request_write.h"
#include "domain/persistence/data_layout.h"
#include "domain/records/auth_json.h"
#include "domain/records/request_json.h"
#include "domain/yaml/yaml_parse.h"
#include "domain/yaml/yaml_writer.h"

#include <chrono>

namespace selvor::persistence {

namespace fs = std::filesystem;
using yaml::YamlNode;

namespace {

// A missing path, a directory or text that does not read gives nothing, and the request is then
// rendered without a base.
std::optional<std::string> existing_text(const fs::path &path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    return std::nullopt;
  auto text = opencollection::read_utf8_file(path);
  return text ? std::optional(std::move(*text)) : std::nullopt;
}

YamlNode meta_node(const RequestFileMeta &meta, const std::optional<std::string> &fingerprint) {
  YamlNode node = YamlNode::mapping_value();
  node.set("kind", YamlNode::string_value(meta.kind));
  node.set("schema_version", YamlNode::int_value(1));
  node.set("id", YamlNode::string_value(meta.id));
  if (meta.order)
    node.set("order", YamlNode::int_value(*meta.order));
  // A `history` entry with time 1700 gets `sent_at_ms: 1700`, a `favorite` gets `saved_at_ms:
  // 1700`.
  node.set(meta.kind == "history" ? "sent_at_ms" : "saved_at_ms",
           YamlNode::uint_value(meta.time_ms));
  if (meta.request_id)
    node.set("request_id", YamlNode::string_value(*meta.request_id));
  if (fingerprint)
    node.set("request_fingerprint", YamlNode::string_value(*fingerprint));
  if (meta.response_id)
    node.set("response_id", YamlNode::string_value(*meta.response_id));
  return node;
}

// Everything the file is made from, hashed; the text on disk is not read for it.
std::uint64_t render_key(const std::string &name, const AuthState &base_auth,
                         const RequestFileMeta &meta, bool linked, const RequestState &request,
                         ScriptSyntax unstated_syntax) {
  std::string text = request_fingerprint_text(request);
  JsonWriter w(JsonLayout::compact);
  w.begin_array();
  write_value(w, base_auth);
  write_value(w, name);
  write_value(w, meta.kind);
  write_value(w, meta.id);
  write_value(w, meta.order);
  write_value(w, meta.time_ms);
  write_value(w, meta.request_id);
  write_value(w, meta.response_id);
  write_value(w, linked);
  write_value(w, static_cast<std::uint64_t>(unstated_syntax));
  // The mark of an inherited auth is no part of the request's JSON, yet decides its block.
  write_value(w, request.auth.inherited_from.has_value());
  w.end_array();
  text += w.take();
  // `std::hash` promises equal results only within one run of the program, so a key must not be
  // compared with one from an earlier run.
  return std::hash<std::string>{}(text);
}

} // namespace

void write_request_file(TreeWritePlan &plan, const fs::path &path, const std::string &name,
                        const AuthState &base_auth, const RequestFileMeta &meta, bool linked,
                        const RequestState &request, ScriptSyntax unstated_syntax,
                        const fs::path *moved_from,
                        std::optional<std::size_t> collection_sequence_offset) {
  const std::uint64_t key = render_key(name, base_auth, meta, linked, request, unstated_syntax);
  if (plan.keys_only) {
    plan.render_keys.insert_or_assign(path, key);
    return;
  }
  // An equal key skips reading as well as rendering; the path is still marked as belonging to this
  // pass.
  if (plan.rendered_before)
    if (auto at = plan.rendered_before->find(path.native());
        at != plan.rendered_before->end() && at->second == key) {
      plan.unchanged.insert(path);
      plan.render_keys.insert_or_assign(path, key);
      return;
    }
  opencollection::RequestFileInput input;
  input.name = name;
  const std::string stem = path.stem().string();
  input.fallback_name = opencollection::is_valid_utf8(stem) ? stem : name;
  input.position = meta.order;
  input.keeps_position = linked && meta.keeps_order;
  input.request = request;
  input.base_auth = base_auth;
  input.unstated_syntax = unstated_syntax;
  // A file that moves is its old text at the new place: only what the move changes is merged.
  input.collection_sequence_offset = collection_sequence_offset;
  if (linked)
    input.existing = existing_text(moved_from ? *moved_from : path);
  auto rendered = opencollection::render_request_file(input);
  if (!rendered) {
    // No key is recorded on failure, so a later save that compares keys renders this request
    // again.
    plan.not_written.emplace_back(path, rendered.error().message);
    return;
  }
  // A time of 0 means no stamp. The stamp is recorded before the outcomes below, so it also holds
  // for a file whose text stays the same.
  if (linked && meta.time_ms != 0)
    plan.save_times.insert_or_assign(path, meta.time_ms);
  // An empty result means the old text already fits, but at a new path it must still be written:
  // `a.yml` moved to `b/a.yml` carries its text over unchanged.
  if (!*rendered && moved_from && input.existing) {
    plan.write(path, std::move(*input.existing));
    plan.render_keys.insert_or_assign(path, key);
    return;
  }
  // The file already says the same: it is this pass's all the same.
  if (!*rendered) {
    plan.unchanged.insert(path);
    plan.render_keys.insert_or_assign(path, key);
    return;
  }
  std::string text = std::move(**rendered);
  if (linked) {
    // A file the user keeps without a final line break is left so.
    const bool unended =
        input.existing && !input.existing->empty() && !input.existing->ends_with('\n');
    // Old text `name: x` without a break stays unended; a new or empty file gets one.
    if (!unended && (text.empty() || text.back() != '\n'))
      text += '\n';
    plan.write(path, std::move(text));
    plan.render_keys.insert_or_assign(path, key);
    return;
  }
  auto doc = yaml::parse_yaml_document(text);
  if (!doc)
    return;
  std::optional<std::string> fingerprint;
  // The fingerprint is taken from the rendered text as read back, not from `request`, so it
  // matches what a reader of the file gets.
  if (meta.kind == "history") {
    if (auto file = opencollection::request_file_from_yaml(*doc))
      if (auto state = opencollection::request_state_from_file(*file, base_auth))
        fingerprint = request_state_fingerprint(*state);
  }
  YamlNode *mapping = &*doc;
  while (mapping->is_tagged())
    mapping->tag.clear();
  if (!mapping->is_mapping())
    return;
  YamlNode extensions = YamlNode::mapping_value();
  // `is_system_file` looks for this mapping; without it a sweep would keep the file as the user's.
  extensions.set("selvor", meta_node(meta, fingerprint));
  mapping->set("extensions", std::move(extensions));
  auto out = yaml::yaml_document_text(*mapping);
  if (!out)
    return;
  if (out->empty() || out->back() != '\n')
    *out += '\n';
  plan.write(path, std::move(*out));
  plan.render_keys.insert_or_assign(path, key);
}

fs::path request_file_path(const fs::path &parent, const fs::path &root, const RequestItem &item,
                           bool linked) {
  // `oc-users/get.yml` gives `users/get.yml` under `root`, and `parent` plays no part.
  if (linked && item.id.size() >= 3 && item.id.starts_with("oc-"))
    return join_relative_path(root, std::string_view(item.id).substr(3));
  if (auto name = entity_file_name(item.name, item.id, "yml"))
    return parent / *name;
  return parent / (path_safe_name(item.id) + ".yml");
}

fs::file_time_type file_time_of_stamp(std::uint64_t ms) {
  using namespace std::chrono;
  // The epoch of `file_clock` differs between platforms, so the stamp passes through system time.
  return file_clock::from_sys(sys_time<milliseconds>(milliseconds(ms)));
}

std::uint64_t stamp_of_file_time(fs::file_time_type time) {
  using namespace std::chrono;
  // Rounds down to whole milliseconds, 1500.7 to 1500. A time before the epoch is negative and
  // must become 0 before the cast, which would wrap it to a huge number.
  const auto ms = floor<milliseconds>(file_clock::to_sys(time)).time_since_epoch().count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

} // namespace selvor::persistence
