#include "features/git/diff/diff_colors.h"

#include "features/themes/themes.h"

namespace selvor::ui::git_diff {

DiffColors diff_colors_of(const ThemeColors &t) {
  DiffColors c;
  c.git = git::git_colors_of(t);
  c.theme = t;
  c.line_number = theme_hsla(t.line_number);
  c.word_added = theme_hsla(t.vcs_word_added);
  c.word_deleted = theme_hsla(t.vcs_word_deleted);
  c.conflict_ours = theme_hsla(t.conflict_marker_ours);
  c.conflict_theirs = theme_hsla(t.conflict_marker_theirs);
  c.created = theme_hsla(t.created);
  c.modified = theme_hsla(t.modified);
  c.conflict = theme_hsla(t.conflict);
  const std::array kinds{t.syntax_property,    t.syntax_string,  t.syntax_number, t.syntax_keyword,
                         t.syntax_punctuation, t.syntax_comment, t.syntax_type,   t.syntax_title};
  for (std::size_t i = 0; i < kinds.size(); ++i)
    c.syntax[i] = theme_hsla(kinds[i]);
  c.dark = t.appearance == ThemeAppearance::dark;
  return c;
}

DiffColors diff_colors(const SelvorApp &app) { return diff_colors_of(theme_colors(app)); }

} // namespace selvor::ui::git_diff
