#pragma once

#include "components/palette.h"
#include "gui/element/div.h"
#include "gui/geometry/color.h"

#include <string>
#include <string_view>

namespace selvor::components {

// A square icon of `size` px in `color`.
gui::AnyElement svg_icon(std::string path, gui::Hsla color, float size);
// A text at `size` px on a 25.6 px line.
gui::Div sized_text(std::string text, gui::Hsla color, float size);
// A note at 11.5 px on a 16 px line in the muted text colour.
gui::Div muted_note_text(std::string text, const ShellColors &c);
// The lines of a text such as git's output, one under the other: a text element draws a line
// feed as nothing. Blank lines are left out.
gui::Div text_lines(std::string_view text);
// The lines of a message such as a commit's description, blank lines kept at one line's
// height so that its paragraphs stay apart.
gui::Div message_lines(std::string_view text);
// A full-width caption line at 11 px, inset 10 px left and 4 px above.
gui::Div caption_row(std::string text, gui::Hsla color);
// The caption row's frame and type, for a caller that adds its own text.
gui::Div caption_frame(gui::Hsla color);
// A hint line at 11 px with no place of its own: the caller indents it.
gui::Div hint_text(std::string text, gui::Hsla color);
// The "•" between the parts of a line, at 12 px in `color` at half its alpha.
gui::Div separator_bullet(gui::Hsla color);
// The frame of a warning notice: a line above only, a faint warning fill.
gui::Div warning_notice_box(const ShellColors &c);

} // namespace selvor::components
