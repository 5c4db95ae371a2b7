#pragma once

#include "domain/response/response_language.h"
#include "domain/response/text_matches.h"
#include "domain/response/visible_rows.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace gui {
class TextSystem;
}

namespace selvor::ui {

// What the body view hands to the row builder for one frame.
struct ResponseBodyRowInputs {
  // The shown text, or the view whose rows are written out as they are shown.
  std::string_view text;
  const ResponseBodyView *view = nullptr;
  const std::vector<std::uint32_t> *row_starts = nullptr;
  const std::vector<BodyFold> *folds = nullptr;
  const FoldedRows *folded = nullptr;
  std::shared_ptr<const VisibleRows> visible;
  std::shared_ptr<const std::vector<TextMatch>> matches;
  // The response selection as a range, start before end.
  std::optional<TextMatch> selection;
  ShellColors colors;
  // 0 while loading: no gutter.
  float gutter_width = 0;
  bool loading = false;
  float phase = 0;
  ResponseLanguage language = ResponseLanguage::Plain;
  // What a fold toggle's press changes the app through.
  shell::ViewUpdate update;
  // Long rows are cut to what fills this width (the window's), measured here; without
  // them rows are whole.
  gui::TextSystem *text_system = nullptr;
  float clip_width = 0;
};

// One element per visible row in [start, end); rows that do not resolve are left out.
std::vector<gui::AnyElement> build_response_body_rows(std::size_t start, std::size_t end,
                                                      const ResponseBodyRowInputs &in);

// The colour of a highlighter span kind in the response rows.
gui::Hsla response_syntax_color(std::uint8_t kind, const ShellColors &c);

} // namespace selvor::ui
