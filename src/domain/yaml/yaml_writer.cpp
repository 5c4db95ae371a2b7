#include "domain/yaml/yaml_writer.h"

#include "base/try.h"
#include "domain/yaml/yaml_scalar.h"

#include <fmt/format.h>
#include <yaml.h>

namespace selvor::yaml {

struct YamlWriter::State {
  yaml_emitter_t emitter{};
  std::string output;
  std::string pending_tag;
  std::size_t depth = 0;
  bool failed = false;
  bool finished = false;

  State() {
    yaml_emitter_initialize(&emitter);
    yaml_emitter_set_output(&emitter, &State::write, this);
    yaml_emitter_set_unicode(&emitter, 1);
    yaml_emitter_set_width(&emitter, -1);
    yaml_emitter_set_indent(&emitter, 2);
    yaml_event_t event;
    yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING);
    yaml_emitter_emit(&emitter, &event);
  }
  ~State() { yaml_emitter_delete(&emitter); }

  static int write(void *data, unsigned char *buffer, size_t size) {
    static_cast<State *>(data)->output.append(reinterpret_cast<const char *>(buffer), size);
    return 1;
  }

  std::expected<void, Error> emit(yaml_event_t &event) {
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
YamlWriter::~YamlWriter() = default;
YamlWriter::YamlWriter(YamlWriter &&) noexcept = default;
YamlWriter &YamlWriter::operator=(YamlWriter &&) noexcept = default;

void YamlWriter::set_tag(std::string tag) { state_->pending_tag = std::move(tag); }

namespace {

yaml_char_t *tag_ptr(const std::string &tag) {
  return tag.empty() ? nullptr : reinterpret_cast<yaml_char_t *>(const_cast<char *>(tag.c_str()));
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
  auto *value =
      reinterpret_cast<yaml_char_t *>(const_cast<char *>(text.empty() ? "" : text.data()));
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
      if (auto ok = this->node(item); !ok) {
        return ok;
      }
    }
    return end_sequence();
  case YamlKind::mapping:
    if (auto ok = begin_mapping(); !ok) {
      return ok;
    }
    for (const auto &entry : node.entries) {
      if (auto ok = this->node(entry.key); !ok) {
        return ok;
      }
      if (auto ok = this->node(entry.value); !ok) {
        return ok;
      }
    }
    return end_mapping();
  }
  return {};
}

std::expected<std::string, Error> YamlWriter::finish() {
  if (!state_->finished) {
    state_->finished = true;
    yaml_event_t event;
    yaml_stream_end_event_initialize(&event);
    SELVOR_TRY(state_->emit(event));
    yaml_emitter_flush(&state_->emitter);
  }
  return state_->output;
}

std::expected<std::string, Error> yaml_document_text(const YamlNode &node) {
  YamlWriter writer;
  SELVOR_TRY(writer.node(node));
  return writer.finish();
}

} // namespace selvor::yaml
