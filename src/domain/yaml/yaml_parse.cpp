/*
 * Turns YAML text into one tree of nodes. A quick block reader gets the first try; when it gives
 * nothing, TreeBuilder pulls events from libyaml and builds the tree by recursion, its methods
 * sharing a single current event. Finished anchored nodes are stored as copies, which aliases copy
 * again within limits on depth and repetition. Repeated keys and integers wider than 64 bits pass
 * this stage; check_document_tree is a separate walk that refuses them, and parse_yaml_document
 * runs the two in turn.
 */
#include "domain/yaml/yaml_parse.h"

#include "base/try.h"
#include "domain/yaml/yaml_block_read.h"
#include "domain/yaml/yaml_scalar.h"

#include <fmt/format.h>
#include <yaml.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace selvor::yaml {
namespace {

constexpr std::string_view core_prefix = "tag:yaml.org,2002:";

YamlMark mark_of(const yaml_mark_t &mark) {
  return {static_cast<std::uint32_t>(mark.line + 1), static_cast<std::uint32_t>(mark.column + 1)};
}

// Shortens the core prefix to two exclamation marks, so the core tag named binary shows as
// !!binary. Other tags stay as they are.
std::string display_tag(std::string_view tag) {
  if (tag.starts_with(core_prefix)) {
    return fmt::format("!!{}", tag.substr(core_prefix.size()));
  }
  return std::string(tag);
}

ScalarStyle style_of(yaml_scalar_style_t style) {
  switch (style) {
  case YAML_PLAIN_SCALAR_STYLE:
    return ScalarStyle::plain;
  case YAML_SINGLE_QUOTED_SCALAR_STYLE:
    return ScalarStyle::single_quoted;
  case YAML_DOUBLE_QUOTED_SCALAR_STYLE:
    return ScalarStyle::double_quoted;
  case YAML_LITERAL_SCALAR_STYLE:
    return ScalarStyle::literal;
  case YAML_FOLDED_SCALAR_STYLE:
    return ScalarStyle::folded;
  default:
    return ScalarStyle::any;
  }
}

// A finished node with its size and height, kept so that an alias can be checked against the
// limits before anything is copied.
struct Anchored {
  YamlNode node;
  std::size_t nodes = 0;
  std::size_t height = 0;
};

class TreeBuilder {
public:
  // The parser and text_ both keep pointing into the caller's text, so it must outlive the
  // builder.
  explicit TreeBuilder(std::string_view text) : text_(text) {
    yaml_parser_initialize(&parser_);
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char *>(text.data()),
                                 text.size());
  }
  ~TreeBuilder() {
    if (has_event_) {
      yaml_event_delete(&event_);
    }
    yaml_parser_delete(&parser_);
  }
  TreeBuilder(const TreeBuilder &) = delete;
  TreeBuilder &operator=(const TreeBuilder &) = delete;

  std::expected<YamlNode, Error> run() {
    SELVOR_TRY(next());
    if (event_.type == YAML_STREAM_START_EVENT) {
      SELVOR_TRY(next());
    }
    // No document at all: the result is a null written as nothing, and had_document_ stays false.
    if (event_.type == YAML_STREAM_END_EVENT) {
      YamlNode empty;
      empty.style = ScalarStyle::plain;
      return empty;
    }
    if (event_.type != YAML_DOCUMENT_START_EVENT) {
      return std::unexpected(yaml_error_from_message("unexpected event in YAML stream"));
    }
    had_document_ = true;
    SELVOR_TRY(next());
    Built root;
    SELVOR_TRY(node(0, root));
    SELVOR_TRY(next()); // document end
    // Reading on past the document end is what brings a second document, or a syntax error after
    // the first, to light.
    SELVOR_TRY(next());
    if (event_.type == YAML_DOCUMENT_START_EVENT) {
      return std::unexpected(yaml_error_from_message(std::string(more_than_one_document)));
    }
    return std::move(root.node);
  }

  bool had_document() const { return had_document_; }

private:
  // What node() reports about a subtree: nodes counts it and everything below it with aliases
  // expanded; height is 0 for a scalar and 1 for an empty collection.
  struct Built {
    YamlNode node;
    std::size_t nodes = 1;
    std::size_t height = 0;
  };

