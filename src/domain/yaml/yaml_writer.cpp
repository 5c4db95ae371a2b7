/*
 * Feeds events to libyaml's emitter and collects the text it produces. Each node passes
 * before_node, which opens a document at depth 0, and after_node, which closes it once the depth
 * is back at 0; a tag waits in the shared state until the next node takes it. Multi-line texts
 * that libyaml would put in double quotes go out as placeholder tokens, and finish() swaps each
 * token for a literal block built by hand. The text is therefore complete only after finish(), and
 * begin and end calls have to pair up.
 */
#include "domain/yaml/yaml_writer.h"

#include "base/try.h"
#include "domain/yaml/yaml_scalar.h"

#include <fmt/format.h>
#include <yaml.h>

#include <random>
#include <vector>

namespace selvor::yaml {

struct YamlWriter::State {
  yaml_emitter_t emitter{};
  std::string output;
  std::string pending_tag;
  std::size_t depth = 0;
  bool failed = false;
  bool finished = false;
  // Texts written as literal blocks by hand: a placeholder stands for each in the output.
  std::string block_marker;
  std::vector<std::pair<std::string, std::string>> blocks;

  State() {
    yaml_emitter_initialize(&emitter);
    // libyaml keeps this address, so a State must stay where it is; YamlWriter holds it through a
    // unique_ptr, which lets the writer itself be moved.
    yaml_emitter_set_output(&emitter, &State::write, this);
    // The block tokens rely on this too: they start and end with non-ASCII bytes, which would
    // otherwise be escaped, and finish() could not find them.
    yaml_emitter_set_unicode(&emitter, 1);
    yaml_emitter_set_width(&emitter, -1);
    yaml_emitter_set_indent(&emitter, 2);
    yaml_event_t event;
    yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING);
    yaml_emitter_emit(&emitter, &event);
  }
  ~State() { yaml_emitter_delete(&emitter); }

  std::string next_block_token() {
    // Made once per writer, when the first block needs it. The random part makes it unlikely that
    // a text in the document holds the marker; the factor repeats the 32-bit value in both halves,
    // so 0x1234abcd gives 1234abcd1234abcd.
    if (block_marker.empty())
      block_marker = fmt::format("\xEE\x80\x80"
                                 "blk{:016x}",
                                 std::random_device{}() * 0x100000001ull);
    // The number is the count of blocks so far, so the caller has to add its block before asking
    // for another token. The closing bytes keep token 1 from matching the start of token 10.
    return fmt::format("{}_{}\xEE\x80\x80", block_marker, blocks.size());
  }

  static int write(void *data, unsigned char *buffer, size_t size) {
    static_cast<State *>(data)->output.append(reinterpret_cast<const char *>(buffer), size);
    return 1;
  }

  std::expected<void, Error> emit(yaml_event_t &event) {
    // The emitter takes over the event and frees it even when it fails, so no event is deleted
    // here.
    if (!yaml_emitter_emit(&emitter, &event)) {
      failed = true;
      return std::unexpected(
          yaml_error_from_message(emitter.problem ? emitter.problem : "YAML writer failed"));
    }
    return {};
  }

  std::expected<void, Error> before_node() {
    if (depth == 0) {
      yaml_event_t event;
      yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1);
      if (auto ok = emit(event); !ok) {
        return ok;
      }
    }
    ++depth;
    return {};
  }

  std::expected<void, Error> after_node() {
    // A lone scalar takes the depth from 0 to 1 and back, so each top-level node becomes a
    // document of its own.
    if (depth > 0 && --depth == 0) {
      yaml_event_t event;
      yaml_document_end_event_initialize(&event, 1);
      return emit(event);
    }
    return {};
  }

  // libyaml refuses a text or tag that is not UTF-8 without filling the event: that event must
  // never reach the emitter.
  std::expected<void, Error> refused() {
    failed = true;
    return std::unexpected(yaml_error_from_message("text to write is not valid UTF-8"));
  }

  std::string take_tag() {
    std::string tag;
    // The swap empties the pending tag, so it lands on one node only. "!!str" becomes
    // "tag:yaml.org,2002:str", "point" becomes "!point", and "!point" stays as it is.
    tag.swap(pending_tag);
    if (tag.starts_with("!!")) {
      return fmt::format("tag:yaml.org,2002:{}", std::string_view(tag).substr(2));
    }
    if (!tag.empty() && tag[0] != '!') {
      return fmt::format("!{}", tag);
    }
    return tag;
  }
};

