#pragma once

#include "base/error.h"
#include "domain/text/regex.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor::script {

// A JavaScript pattern on one text, indexed in UTF-16 units as JavaScript counts. Without the
// "u" flag a unit is a character, so on a text beyond the BMP (or for a pattern naming a
// surrogate) it runs on the text's UTF-16 units; otherwise on the UTF-8 text, where a code
// point and a unit agree.
class JsRegexRun {
public:
  using Groups = std::vector<std::optional<std::pair<std::size_t, std::size_t>>>;

  static std::expected<JsRegexRun, Error> make(std::string_view pattern, std::string_view flags,
                                               std::string text);
  // The first match at or after `index`, its groups in UTF-16 indexes.
  std::optional<Groups> match_from(std::size_t index) const;
  // The text between two indexes; a lone half of a pair is U+FFFD, as in every script text.
  std::string slice(std::size_t from, std::size_t to) const;
  std::string slice(const std::optional<std::pair<std::size_t, std::size_t>> &group) const {
    return group ? slice(group->first, group->second) : std::string();
  }
  // Where the search goes on after an empty match at `index`: one character on.
  std::size_t after_empty(std::size_t index) const;
  // The index after the end of a match, an empty one moved on by a character.
  std::size_t next_start(const Groups &g) const {
    return g[0]->second == g[0]->first ? after_empty(g[0]->first) : g[0]->second;
  }
  std::size_t size() const;
  const Regex &regex() const { return re_; }
  const std::string &text() const { return text_; }

private:
  JsRegexRun(Regex re, std::string text) : re_(std::move(re)), text_(std::move(text)) {}
  std::size_t byte_of(std::size_t index) const;

  Regex re_;
  std::string text_;
  bool wide_ = false;
  std::u16string units_;
  // For a UTF-8 text that is not ASCII: the index at each byte and the byte at each index (an
  // index inside a pair at the pair's end); empty when bytes and indexes agree.
  std::vector<std::uint32_t> index_at_byte_, byte_at_index_;
};

} // namespace selvor::script
