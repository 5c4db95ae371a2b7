#pragma once

#include "input/syntax_highlight.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace selvor::input {

struct JavaScriptParse;
// A parse of the edits, holding all it needs: it may run on any thread.
using ParseJob = std::function<std::shared_ptr<JavaScriptParse>()>;

// The colours of a JavaScript text from the grammar's parse of the whole text, by the grammar's
// own highlighting queries: a comment or a template over several lines and a regex literal
// holding a quote come out as the language reads them. The parse is kept between calls. An
// edit is taken in at once, its colours moving with the text; the parse of the edits is a job
// the editor runs off its thread, which parses again around them and colours again only what
// they changed. Edits made while it runs are told to the tree it gives back, and what it
// coloured is coloured again by the next parse.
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
  // True once per stale spell while no parse runs: whoever gets it arranges the parse.
  bool ask_reparse();
  // The parse of the edits so far; empty when there is none or one runs.
  ParseJob start_parse();
  // Takes in what the parse gave; true when that changed a colour.
  bool finish_parse(const std::shared_ptr<JavaScriptParse> &parsed);
  // Parses the edits in on this thread; true when that changed a colour.
  bool reparse();

private:
  struct State;
  std::unique_ptr<State> state_;
};

} // namespace selvor::input
