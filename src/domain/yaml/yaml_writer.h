#pragma once

#include "domain/yaml/yaml_error.h"
#include "domain/yaml/yaml_node.h"

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace selvor::yaml {

// Writes YAML text event by event: block style, two-space indentation, sequences flush with
// their key, non-ASCII characters as they are and lines never folded. A document starts
// before the first node at depth 0 and ends when the depth comes back to 0; no "---" or
// "..." lines are written for them.
class YamlWriter {
public:
  YamlWriter();
  ~YamlWriter();
  YamlWriter(YamlWriter &&) noexcept;
  YamlWriter &operator=(YamlWriter &&) noexcept;

  // The tag goes on the next mapping, sequence or scalar; a "!" is put in front when missing.
  void set_tag(std::string tag);
  std::expected<void, Error> begin_mapping();
  std::expected<void, Error> end_mapping();
  std::expected<void, Error> begin_sequence();
  std::expected<void, Error> end_sequence();
  std::expected<void, Error> scalar(std::string_view text, ScalarStyle style = ScalarStyle::any);
  // A node with the system's quoting: texts that would read back as another kind are quoted,
  // texts with a line break are literal blocks.
  std::expected<void, Error> node(const YamlNode &node);
  // Ends the stream; the text written so far.
  std::expected<std::string, Error> finish();

private:
  std::expected<void, Error> write_node(const YamlNode &node, bool as_key);
  struct State;
  std::unique_ptr<State> state_;
};

// The text of one document holding `node`.
std::expected<std::string, Error> yaml_document_text(const YamlNode &node);

} // namespace selvor::yaml