YamlWriter::YamlWriter() : state_(std::make_unique<State>()) {}
// Defined here, where State is complete: the unique_ptr needs the full type to delete it.
YamlWriter::~YamlWriter() = default;
YamlWriter::YamlWriter(YamlWriter &&) noexcept = default;
YamlWriter &YamlWriter::operator=(YamlWriter &&) noexcept = default;

void YamlWriter::set_tag(std::string tag) { state_->pending_tag = std::move(tag); }

namespace {

// Null tells libyaml that there is no tag. Otherwise the pointer leads into `tag`, which has to
// live until the event is initialized; libyaml makes its own copy then.
yaml_char_t *tag_ptr(const std::string &tag) {
  return tag.empty() ? nullptr : reinterpret_cast<yaml_char_t *>(const_cast<char *>(tag.c_str()));
}

// libyaml writes a text with a tab or with a space before a line break in double quotes on one
// line, so one Tab typed into a body rewrote the whole block. A literal block holds both; it
// is written by hand when every character may stand in one as it is (no other control or
// line-break character, valid UTF-8).
bool needs_hand_block(std::string_view text) {
  if (text.find('\n') == std::string_view::npos)
    return false;
  // The text holds a line break by now, so back() has a character to read. `refused` means that
  // libyaml would fall back to double quotes; a text where it stays false is left to libyaml.
  bool refused = text.back() == ' ' || text.find(" \n") != std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b == '\t')
        refused = true;
      else if (b != '\n' && (b < 0x20 || b == 0x7f))
        return false;
      ++i;
      continue;
    }
    // The lead byte gives the length of the sequence. Zero stands for a byte that cannot lead: a
    // continuation byte, or 0xc0 and 0xc1, which would only start overlong forms.
    const std::size_t n = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : b >= 0xc2 ? 2 : 0;
    if (n == 0 || i + n > text.size())
      return false;
    // The mask keeps the payload bits of the lead byte: 0x1f for two bytes, 0x0f for three, 0x07
    // for four. For 0xc3 0xa9 this gives 3, and the loop makes it 0xe9.
    char32_t c = b & (0x7f >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(text[i + k]);
      if ((t & 0xc0) != 0x80)
        return false;
      c = (c << 6) | (t & 0x3f);
    }
    // Overlong forms, surrogates, C1 controls, the line and paragraph separators, BOM and
    // non-characters stay with libyaml.
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10ffff)) || c < 0xa0 ||
        (c >= 0xd800 && c <= 0xdfff) || c == 0x2028 || c == 0x2029 || c == 0xfeff || c == 0xfffe ||
        c == 0xffff)
      return false;
    i += n;
  }
  return refused;
}

// `text` as a literal block whose lines are indented by `indent`: the header (the chomping
// that keeps the trailing line breaks, and the indentation when the first line that is not
// empty opens with a space or a tab, which a reader would take for indentation) and the
// lines, without the last line break.
std::string hand_block(std::string_view text, std::size_t indent) {
  // Trailing breaks are counted apart from the body because they choose the chomping sign: none
  // gives "-", one gives no sign, two or more give "+".
  std::size_t breaks = 0;
  while (breaks < text.size() && text[text.size() - 1 - breaks] == '\n')
    ++breaks;
  const std::string_view body = text.substr(0, text.size() - breaks);
  const std::size_t first = body.find_first_not_of('\n');
  const bool explicit_indent =
      first == std::string_view::npos || body[first] == ' ' || body[first] == '\t';
  std::string out = explicit_indent ? "|2" : "|";
  out += breaks == 0 ? "-" : breaks == 1 ? "" : "+";
  const std::string pad(indent, ' ');
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(body.find('\n', start), body.size());
    const std::string_view line = body.substr(start, end - start);
    out += '\n';
    // Empty lines get no padding, so the block adds no trailing spaces of its own.
    if (!line.empty())
      out += pad;
    out += line;
    if (end == body.size())
      break;
    start = end + 1;
  }
  // Starts at 1 because the line break that already follows the placeholder serves as the last
  // one: with three breaks, two are added here.
  for (std::size_t i = 1; i < breaks; ++i)
    out += '\n';
  return out;
}

