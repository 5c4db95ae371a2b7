#pragma once

#include "domain/json/value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of one .bru file as an ordered list of named blocks, and the JSON builders that the
// request, auth, folder and environment readers share. Reading never fails: a line that cannot
// be used is skipped.
namespace selvor::importing {

enum class BruBlockKind : std::uint8_t { Dictionary, Text, List };

struct BruEntry {
  std::string key;
  std::string value;
  std::optional<std::vector<std::string>> list;
  std::optional<std::string> description;
  bool enabled = true;

  bool operator==(const BruEntry &) const = default;
};

struct BruBlock {
  BruBlockKind kind = BruBlockKind::Dictionary;
  std::vector<BruEntry> entries;
  std::string text;
  std::vector<std::string> items;
  std::string name;

  bool operator==(const BruBlock &) const = default;
};

using BruBlocks = std::vector<BruBlock>;

BruBlocks parse_bru_blocks(std::string_view text);

struct TripleQuoted {
  std::vector<std::string> lines;
  std::string rest;
  std::size_t consumed = 0;
};
// A value that began with ''': `first` is the text after the quotes on its line, `following`
// the block's lines after that line.
TripleQuoted read_triple_quoted(std::string_view first,
                                const std::vector<std::string_view> &following);

std::vector<std::string> collect_list_items(const std::vector<std::string_view> &lines);

struct ValueAndContentType {
  std::string value;
  std::string content_type;
};
ValueAndContentType split_content_type(std::string_view value);

// The first block of that name, or none.
const BruBlock *find_bru_block(const BruBlocks &blocks, std::string_view name);
// The first dictionary block of that name, or none.
const BruBlock *find_bru_dictionary(const BruBlocks &blocks, std::string_view name);
// The first entry with exactly that key, enabled or not.
const BruEntry *find_bru_entry(const BruBlock *block, std::string_view key);

// Sets a member of an object, replacing an existing one in place.
void json_put(JsonValue &object, std::string_view key, JsonValue value);

JsonValue bru_entry_json(const BruEntry &entry);
JsonValue bru_block_entries_json(const BruBlocks &blocks, std::string_view name);
std::string bru_block_text(const BruBlocks &blocks, std::string_view name);
JsonValue bru_script_json(const BruBlocks &blocks);
JsonValue bru_vars_json(const BruBlocks &blocks);

// "+12" and "12" read; "-1", "1.5", "+" and anything past 64 bits do not.
std::optional<std::uint64_t> bru_unsigned(std::string_view text);
// "@file(x|y)" gives "x|y"; none unless the value is longer than the bare marker.
std::optional<std::string_view> bru_file_reference(std::string_view value);

} // namespace selvor::importing