  // Frees the current event before reading the next, so pointers to the old event's anchor, tag or
  // text are dead after this call.
  std::expected<void, Error> next() {
    if (has_event_) {
      yaml_event_delete(&event_);
      // Cleared before parsing, so that after a failure the destructor has no event to free.
      has_event_ = false;
    }
    if (!yaml_parser_parse(&parser_, &event_)) {
      return std::unexpected(parser_error());
    }
    has_event_ = true;
    ++events_;
    return {};
  }

  Error parser_error() const {
    std::string message = parser_.problem ? parser_.problem : "unknown YAML error";
    // A reader error (a byte that is not UTF-8, a control character) has no mark, only the
    // byte's offset in the text.
    if (parser_.error == YAML_READER_ERROR && parser_.problem_offset <= text_.size()) {
      const auto [line, column] = place_of(parser_.problem_offset);
      if (parser_.problem_value >= 0)
        message += fmt::format(" #x{:02X}", parser_.problem_value);
      message += fmt::format(" at line {} column {}", line, column);
      return yaml_error_from_message(std::move(message));
    }
    if (parser_.problem_mark.line != 0 || parser_.problem_mark.column != 0 || parser_.problem) {
      const auto m = mark_of(parser_.problem_mark);
      message += fmt::format(" at line {} column {}", m.line, m.column);
    }
    if (parser_.context) {
      const auto m = mark_of(parser_.context_mark);
      message += fmt::format(", {} at line {} column {}", parser_.context, m.line, m.column);
    }
    return yaml_error_from_message(std::move(message));
  }

