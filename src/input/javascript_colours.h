#pragma once

#include "input/syntax_highlight.h"

#include <memory>
#include <string_view>
#include <vector>

namespace selvor::input {

// The colours of a JavaScript text from the grammar's parse of the whole text, by the grammar's
// own highlighting queries: a comment or a template over several lines and a regex literal
// holding a quote come out as the language reads them. The parse is kept between calls. An
// edit is taken in at once, its colours moving with the text, and parsed by reparse(), which
// parses again around the edits and colours again only what they changed: the editor calls it
// after the frame, so that a key's frame never waits for the parse.
class JavaScriptColours {
public:
  JavaScriptColours();
  ~JavaScriptColours();
  JavaScriptColours(const JavaScriptColours &) = delete;
  JavaScriptColours &operator=(const JavaScriptColours &) = delete;

  // The spans of the text, in order and never overlapping; the first call parses it.
  std::vector<SyntaxSpan> spans(std::string_view text);
  // Edited since the last parse.
  bool stale() const;
  // True once per stale spell: whoever gets it arranges the reparse.
  bool ask_reparse();
  // Parses the edits in; true when that changed a colour.
  bool reparse();

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace selvor::input