// The indentation of a block scalar's lines: two more than the mapping or sequence that holds
// the value, whose placeholder ends the line `prefix` starts.
std::size_t block_indent(std::string_view prefix) {
  if (prefix.ends_with(": ")) {
    // Steps over spaces and "- " marks to the column where the key starts. For "  - name: " that
    // column is 4, so the lines of the block are indented by 6.
    std::size_t key = 0;
    while (key < prefix.size() && (prefix[key] == ' ' || prefix.substr(key).starts_with("- ")))
      key += prefix[key] == ' ' ? 1 : 2;
    return key + 2;
  }
  // After a bare "- " the width of the prefix is itself the indentation: "  - " gives 4. A text at
  // the top level has an empty prefix and gets 2.
  return std::max<std::size_t>(prefix.size(), 2);
}

} // namespace

std::expected<void, Error> YamlWriter::begin_mapping() {
  if (auto ok = state_->before_node(); !ok) {
    return ok;
  }
  const std::string tag = state_->take_tag();
  yaml_event_t event;
  if (!yaml_mapping_start_event_initialize(&event, nullptr, tag_ptr(tag), tag.empty(),
                                           YAML_BLOCK_MAPPING_STYLE)) {
    return state_->refused();
  }
  return state_->emit(event);
}

std::expected<void, Error> YamlWriter::end_mapping() {
  yaml_event_t event;
  yaml_mapping_end_event_initialize(&event);
  // The end event has to go out before after_node, which may close the document around it.
  if (auto ok = state_->emit(event); !ok) {
    return ok;
  }
  return state_->after_node();
}

std::expected<void, Error> YamlWriter::begin_sequence() {
  if (auto ok = state_->before_node(); !ok) {
    return ok;
  }
  const std::string tag = state_->take_tag();
  yaml_event_t event;
  if (!yaml_sequence_start_event_initialize(&event, nullptr, tag_ptr(tag), tag.empty(),
                                            YAML_BLOCK_SEQUENCE_STYLE)) {
    return state_->refused();
  }
  return state_->emit(event);
}

std::expected<void, Error> YamlWriter::end_sequence() {
  yaml_event_t event;
  yaml_sequence_end_event_initialize(&event);
  if (auto ok = state_->emit(event); !ok) {
    return ok;
  }
  return state_->after_node();
}

std::expected<void, Error> YamlWriter::scalar(std::string_view text, ScalarStyle style) {
  if (auto ok = state_->before_node(); !ok) {
    return ok;
  }
  const std::string tag = state_->take_tag();
  yaml_scalar_style_t s = YAML_ANY_SCALAR_STYLE;
  switch (style) {
  case ScalarStyle::plain:
    s = YAML_PLAIN_SCALAR_STYLE;
    break;
  case ScalarStyle::single_quoted:
    s = YAML_SINGLE_QUOTED_SCALAR_STYLE;
    break;
  case ScalarStyle::double_quoted:
    s = YAML_DOUBLE_QUOTED_SCALAR_STYLE;
    break;
  case ScalarStyle::literal:
    s = YAML_LITERAL_SCALAR_STYLE;
    break;
  case ScalarStyle::folded:
    s = YAML_FOLDED_SCALAR_STYLE;
    break;
  case ScalarStyle::any:
    break;
  }
  yaml_event_t event;
  // An empty view may carry a null pointer, which libyaml does not accept as a value.
  auto *value =
      reinterpret_cast<yaml_char_t *>(const_cast<char *>(text.empty() ? "" : text.data()));
  // Without a tag both implicit flags are set, so nothing is written for it; with one they are off
  // and the tag is written out.
  if (!yaml_scalar_event_initialize(&event, nullptr, tag_ptr(tag), value,
                                    static_cast<int>(text.size()), tag.empty(), tag.empty(), s)) {
    return state_->refused();
  }
  if (auto ok = state_->emit(event); !ok) {
    return ok;
  }
  return state_->after_node();
}