  // Line and column (both from 1, columns in characters) of a byte offset of the text.
  std::pair<std::size_t, std::size_t> place_of(std::size_t offset) const {
    // A UTF-8 continuation byte (binary 10xxxxxx) does not advance the column, so after "é", which
    // is two bytes, the column is 2.
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
      const auto byte = static_cast<unsigned char>(text_[i]);
      if (byte == '\n') {
        ++line;
        column = 1;
      } else if ((byte & 0xC0U) != 0x80U) {
        ++column;
      }
    }
    return {line, column};
  }

  // Builds the node whose first event is the current one; leaves its last event current.
  std::expected<void, Error> node(std::size_t depth, Built &out) {
    const auto mark = mark_of(event_.start_mark);
    switch (event_.type) {
    case YAML_ALIAS_EVENT:
      return alias(depth, out);
    case YAML_SCALAR_EVENT: {
      auto scalar = SELVOR_TRY(scalar_node());
      out.node = std::move(scalar);
      out.node.mark = mark;
      return remember(event_.data.scalar.anchor, out);
    }
    case YAML_SEQUENCE_START_EVENT:
    case YAML_MAPPING_START_EVENT: {
      const bool mapping = event_.type == YAML_MAPPING_START_EVENT;
      // The root collection has depth 0, so the 128th nested level (depth 127) passes and the next
      // one fails before the recursion goes deeper.
      if (depth + 1 > max_nesting) {
        return std::unexpected(yaml_error_from_message(std::string(recursion_limit)));
      }
      const yaml_char_t *anchor_ptr =
          mapping ? event_.data.mapping_start.anchor : event_.data.sequence_start.anchor;
      const yaml_char_t *tag_ptr =
          mapping ? event_.data.mapping_start.tag : event_.data.sequence_start.tag;
      // The anchor is used after the loop, when next() has freed this event, so it needs its own
      // copy.
      std::string anchor = anchor_ptr ? reinterpret_cast<const char *>(anchor_ptr) : "";
      std::string tag = tag_ptr ? reinterpret_cast<const char *>(tag_ptr) : "";
      out.node.kind = mapping ? YamlKind::mapping : YamlKind::sequence;
      out.node.mark = mark;
      // A tag that only repeats the node's own kind is dropped, as is a bare "!"; !!seq on a
      // mapping is kept and makes the node tagged.
      if (!tag.empty() && tag != "!" &&
          tag != std::string(core_prefix) + (mapping ? "map" : "seq")) {
        out.node.tag = display_tag(tag);
      }
      out.height = 1;
      while (true) {
        SELVOR_TRY(next());
        if (event_.type == YAML_SEQUENCE_END_EVENT || event_.type == YAML_MAPPING_END_EVENT) {
          break;
        }
        Built child;
        SELVOR_TRY(node(depth + 1, child));
        out.nodes += child.nodes;
        out.height = std::max(out.height, child.height + 1);
        if (!mapping) {
          out.node.items.push_back(std::move(child.node));
          continue;
        }
        // The key has left its last event current; one step on starts the value.
        SELVOR_TRY(next());
        Built value;
        SELVOR_TRY(node(depth + 1, value));
        out.nodes += value.nodes;
        out.height = std::max(out.height, value.height + 1);
        out.node.entries.push_back({std::move(child.node), std::move(value.node)});
      }
      if (!anchor.empty()) {
        // Stored only once complete, so an alias inside the collection cannot reach the collection
        // itself and the tree stays finite. A later anchor of the same name replaces the earlier
        // one.
        anchors_[anchor] = Anchored{out.node, out.nodes, out.height};
      }
      return {};
    }
    default:
      return std::unexpected(yaml_error_from_message("unexpected event in YAML document"));
    }
  }

  std::expected<void, Error> remember(const yaml_char_t *anchor, const Built &built) {
    if (anchor) {
      anchors_[reinterpret_cast<const char *>(anchor)] =
          Anchored{built.node, built.nodes, built.height};
    }
    return {};
  }

  // Puts a copy of the anchored node in place of the alias. The copy keeps its mark, so its
  // position is where the anchored node was written, not where the alias stands.
  std::expected<void, Error> alias(std::size_t depth, Built &out) {
    const std::string name = reinterpret_cast<const char *>(event_.data.alias.anchor);
    auto it = anchors_.find(name);
    if (it == anchors_.end()) {
      return std::unexpected(yaml_error_from_message("unknown anchor at line {} column {}",
                                                     mark_of(event_.start_mark).line,
                                                     mark_of(event_.start_mark).column));
    }
    ++jumps_;
    // Counts nodes with nested aliases expanded: a list of 9 scalars is 10 nodes, and a list of 9
    // aliases to it is 91. The limit keeps a short text from growing into a huge tree: after 50
    // events, at most 5000 nodes may have been replayed.
    replayed_ += it->second.nodes;
    if (jumps_ > events_ * 100 || replayed_ > events_ * 100) {
      return std::unexpected(yaml_error_from_message(std::string(repetition_limit)));
    }
    // The copy is not walked, so its stored height does the work of the depth check in node():
    // height 2 fits at depth 126 and fails at 127.
    if (depth + it->second.height > max_nesting) {
      return std::unexpected(yaml_error_from_message(std::string(recursion_limit)));
    }
    out.node = it->second.node;
    out.nodes = it->second.nodes;
    out.height = it->second.height;
    return {};
  }

  // Resolves the current scalar by tag first and spelling second. Plain untagged text goes through
  // resolve_plain; untagged quoted text and text tagged ! or !!str stay strings, so ! 12 is the
  // string 12.
  std::expected<YamlNode, Error> scalar_node() const {
    const auto &s = event_.data.scalar;
    const std::string_view text(reinterpret_cast<const char *>(s.value), s.length);
    const ScalarStyle style = style_of(s.style);
    const std::string tag = s.tag ? reinterpret_cast<const char *>(s.tag) : "";
    YamlNode node;
    if (tag.empty() || tag == "!" || tag == std::string(core_prefix) + "str") {
      node = style == ScalarStyle::plain && tag.empty() ? resolve_plain(text)
                                                        : YamlNode::string_value(std::string(text));
      node.style = style;
      return node;
    }
    if (tag.starts_with(core_prefix)) {
      const std::string_view name = std::string_view(tag).substr(core_prefix.size());
      YamlNode as_written = YamlNode::string_value(std::string(text), style);
      if (name == "null") {
        if (!is_null_spelling(text)) {
          return std::unexpected(invalid_value(as_written, "null"));
        }
        node.kind = YamlKind::null;
      } else if (name == "bool") {
        auto value = bool_from_spelling(text);
        if (!value) {
          return std::unexpected(invalid_value(as_written, "a boolean"));
        }
        node = YamlNode::bool_value(*value);
      } else if (name == "int") {
        // An explicit tag overrides quotes: !!int "12" is the integer 12.
        if (!parse_integer(text, node)) {
          return std::unexpected(invalid_value(as_written, "an integer"));
        }
      } else if (name == "float") {
        // parse_float alone would read 007 as 7, so leading zeros are turned down first, as in
        // resolve_plain.
        auto value = is_leading_zero_form(text) ? std::nullopt : parse_float(text);
        if (!value) {
          return std::unexpected(invalid_value(as_written, "a float"));
        }
        node.kind = YamlKind::floating;
        node.floating = *value;
      } else {
        // Other core tags, such as !!binary, resolve as if untagged but stay on the node, so it
        // never equals an untagged one.
        node = style == ScalarStyle::plain ? resolve_plain(text)
                                           : YamlNode::string_value(std::string(text));
        node.tag = display_tag(tag);
      }
      // The steps above may have set a text of their own: !!bool True gives "true" until the
      // written text replaces it here.
      node.text = std::string(text);
      node.style = style;
      return node;
    }
    node = style == ScalarStyle::plain ? resolve_plain(text)
                                       : YamlNode::string_value(std::string(text));
    node.tag = display_tag(tag);
    node.style = style;
    return node;
  }

  std::string_view text_;
  yaml_parser_t parser_{};
  yaml_event_t event_{};
  bool has_event_ = false;
  bool had_document_ = false;
  std::size_t events_ = 0;
  std::size_t jumps_ = 0;
  std::size_t replayed_ = 0;
  std::unordered_map<std::string, Anchored> anchors_;
};

