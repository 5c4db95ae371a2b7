#pragma once

#include "domain/themes/theme_colors.h"
#include "features/git/panel/git_pieces.h"
#include "gui/geometry/color.h"

#include <array>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui::git_diff {

// The page's copy of the palette: the git views' roles, the diff's own, and the theme itself
// for the tints that blend in red, green and blue.
struct DiffColors {
  git::GitColors git;
  ThemeColors theme;
  gui::Hsla line_number, word_added, word_deleted, conflict_ours, conflict_theirs, created,
      modified, conflict;
  // Syntax colours by token kind: property, string, number, keyword, punctuation, comment,
  // type, title.
  std::array<gui::Hsla, 8> syntax{};
  bool dark = false;
};
DiffColors diff_colors_of(const ThemeColors &theme);
DiffColors diff_colors(const SelvorApp &app);

} // namespace selvor::ui::git_diff