std::expected<void, Error> YamlWriter::node(const YamlNode &node) {
  return write_node(node, false);
}

std::expected<void, Error> YamlWriter::write_node(const YamlNode &node, bool as_key) {
  if (node.is_tagged()) {
    set_tag(node.tag);
  }
  switch (node.kind) {
  case YamlKind::null:
    return scalar("null", ScalarStyle::plain);
  case YamlKind::boolean:
    return scalar(node.boolean ? "true" : "false", ScalarStyle::plain);
  case YamlKind::integer:
  case YamlKind::floating:
    return scalar(number_text(node), ScalarStyle::plain);
  case YamlKind::string: {
    ScalarStyle style = ScalarStyle::any;
    // Keys and tagged texts stay with libyaml: block_indent works from the text before the
    // placeholder, and a tag standing there would give it a wrong width.
    if (!as_key && state_->pending_tag.empty() && needs_hand_block(node.text)) {
      std::string token = state_->next_block_token();
      state_->blocks.emplace_back(token, node.text);
      return scalar(token, ScalarStyle::plain);
    }
    // Literal is only a request here: libyaml still turns to double quotes when the text cannot
    // stand in a block.
    if (node.text.find('\n') != std::string::npos) {
      style = ScalarStyle::literal;
    } else if (reads_as_non_string(node.text)) {
      style = ScalarStyle::single_quoted;
    }
    return scalar(node.text, style);
  }
  case YamlKind::sequence:
    if (auto ok = begin_sequence(); !ok) {
      return ok;
    }
    for (const auto &item : node.items) {
      if (auto ok = write_node(item, false); !ok) {
        return ok;
      }
    }
    return end_sequence();
  case YamlKind::mapping:
    if (auto ok = begin_mapping(); !ok) {
      return ok;
    }
    for (const auto &entry : node.entries) {
      if (auto ok = write_node(entry.key, true); !ok) {
        return ok;
      }
      if (auto ok = write_node(entry.value, false); !ok) {
        return ok;
      }
    }
    return end_mapping();
  }
  return {};
}

std::expected<std::string, Error> YamlWriter::finish() {
  // A second call skips the closing steps and returns the output as the first call left it.
  if (!state_->finished) {
    state_->finished = true;
    yaml_event_t event;
    yaml_stream_end_event_initialize(&event);
    SELVOR_TRY(state_->emit(event));
    yaml_emitter_flush(&state_->emitter);
    std::string &out = state_->output;
    for (const auto &[token, text] : state_->blocks) {
      // The token must be followed by a line break, because hand_block leaves out the last one and
      // counts on the break that is there.
      const std::size_t at = out.find(token);
      if (at == std::string::npos || out.compare(at + token.size(), 1, "\n") != 0)
        return std::unexpected(yaml_error_from_message("YAML writer lost a block of text"));
      const std::size_t line =
          out.rfind('\n', at) == std::string::npos ? 0 : out.rfind('\n', at) + 1;
      // The prefix is what stands between the start of the line and the token. For key a and the
      // text "x\ty\n" it is "a: ", so the token gives way to "|", a line break and the text
      // indented by 2.
      out.replace(at, token.size(),
                  hand_block(text, block_indent(std::string_view(out).substr(line, at - line))));
    }
  }
  return state_->output;
}

std::expected<std::string, Error> yaml_document_text(const YamlNode &node) {
  YamlWriter writer;
  SELVOR_TRY(writer.node(node));
  return writer.finish();
}

} // namespace selvor::yaml