std::string duplicate_key_text(const YamlNode &key) {
  if (key.is_tagged() || key.is_sequence() || key.is_mapping()) {
    return "duplicate entry in YAML map";
  }
  switch (key.kind) {
  case YamlKind::null:
    return "duplicate entry with null key";
  case YamlKind::boolean:
    return fmt::format("duplicate entry with key `{}`", key.boolean ? "true" : "false");
  case YamlKind::integer:
  case YamlKind::floating:
    return fmt::format("duplicate entry with key {}", number_text(key));
  default: {
    // The key's text in double quotes, escaped.
    std::string out = "duplicate entry with key \"";
    for (char c : key.text) {
      if (c == '"' || c == '\\') {
        out += '\\';
      }
      out += c;
    }
    return out + "\"";
  }
  }
}

} // namespace

std::expected<YamlNode, Error> parse_yaml_text(std::string_view text, bool *had_document) {
  // Most files have the usual shape, read several times faster without the event parser.
  if (auto quick = read_block_document(text)) {
    if (had_document) {
      *had_document = true;
    }
    return std::move(*quick);
  }
  // The event parser starts again from the beginning of the text and supplies the tree or the
  // error.
  return parse_yaml_events(text, had_document);
}

std::expected<YamlNode, Error> parse_yaml_events(std::string_view text, bool *had_document) {
  TreeBuilder builder(text);
  auto node = builder.run();
  // Set on failure as well: true once a document has started.
  if (had_document) {
    *had_document = builder.had_document();
  }
  return node;
}

// Stops at the first fault it meets; a repeated key is reported before its value is looked into.
// The recursion goes as deep as the tree, which TreeBuilder holds to max_nesting.
std::expected<void, Error> check_document_tree(const YamlNode &node) {
  if (node.kind == YamlKind::integer && node.wide) {
    return std::unexpected(invalid_type(node, node.negative ? "as i128" : "as u128"));
  }
  for (const auto &item : node.items) {
    if (auto ok = check_document_tree(item); !ok) {
      return ok;
    }
  }
  // Small mappings are checked pairwise; the text keys of large ones through a set.
  std::unordered_set<std::string_view> texts;
  std::vector<const YamlNode *> others;
  for (const auto &entry : node.entries) {
    const YamlNode &key = entry.key;
    bool repeated = false;
    // An untagged string can only equal another untagged string, so in large mappings these keys
    // go to the set and the rest are compared among themselves. With 8 entries or fewer every key
    // goes to others, at most 28 comparisons. The set holds views into the tree, which does not
    // change during the walk.
    if (key.is_string() && !key.is_tagged() && node.entries.size() > 8) {
      repeated = !texts.insert(key.text).second;
    } else {
      repeated = std::any_of(others.begin(), others.end(),
                             [&](const YamlNode *other) { return *other == key; });
      others.push_back(&key);
    }
    if (repeated) {
      auto error = yaml_error_from_message(duplicate_key_text(key));
      // The position is that of the later of the two keys.
      error.position = position_of(key.mark);
      return std::unexpected(error);
    }
    if (auto ok = check_document_tree(key); !ok) {
      return ok;
    }
    if (auto ok = check_document_tree(entry.value); !ok) {
      return ok;
    }
  }
  return {};
}

std::expected<YamlNode, Error> parse_yaml_document(std::string_view text) {
  auto node = parse_yaml_text(text);
  if (!node) {
    return node;
  }
  SELVOR_TRY(check_document_tree(*node));
  return node;
}

} // namespace selvor::yaml
