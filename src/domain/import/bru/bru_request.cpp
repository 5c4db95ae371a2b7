/*
 * Turns the text of one .bru request into an item of the JSON export. bru_request_to_json parses
 * the text once; the helpers then search the same block list for their own part of the request.
 * The meta block gives the type, name, order and tags, while the first method block gives the
 * verb, URL and the auth and body modes. Those modes must be settled before the auth and body are
 * built, because they select which blocks are read. Parts that are absent come out as defaults or
 * empty values, or are left out, rather than as errors.
 */
#include "domain/import/bru/bru_request.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"

#include <array>

namespace selvor::importing {

namespace {

// A block called "http" differs from the others: its verb comes from its `method` entry instead of
// from the block's name.
constexpr std::array<std::string_view, 10> method_blocks = {
    "get", "post", "put", "delete", "patch", "options", "head", "connect", "trace", "http"};

// The first match in file order wins, whatever its place in method_blocks. Text blocks with a
// matching name are passed over.
const BruBlock *find_method_block(const BruBlocks &blocks) {
  for (const BruBlock &block : blocks) {
    if (block.kind != BruBlockKind::Dictionary)
      continue;
    for (const std::string_view name : method_blocks)
      if (block.name == name)
        return &block;
  }
  return nullptr;
}

// A missing entry and a blank one both give an empty string, so callers can apply their default
// after a single empty() test.
std::string trimmed_entry(const BruBlock *block, std::string_view key) {
  const BruEntry *entry = find_bru_entry(block, key);
  return entry ? std::string(trim_unicode(entry->value)) : std::string();
}

// Query and path parameters share one list in file order and are told apart by `type`. Both
// spellings of the query block are read, and their rows add up if a file has both.
JsonValue request_params(const BruBlocks &blocks) {
  JsonValue params = JsonValue::array();
  for (const BruBlock &block : blocks) {
    if (block.kind != BruBlockKind::Dictionary)
      continue;
    std::string_view type;
    if (block.name == "query" || block.name == "params:query")
      type = "query";
    else if (block.name == "params:path")
      type = "path";
    else
      continue;
    for (const BruEntry &entry : block.entries) {
      JsonValue row = bru_entry_json(entry);
      json_put(row, "type", JsonValue::string(std::string(type)));
      params.items().push_back(std::move(row));
    }
  }
  return params;
}

JsonValue multipart_rows(const BruBlocks &blocks) {
  JsonValue rows = JsonValue::array();
  const BruBlock *block = find_bru_block(blocks, "body:multipart-form");
  if (!block || block->kind != BruBlockKind::Dictionary)
    return rows;
  for (const BruEntry &entry : block->entries) {
    // The content type is split off first, so that the file reference test below sees the bare
    // value.
    ValueAndContentType split = split_content_type(entry.value);
    JsonValue row = JsonValue::object();
    json_put(row, "name", JsonValue::string(entry.key));
    json_put(row, "enabled", JsonValue::boolean(entry.enabled));
    json_put(row, "contentType", JsonValue::string(std::move(split.content_type)));
    // The value is copied rather than moved because it is read again below to look for a file
    // reference.
    json_put(row, "value", JsonValue::string(split.value));
    // A row starts out as text; type and value are put again below when the value is a file
    // reference.
    json_put(row, "type", JsonValue::string("text"));
    if (entry.description)
      json_put(row, "description", JsonValue::string(*entry.description));
    if (const auto files = bru_file_reference(split.value)) {
      json_put(row, "type", JsonValue::string("file"));
      JsonValue paths = JsonValue::array();
      std::size_t start = 0;
      // Splits the reference at each bar and drops empty pieces: "a.txt||b.txt" gives a.txt and
      // b.txt. The start may equal the size after a trailing bar, where the piece is empty and the
      // loop ends.
      while (start <= files->size()) {
        const std::size_t bar = files->find('|', start);
        const std::string_view piece = files->substr(start, bar - start);
        if (!piece.empty())
          paths.items().push_back(JsonValue::string(std::string(piece)));
        if (bar == std::string_view::npos)
          break;
        start = bar + 1;
      }
      json_put(row, "value", std::move(paths));
    }
    rows.items().push_back(std::move(row));
  }
  return rows;
}

JsonValue file_rows(const BruBlocks &blocks) {
  JsonValue rows = JsonValue::array();
  const BruBlock *block = find_bru_block(blocks, "body:file");
  if (!block || block->kind != BruBlockKind::Dictionary)
    return rows;
  for (const BruEntry &entry : block->entries) {
    ValueAndContentType split = split_content_type(entry.value);
    const auto path = bru_file_reference(split.value);
    JsonValue row = JsonValue::object();
    // A value that is not a file reference is taken as the path as it stands.
    json_put(row, "filePath", JsonValue::string(path ? std::string(*path) : split.value));
    json_put(row, "contentType", JsonValue::string(std::move(split.content_type)));
    // A disabled row is kept and marked as not selected, so no file entry is lost.
    json_put(row, "selected", JsonValue::boolean(entry.enabled));
    rows.items().push_back(std::move(row));
  }
  return rows;
}

// Only the block that belongs to the mode is read, so other body blocks in the file are ignored. A
// mode with no branch here, "none" among them, gives an object with nothing but `mode`.
JsonValue request_body(const BruBlocks &blocks, const std::string &mode) {
  JsonValue body = JsonValue::object();
  json_put(body, "mode", JsonValue::string(mode));
  if (mode == "json") {
    const BruBlock *block = find_bru_block(blocks, "body:json");
    // The bare `body` block is the fallback for JSON, which matches bru_request_to_json choosing
    // "json" when it finds such a block and no other mode.
    if (!block)
      block = find_bru_block(blocks, "body");
    json_put(body, "json",
             JsonValue::string(block && block->kind == BruBlockKind::Text ? block->text
                                                                          : std::string()));
  } else if (mode == "text" || mode == "xml" || mode == "sparql") {
    // These modes share one name between block and member: "xml" reads body:xml and writes `xml`.
    json_put(body, mode, JsonValue::string(bru_block_text(blocks, "body:" + mode)));
  } else if (mode == "graphql") {
    JsonValue graphql = JsonValue::object();
    json_put(graphql, "query", JsonValue::string(bru_block_text(blocks, "body:graphql")));
    json_put(graphql, "variables", JsonValue::string(bru_block_text(blocks, "body:graphql:vars")));
    json_put(body, "graphql", std::move(graphql));
  } else if (mode == "formUrlEncoded") {
    json_put(body, "formUrlEncoded", bru_block_entries_json(blocks, "body:form-urlencoded"));
  } else if (mode == "multipartForm") {
    json_put(body, "multipartForm", multipart_rows(blocks));
  } else if (mode == "file") {
    json_put(body, "file", file_rows(blocks));
  }
  return body;
}

// A key absent from the block stays absent from the result, so a reader can tell "not set" from a
// set value. A flag is true only for the exact text "true" after trimming; a number that cannot be
// read is left out.
JsonValue request_settings(const BruBlock &block) {
  JsonValue settings = JsonValue::object();
  for (const std::string_view key : {"encodeUrl", "followRedirects"})
    if (const BruEntry *entry = find_bru_entry(&block, key))
      json_put(settings, key, JsonValue::boolean(trim_unicode(entry->value) == "true"));
  for (const std::string_view key : {"maxRedirects", "timeout"})
    if (const BruEntry *entry = find_bru_entry(&block, key))
      if (const auto number = bru_unsigned(entry->value))
        json_put(settings, key, JsonValue::number(std::to_string(*number)));
  return settings;
}

} // namespace

JsonValue bru_request_to_json(std::string_view fallback_name, std::string_view text) {
  const BruBlocks blocks = parse_bru_blocks(text);
  const BruBlock *meta = find_bru_dictionary(blocks, "meta");

  std::string type = trimmed_entry(meta, "type");
  if (type.empty())
    type = "http";
  std::string name = trimmed_entry(meta, "name");
  if (name.empty())
    name = std::string(fallback_name);
  // A missing `seq` and one that is not a readable number both count as 1.
  std::uint64_t seq = 1;
  if (const BruEntry *entry = find_bru_entry(meta, "seq"))
    seq = bru_unsigned(entry->value).value_or(1);

  const BruBlock *method_block = find_method_block(blocks);
  std::string method;
  std::string url;
  std::string auth_mode = "none";
  std::string body_mode = "none";
  // Without a method block the verb and URL stay empty and both modes stay "none", yet the item is
  // still produced.
  if (method_block) {
    method = method_block->name == "http" ? ascii_upper(trimmed_entry(method_block, "method"))
                                          : ascii_upper(method_block->name);
    // The URL is taken as the parser gives it, without the trimming that the other entries get.
    if (const BruEntry *entry = find_bru_entry(method_block, "url"))
      url = entry->value;
    if (std::string mode = trimmed_entry(method_block, "auth"); !mode.empty())
      auth_mode = std::move(mode);
    if (std::string mode = trimmed_entry(method_block, "body"); !mode.empty())
      body_mode = std::move(mode);
    // This runs after the `body` entry is read, so an explicit mode other than "none" wins over
    // the presence of a bare `body` block.
    if (body_mode == "none" && find_bru_block(blocks, "body"))
      body_mode = "json";
  }

  JsonValue request = JsonValue::object();
  json_put(request, "method", JsonValue::string(method));
  json_put(request, "url", JsonValue::string(url));
  json_put(request, "params", request_params(blocks));
  json_put(request, "headers", bru_block_entries_json(blocks, "headers"));
  // The mode is either the default or comes from trimmed_entry, which meets the trimmed-mode
  // precondition of bru_auth_to_json.
  json_put(request, "auth", bru_auth_to_json(blocks, auth_mode));
  json_put(request, "body", request_body(blocks, body_mode));
  json_put(request, "script", bru_script_json(blocks));
  json_put(request, "vars", bru_vars_json(blocks));
  json_put(request, "assertions", bru_block_entries_json(blocks, "assert"));
  json_put(request, "tests", JsonValue::string(bru_block_text(blocks, "tests")));
  json_put(request, "docs", JsonValue::string(bru_block_text(blocks, "docs")));
  if (const BruBlock *settings = find_bru_block(blocks, "settings");
      settings && settings->kind == BruBlockKind::Dictionary)
    json_put(request, "settings", request_settings(*settings));

  JsonValue item = JsonValue::object();
  json_put(item, "type", JsonValue::string(type));
  json_put(item, "name", JsonValue::string(name));
  json_put(item, "seq", JsonValue::number(std::to_string(seq)));
  json_put(item, "request", std::move(request));
  // Only the number of examples is carried over, as empty objects: two `example` blocks give two
  // placeholders. The member is left out when there are none.
  std::size_t examples = 0;
  for (const BruBlock &block : blocks)
    if (block.name == "example")
      ++examples;
  if (examples > 0)
    json_put(item, "examples",
             JsonValue::array(std::vector<JsonValue>(examples, JsonValue::object())));
  // Tags are read only from an entry that holds a list; a `tags` entry with a plain value adds no
  // member.
  if (const BruEntry *tags = find_bru_entry(meta, "tags"); tags && tags->list) {
    JsonValue list = JsonValue::array();
    for (const std::string &tag : *tags->list)
      list.items().push_back(JsonValue::string(tag));
    json_put(item, "tags", std::move(list));
  }
  return item;
}

} // namespace selvor::importing
