/*
 * Builds the label of a response example and escapes text, each as a new string.
 */
#include "domain/text/display_labels.h"

#include "domain/text/blank.h"

namespace selvor {

std::string example_status_label(const ResponseExample &example) {
  std::string text(trim_unicode(example.status_text));
  if (example.status == 0)
    return text;
  if (text.empty())
    return std::to_string(example.status);
  return std::to_string(example.status) + " " + text;
}

std::string escape_backslashes_and_quotes(std::string_view text) {
  std::string out;
  // A single pass, so the backslash put before a quote is not doubled in turn: \" becomes \\\".
  for (const char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else {
      out += c;
    }
  }
  return out;
}

} // namespace selvor
