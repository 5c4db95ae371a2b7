/*
 * Turns one line of script into a styled text element, mapping each syntax span to a coloured run.
 */
#include "features/request/rows/script_preview.h"

#include "features/request/panels/response_body_rows.h"
#include "gui/element/div.h"
#include "gui/element/text.h"
#include "input/syntax_highlight.h"

#include <string>
#include <vector>

namespace selvor::ui {

gui::AnyElement preview_line(std::string_view line, const ShellColors &c) {
  std::vector<gui::Highlight> runs;
  // Each line is highlighted alone, so nothing opened on an earlier line carries over.
  for (const input::SyntaxSpan &s : input::highlight_syntax(input::SyntaxFormat::Script, line)) {
    gui::HighlightStyle st;
    st.color = response_syntax_color(static_cast<std::uint8_t>(s.kind), c);
    runs.push_back({static_cast<std::size_t>(s.start), static_cast<std::size_t>(s.end), st});
  }
  // The minimum height keeps an empty line from collapsing.
  return gui::div().min_h(16).whitespace_nowrap().overflow_hidden().child(
      gui::styled_text(std::string(line), std::move(runs)));
}

} // namespace selvor::ui
