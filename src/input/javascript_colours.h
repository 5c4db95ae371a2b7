#pragma once

#include "input/syntax_highlight.h"

#include <memory>
#include <string_view>
#include <vector>

namespace selvor::input {

// The colours of a JavaScript text from the grammar's parse of the whole text, by the grammar's
// own highlighting queries: a comment or a template over several lines and a regex literal
// holding a quote come out as the language reads them. The parse is kept between calls, so a
// call after an edit parses again around the edit and colours again only what it changed.
class JavaScriptColours {
public:
  JavaScriptColours();
  ~JavaScriptColours();
  JavaScriptColours(const JavaScriptColours &) = delete;
  JavaScriptColours &operator=(const JavaScriptColours &) = delete;

  // The spans of the text, in order and never overlapping.
  std::vector<SyntaxSpan> spans(std::string_view text);

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace selvor::input
