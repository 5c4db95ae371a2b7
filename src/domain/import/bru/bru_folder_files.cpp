/*
 * Turns the settings and environment files of a .bru collection into JSON objects.
 * read_bru_folder_file decides whether a file may be read, adds a warning to the caller's list if
 * reading fails, and passes good text to bru_folder_root_json. bru_environment_to_json takes text
 * the caller has already read. Both converters go through parse_bru_blocks and its lookups, so a
 * missing block leads to an empty or absent member and not to a failure.
 */
#include "domain/import/bru/bru_folder_files.h"

#include "base/read_file.h"
#include "domain/import/bru/bru_blocks.h"
#include "domain/import/bru/bru_request.h"
#include "domain/opencollection/environments.h"
#include "domain/text/blank.h"

#include <system_error>

namespace selvor::importing {

// Headers, script, vars, tests and docs are written even when empty. "auth" needs a mode that is
// not blank, and "meta" needs its block.
JsonValue bru_folder_root_json(std::string_view text) {
  const BruBlocks blocks = parse_bru_blocks(text);
  JsonValue request = JsonValue::object();
  json_put(request, "headers", bru_block_entries_json(blocks, "headers"));
  json_put(request, "script", bru_script_json(blocks));
  json_put(request, "vars", bru_vars_json(blocks));
  json_put(request, "tests", JsonValue::string(bru_block_text(blocks, "tests")));
  if (const BruBlock *auth = find_bru_dictionary(blocks, "auth"))
    if (const BruEntry *mode = find_bru_entry(auth, "mode"))
      if (const std::string_view m = trim_unicode(mode->value); !m.empty())
        json_put(request, "auth", bru_auth_to_json(blocks, m));

  JsonValue root = JsonValue::object();
  json_put(root, "request", std::move(request));
  json_put(root, "docs", JsonValue::string(bru_block_text(blocks, "docs")));
  if (const BruBlock *meta = find_bru_dictionary(blocks, "meta")) {
    JsonValue m = JsonValue::object();
    if (const BruEntry *name = find_bru_entry(meta, "name"))
      json_put(m, "name", JsonValue::string(name->value));
    if (const BruEntry *seq = find_bru_entry(meta, "seq"))
      if (const auto number = bru_unsigned(seq->value))
        json_put(m, "seq", JsonValue::number(std::to_string(*number)));
    json_put(root, "meta", std::move(m));
  }
  return root;
}

std::optional<JsonValue> read_bru_folder_file(const std::filesystem::path &path,
                                              std::vector<BruFileWarning> &warnings) {
  std::error_code error;
  // A link is not followed: a file outside the chosen folder is never read through one.
  const auto status = std::filesystem::symlink_status(path, error);
  // A missing file, a folder and a link all end here without a warning, since a settings file is
  // optional.
  if (error || status.type() != std::filesystem::file_type::regular)
    return std::nullopt;
  auto text = read_whole_file(path);
  // Stays empty when the text was read and is valid UTF-8, so it also serves as the sign of
  // failure below.
  std::string why;
  if (!text)
    why = text.error().text();
  else if (!opencollection::is_valid_utf8(*text))
    why = opencollection::invalid_utf8_message;
  if (!why.empty()) {
    warnings.push_back({path.string(), "Can't read file (" + why +
                                           ") — its headers, auth and scripts were skipped"});
    return std::nullopt;
  }
  return bru_folder_root_json(*text);
}

// Rows from "vars" come first with secret false, then those from the "vars:secret" lists in file
// order.
JsonValue bru_environment_to_json(std::string_view name, std::string_view text) {
  const BruBlocks blocks = parse_bru_blocks(text);
  JsonValue variables = JsonValue::array();
  if (const BruBlock *vars = find_bru_dictionary(blocks, "vars"))
    for (const BruEntry &entry : vars->entries) {
      JsonValue row = bru_entry_json(entry);
      json_put(row, "secret", JsonValue::boolean(false));
      variables.items().push_back(std::move(row));
    }
  // Only the number of external secrets is carried over. Blocks with 2 and 1 entries give an array
  // of 3 empty objects, and disabled entries count too.
  std::size_t external = 0;
  for (const BruBlock &block : blocks) {
    if (block.kind == BruBlockKind::Dictionary && block.name.starts_with("vars:externalsecrets:"))
      external += block.entries.size();
    if (block.kind != BruBlockKind::List || block.name != "vars:secret")
      continue;
    // `item` is a view of its own, so cutting the tilde leaves the block unchanged. "~TOKEN" gives
    // a disabled row named "TOKEN".
    for (std::string_view item : block.items) {
      const bool enabled = !item.starts_with('~');
      if (!enabled)
        item.remove_prefix(1);
      // A lone "~" names nothing. Items without a tilde need no such test because
      // collect_list_items drops empty pieces.
      if (!enabled && item.empty())
        continue;
      JsonValue row = JsonValue::object();
      json_put(row, "name", JsonValue::string(std::string(item)));
      // The list holds names only, so there is no value to fill in.
      json_put(row, "value", JsonValue::string(""));
      json_put(row, "enabled", JsonValue::boolean(enabled));
      json_put(row, "secret", JsonValue::boolean(true));
      variables.items().push_back(std::move(row));
    }
  }
  JsonValue environment = JsonValue::object();
  json_put(environment, "name", JsonValue::string(std::string(name)));
  json_put(environment, "variables", std::move(variables));
  if (external > 0) {
    JsonValue secrets = JsonValue::object();
    json_put(secrets, "variables",
             JsonValue::array(std::vector<JsonValue>(external, JsonValue::object())));
    json_put(environment, "externalSecrets", std::move(secrets));
  }
  return environment;
}

} // namespace selvor::importing
