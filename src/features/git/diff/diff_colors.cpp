#include "features/git/diff/diff_colors.h"

#include "domain/themes/contrast.h"
#include "features/git/diff/line_rows.h"
#include "features/themes/themes.h"

#include <vector>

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
  c.dark = t.appearance == ThemeAppearance::dark;
  // The numbers and the code are read on the changed rows' tints too: a light theme's strong
  // red takes a little from each colour, which is then shaded just enough to read.
  std::vector<ThemeRgba> rows{t.background};
  for (const auto kind : {::selvor::git::LineKind::add, ::selvor::git::LineKind::remove})
    for (const bool staged : {false, true})
      if (const auto row = line_tint(kind, staged, false, c).background)
        rows.push_back(theme_rgba(row->to_rgba()));
  // A little over 4.5:1: a colour that reads just at it can fall under once drawn as HSLA.
  constexpr float readable = 4.55f;
  const ThemeRgba shade = c.dark ? ThemeRgba{1, 1, 1, 1} : ThemeRgba{0, 0, 0, 1};
  for (std::size_t i = 0; i < kinds.size(); ++i)
    c.syntax[i] = theme_hsla(readable_toward(kinds[i], shade, rows, readable));
  c.line_number = theme_hsla(readable_toward(t.line_number, t.text, rows, readable));
  return c;
}

DiffColors diff_colors(const SelvorApp &app) { return diff_colors_of(theme_colors(app)); }

} // namespace selvor::ui::git_diff
