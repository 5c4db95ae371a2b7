/*
 * Turns a parsed theme record into the full set of colours the program draws with. Two tables work
 * in step: fields names each colour and its member, and the row of the same index in rows() says
 * which theme keys set it, what its default is and how it can be derived. resolve_theme settles
 * the background, text and accent first, since the rules mix those three, then fills the members
 * in index order, as later rows read earlier results. fallback_theme_colors gives a light set that
 * needs no theme record.
 */
#include "domain/themes/theme_colors.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace selvor {

namespace {

using F = ThemeColors;

// A position here is the row number used throughout: background is 8, text 20, accent 23, success
// 29. A new colour goes in at the same place in rows(), and an insertion before the end shifts the
// row_ constants, the source numbers of the field_alpha rules and the numbers in
// fallback_theme_colors.
constexpr std::array<ThemeColorField, theme_color_count> fields{{
    {"syntax_property", &F::syntax_property},
    {"syntax_string", &F::syntax_string},
    {"syntax_number", &F::syntax_number},
    {"syntax_keyword", &F::syntax_keyword},
    {"syntax_punctuation", &F::syntax_punctuation},
    {"syntax_comment", &F::syntax_comment},
    {"syntax_type", &F::syntax_type},
    {"syntax_title", &F::syntax_title},
    {"background", &F::background},
    {"panel_background", &F::panel_background},
    {"title_bar_background", &F::title_bar_background},
    {"status_bar_background", &F::status_bar_background},
    {"elevated_surface_background", &F::elevated_surface_background},
    {"element_background", &F::element_background},
    {"element_hover", &F::element_hover},
    {"element_selected", &F::element_selected},
    {"border", &F::border},
    {"border_variant", &F::border_variant},
    {"border_focused", &F::border_focused},
    {"shadow", &F::shadow},
    {"text", &F::text},
    {"text_muted", &F::text_muted},
    {"text_placeholder", &F::text_placeholder},
    {"accent", &F::accent},
    {"accent_text", &F::accent_text},
    {"accent_surface", &F::accent_surface},
    {"accent_selection", &F::accent_selection},
    {"accent_selection_soft", &F::accent_selection_soft},
    {"accent_tint", &F::accent_tint},
    {"success", &F::success},
    {"warning", &F::warning},
    {"info", &F::info},
    {"magenta", &F::magenta},
    {"error", &F::error},
    {"error_bright", &F::error_bright},
    {"vcs_added", &F::vcs_added},
    {"vcs_modified", &F::vcs_modified},
    {"vcs_deleted", &F::vcs_deleted},
    {"vcs_conflict", &F::vcs_conflict},
    {"panel_focused_border", &F::panel_focused_border},
    {"info_background", &F::info_background},
    {"warning_border", &F::warning_border},
    {"warning_background", &F::warning_background},
    {"text_disabled", &F::text_disabled},
    {"element_active", &F::element_active},
    {"app_background", &F::app_background},
    {"success_tint", &F::success_tint},
    {"success_tint_strong", &F::success_tint_strong},
    {"warning_tint", &F::warning_tint},
    {"warning_tint_strong", &F::warning_tint_strong},
    {"info_tint", &F::info_tint},
    {"info_tint_strong", &F::info_tint_strong},
    {"magenta_tint", &F::magenta_tint},
    {"magenta_tint_strong", &F::magenta_tint_strong},
    {"error_tint", &F::error_tint},
    {"error_tint_strong", &F::error_tint_strong},
    {"vcs_word_added", &F::vcs_word_added},
    {"vcs_word_deleted", &F::vcs_word_deleted},
    {"line_number", &F::line_number},
    {"created", &F::created},
    {"modified", &F::modified},
    {"conflict", &F::conflict},
    {"conflict_marker_ours", &F::conflict_marker_ours},
    {"conflict_marker_theirs", &F::conflict_marker_theirs},
}};

// How a row is derived from the theme's base colours when no key of it is set.
enum class Derive : std::uint8_t {
  // The row takes its fixed default when no key is set.
  none,
  // A named #202020 in a dark theme gives 32 * 0.88 = 28, so #1c1c1c; a named #f0f0f0 in a light
  // one gives 240 * 0.96 = 230, so #e6e6e6.
  toward_black, // mix(B, black, 0.12 dark / 0.04 light)
  // With B black and T white, the border's 0.16 gives 0.16 * 255 = 41, so #292929.
  mix_bt,       // mix(B, T, t)
  // With B black, T white and A pure red, the inner mix gives 40.8 a channel and the outer one
  // #941414.
  focused,      // mix(mix(B, T, 0.16), A, 0.5)
  accent_text,  // mix(T, A, 0.86)
  // mix(B, A, 0.10)
  accent_surface,
  accent_alpha, // A with alpha t
  // Needs accent_surface to be filled already. As that holds a tenth of the accent, the result
  // carries 3.6% of it.
  accent_tint,  // mix(B, accent_surface, 0.36)
  accent,       // A
  // Replaces the source's alpha and does not multiply it, so a translucent source ends up with
  // alpha t as well.
  field_alpha,  // the row `source` with alpha t
};

// One colour's recipe. The keys are tried from the left and the first empty one ends the list, so
// a gap would hide the keys after it. With syntax set they are looked up among the theme's syntax
// styles instead of its colours.
struct Row {
  std::array<std::string_view, 4> keys{};
  bool syntax = false;
  Derive derive = Derive::none;
  float t = 0;
  // An index into fields, which has to be lower than the row's own, because resolve_theme fills
  // the members in order and would otherwise read one that is not set yet.
  std::size_t source = 0;
  // 0 means the row has no fixed default and always takes its rule.
  std::uint32_t dark = 0;
  std::uint32_t light = 0;
};

using K = std::array<std::string_view, 4>;

Row syn(K keys, std::uint32_t dark, std::uint32_t light) {
  return {keys, true, {}, 0, 0, dark, light};
}
// No rule: the row takes the first key that is set, else its default, even when the theme names
// its own background and text.
Row key(K keys, std::uint32_t dark, std::uint32_t light) {
  return {keys, false, {}, 0, 0, dark, light};
}
// The rule replaces the defaults once the theme names a background or text; otherwise the given
// dark or light value holds.
Row mixed(K keys, float t, std::uint32_t dark, std::uint32_t light) {
  return {keys, false, Derive::mix_bt, t, 0, dark, light};
}
// No keys and both defaults 0, so resolve_theme derives the row for each theme, whatever the theme
// names.
Row rule(Derive d, float t = 0, std::size_t source = 0) { return {{}, false, d, t, source, 0, 0}; }

const std::array<Row, theme_color_count> &rows() {
  // Built once, on the first call, and then shared; the order must match fields entry by entry, as
  // nothing but the index ties the two together.
  static const std::array<Row, theme_color_count> table{{
      syn({"property", "attribute", "label"}, 0x8bb5faff, 0x1b66f8ff),
      syn({"string", "string.special", "text.literal"}, 0xa6e4a2ff, 0x42a228ff),
      syn({"number", "constant"}, 0xea9fabff, 0xe94554ff),
      syn({"boolean", "constant", "keyword"}, 0xcca7f8ff, 0x8737edff),
      syn({"punctuation", "punctuation.delimiter", "operator"}, 0x949ab5ff, 0x7c7f92ff),
      syn({"comment", "comment.doc"}, 0xbbc3dfff, 0x5b5e77ff),
      syn({"tag", "constructor", "type"}, 0x8bb5faff, 0x1b66f8ff),
      syn({"title", "type", "constructor"}, 0xcca7f8ff, 0x8737edff),
      key({"editor.background", "background"}, 0x1d1d2dff, 0xeef2f9ff),
      {{"panel.background", "surface.background"},
       false,
       Derive::toward_black,
       0,
       0,
       0x191928ff,
       0xe4e8efff},
      {{"title_bar.background"}, false, Derive::toward_black, 0, 0, 0x1a1a29ff, 0xe7eaf1ff},
      {{"status_bar.background"}, false, Derive::toward_black, 0, 0, 0x191928ff, 0xe4e8efff},
      mixed({"elevated_surface.background"}, 0.05f, 0x252536ff, 0xe1e4ebff),
      mixed({"element.background"}, 0.02f, 0x1f1f2fff, 0xebeef5ff),
      mixed({"element.hover"}, 0.07f, 0x2a2b3bff, 0xdde1eaff),
      mixed({"element.selected", "element.selection_background"}, 0.10f, 0x2e2f40ff, 0xd7dbe6ff),
      mixed({"border"}, 0.16f, 0x363849ff, 0xcdd1ddff),
      mixed({"border.variant"}, 0.09f, 0x282939ff, 0xdbdfe6ff),
      {{"border.focused"}, false, Derive::focused, 0, 0, 0xb4befeff, 0x7287fdff},
      key({}, 0x00000066, 0x0000001f),
      key({"text"}, 0xced7f3ff, 0x4d5069ff),
      mixed({"text.muted"}, 0.85f, 0xbbc3dfff, 0x5b5e77ff),
      mixed({"text.placeholder", "text.disabled"}, 0.65f, 0x949ab5ff, 0x7c7f92ff),
      key({"text.accent"}, 0xcca7f8ff, 0x8737edff),
      rule(Derive::accent_text),
      rule(Derive::accent_surface),
      rule(Derive::accent_alpha, 0.32f),
      rule(Derive::accent_alpha, 0.18f),
      rule(Derive::accent_tint),
      key({"created", "success", "terminal.ansi.green"}, 0xa6e4a2ff, 0x42a228ff),
      // The version-control key before the terminal's, here and for error: one resolved set
      // serves every view, and the loader's order is the one themes were written against.
      key({"warning", "modified", "terminal.ansi.yellow"}, 0xf9e2b0ff, 0xde8d18ff),
      key({"info", "hint", "terminal.ansi.blue"}, 0x8bb5faff, 0x1b66f8ff),
      {{"terminal.ansi.magenta"}, false, Derive::accent, 0, 0, 0, 0},
      key({"error", "deleted", "terminal.ansi.red"}, 0xf58ca9ff, 0xd40237ff),
      key({"terminal.ansi.bright_red", "error", "deleted", "terminal.ansi.red"}, 0xea9fabff,
          0xe94554ff),
      key({"version_control.added", "created", "success", "terminal.ansi.green"}, 0xa6e4a2ff,
          0x42a228ff),
      key({"version_control.modified", "modified", "warning", "terminal.ansi.yellow"}, 0xf9e2b0ff,
          0xde8d18ff),
      key({"version_control.deleted", "deleted", "error", "terminal.ansi.red"}, 0xf58ca9ff,
          0xd40237ff),
      mixed({"version_control.conflict", "ignored", "text.disabled", "text.placeholder"}, 0.65f,
            0x949ab5ff, 0x7c7f92ff),
      key({"panel.focused_border"}, 0x2870bdff, 0x0588f0ff),
      key({"info.background"}, 0x74ade81a, 0xe2e2faff),
      key({"warning.border"}, 0x5d4c2fff, 0xf4e7d1ff),
      key({"warning.background"}, 0xdec1841a, 0xfaf2e6ff),
      mixed({"text.disabled", "text.placeholder"}, 0.65f, 0x949ab5ff, 0x7c7f92ff),
      mixed({"element.active"}, 0.14f, 0x34354aff, 0xd0d4dfff),
      mixed({"background"}, 0.05f, 0x252536ff, 0xe1e4ebff),
      rule(Derive::field_alpha, 0.10f, 29),
      rule(Derive::field_alpha, 0.28f, 29),
      rule(Derive::field_alpha, 0.12f, 30),
      rule(Derive::field_alpha, 0.28f, 30),
      rule(Derive::field_alpha, 0.10f, 31),
      rule(Derive::field_alpha, 0.28f, 31),
      rule(Derive::field_alpha, 0.10f, 32),
      rule(Derive::field_alpha, 0.28f, 32),
      rule(Derive::field_alpha, 0.10f, 33),
      rule(Derive::field_alpha, 0.28f, 33),
      key({"version_control.word_added"}, 0x2ea04859, 0x2ea04859),
      key({"version_control.word_deleted"}, 0x78081bcc, 0xf85149cc),
      mixed({"editor.line_number"}, 0.4f, 0x4e5a5fff, 0xb4b4bbff),
      key({"created"}, 0xa1c181ff, 0x669f59ff),
      key({"modified"}, 0xdec184ff, 0xa48819ff),
      key({"conflict"}, 0xdec184ff, 0xa48819ff),
      key({"version_control.conflict_marker.ours"}, 0xa1c1811a, 0xa1c1811a),
      key({"version_control.conflict_marker.theirs"}, 0x74ade81a, 0x74ade81a),
  }};
  return table;
}

// Rows that resolve_theme treats apart from the rest; the numbers are positions in fields and
// rows().
constexpr std::size_t row_background = 8, row_text = 20, row_accent = 23, row_selected = 15,
                      row_info_background = 40, row_warning_background = 42;

constexpr std::array<ThemeRgba, theme_accent_slots> default_accents{{
    theme_rgba(0x0090ffff),
    theme_rgba(0xf76b15ff),
    theme_rgba(0xd6409fff),
    theme_rgba(0xbdee63ff),
    theme_rgba(0x8e4ec6ff),
    theme_rgba(0xffc53dff),
    theme_rgba(0x29a383ff),
    theme_rgba(0xe54d2eff),
    theme_rgba(0x00a2c7ff),
    theme_rgba(0x978365ff),
    theme_rgba(0x46a758ff),
    theme_rgba(0x3e63ddff),
    theme_rgba(0x5b5bd6ff),
}};

ThemeRgba from(ThemeColor c) {
  return {static_cast<float>(c.red) / 255.f, static_cast<float>(c.green) / 255.f,
          static_cast<float>(c.blue) / 255.f, static_cast<float>(c.alpha) / 255.f};
}

// A straight line per channel, alpha included: t = 0 gives x, t = 1 gives y, so a translucent
// theme colour makes its mixtures partly translucent too.
ThemeRgba mix(ThemeRgba x, ThemeRgba y, float t) {
  return {x.red + (y.red - x.red) * t, x.green + (y.green - x.green) * t,
          x.blue + (y.blue - x.blue) * t, x.alpha + (y.alpha - x.alpha) * t};
}

ThemeRgba with_alpha(ThemeRgba c, float a) {
  c.alpha = a;
  return c;
}

std::optional<ThemeRgba> style_key(const ThemeStyle &style, std::string_view k) {
  if (auto c = theme_color_lookup(style.colors, k))
    return from(*c);
  return std::nullopt;
}

// Reads the first player alone, and gives nothing when there are no players, the member is unset
// or not a string, or its text does not parse. The caller can then go on to its next choice.
std::optional<ThemeRgba> player_color(const ThemeStyle &style,
                                      std::optional<JsonValue> PlayerColors::*member) {
  if (style.players.empty())
    return std::nullopt;
  const auto &value = style.players.front().*member;
  if (!value || !value->is_string())
    return std::nullopt;
  if (auto c = parse_theme_color(value->text()))
    return from(*c);
  return std::nullopt;
}

std::optional<ThemeRgba> first_of(const ThemeStyle &style, const Row &row) {
  // Counts the keys before the first empty one, so that the span below holds no blank names. Rows
  // without keys, such as the shadow and the tints, stop here and go on to a default or rule.
  std::size_t n = 0;
  while (n < row.keys.size() && !row.keys[n].empty())
    ++n;
  if (n == 0)
    return std::nullopt;
  const std::span<const std::string_view> keys(row.keys.data(), n);
  // Syntax rows hand over the whole key list in one lookup, while the others are tried key by key,
  // left to right.
  if (row.syntax) {
    if (auto c = lookup_theme_syntax_color(keys, style.syntax))
      return from(*c);
    return std::nullopt;
  }
  for (std::string_view k : keys)
    if (auto c = style_key(style, k))
      return c;
  return std::nullopt;
}

} // namespace

// Walks the field table, so a colour added to the struct takes part once it has an entry there.
// The accent slots are compared in full, those past accent_count too.
bool ThemeColors::operator==(const ThemeColors &other) const {
  for (const auto &f : fields)
    if (!(this->*f.member == other.*f.member))
      return false;
  return accents == other.accents && accent_count == other.accent_count;
}

const std::array<ThemeColorField, theme_color_count> &theme_color_fields() { return fields; }

ThemeEntry resolve_theme(const ThemeRecord &theme) {
  const ThemeStyle &style = theme.style;
  const bool dark = theme.appearance == ThemeAppearance::dark;
  const auto &table = rows();
  auto fixed = [&](std::size_t i) { return theme_rgba(dark ? table[i].dark : table[i].light); };

  ThemeEntry entry{theme.name, {}, {}};
  ThemeColors &c = entry.colors;
  c.appearance = theme.appearance;
  c.background_appearance = style.background_appearance.value_or(WindowBackground::opaque);

  // These two are kept as optionals because the loop needs to know whether the theme named them,
  // not just their values. "editor.background" wins over "background" here, as it comes first in
  // its row.
  const auto named_b = first_of(style, table[row_background]);
  const auto named_t = first_of(style, table[row_text]);
  // One of the two is enough: a theme that sets just its text colour has its border mixed from the
  // default background and that text.
  const bool base_named = named_b || named_t;
  const ThemeRgba b = named_b.value_or(fixed(row_background));
  const ThemeRgba t = named_t.value_or(fixed(row_text));

  // The defaults go in first and the theme's valid accents overwrite them from the front. Entries
  // that are not strings or do not parse leave no gap: a bad one followed by two good ones fills
  // slots 0 and 1 and makes the count 2, with defaults still lying in the later slots.
  c.accents = default_accents;
  std::size_t valid = 0;
  for (const JsonValue &v : style.accents) {
    // Stops before a write past the last slot when a theme lists more accents than there is room
    // for.
    if (valid == theme_accent_slots)
      break;
    if (!v.is_string())
      continue;
    if (auto parsed = parse_theme_color(v.text()))
      c.accents[valid++] = from(*parsed);
  }
  // With no valid accent the count covers the defaults, so it does not come out as 0.
  c.accent_count = valid == 0 ? theme_accent_slots : valid;

  // The accent comes from "text.accent", else the first valid theme accent, else the first
  // player's cursor, else the default. The test is on valid, because accents[0] holds a default
  // even when the theme gives none.
  ThemeRgba a = fixed(row_accent);
  if (auto k = style_key(style, "text.accent"))
    a = *k;
  else if (valid > 0)
    a = c.accents[0];
  else if (auto cursor = player_color(style, &PlayerColors::cursor))
    a = *cursor;

  // Index order matters: accent_tint at 28 reads accent_surface at 25, and the tints at 46 to 55
  // read the colours at 29 to 33.
  for (std::size_t i = 0; i < theme_color_count; ++i) {
    const Row &row = table[i];
    ThemeRgba &out = c.*fields[i].member;
    if (i == row_background) {
      out = b;
      continue;
    }
    if (i == row_text) {
      out = t;
      continue;
    }
    // The value settled above is used, since a key lookup would miss an accent that came from the
    // accent list or the cursor.
    if (i == row_accent) {
      out = a;
      continue;
    }
    std::optional<ThemeRgba> found = first_of(style, row);
    // A theme without either selection key can still give its selection through its first player.
    if (!found && i == row_selected)
      found = player_color(style, &PlayerColors::selection);
    // With no background key of its own, the notice takes the theme's "info" or "warning" at a
    // quarter alpha: #3366ccff becomes #3366cc40. This comes before the default, so a theme's own
    // hue wins over the fixed one.
    if (!found && (i == row_info_background || i == row_warning_background))
      if (auto base = style_key(style, i == row_info_background ? "info" : "warning"))
        found = with_alpha(*base, 0.25f);
    if (found) {
      out = *found;
      continue;
    }
    const bool rule_only = row.dark == 0 && row.light == 0;
    // A default holds when the row has no rule, or when it has a default and the theme names
    // neither background nor text, so built-in shades stay together. A theme that sets nothing but
    // "border" keeps the default muted text, yet its accent_surface is still mixed, as that row
    // has no default.
    if (row.derive == Derive::none || (!rule_only && !base_named)) {
      out = fixed(i);
      continue;
    }
    switch (row.derive) {
    case Derive::toward_black:
      out = mix(b, ThemeRgba{0, 0, 0, 1}, dark ? 0.12f : 0.04f);
      break;
    case Derive::mix_bt:
      out = mix(b, t, row.t);
      break;
    case Derive::focused:
      out = mix(mix(b, t, 0.16f), a, 0.5f);
      break;
    case Derive::accent_text:
      out = mix(t, a, 0.86f);
      break;
    case Derive::accent_surface:
      out = mix(b, a, 0.10f);
      break;
    case Derive::accent_alpha:
      out = with_alpha(a, row.t);
      break;
    case Derive::accent_tint:
      out = mix(b, c.accent_surface, 0.36f);
      break;
    case Derive::accent:
      out = a;
      break;
    case Derive::field_alpha:
      // The source is taken as resolved, whether from a key, a default or a rule, so a tint
      // follows its colour: alpha 0.10 over success #42a228 gives #42a2281a.
      out = with_alpha(c.*fields[row.source].member, row.t);
      break;
    case Derive::none:
      break;
    }
  }
  return entry;
}

const ThemeColors &fallback_theme_colors() {
  // Built on the first call and kept for the rest of the program, so callers may hold on to the
  // reference.
  static const ThemeColors colors = [] {
    ThemeColors c;
    const auto &table = rows();
    for (std::size_t i = 0; i < theme_color_count; ++i)
      c.*fields[i].member = theme_rgba(table[i].light);
    // Rows whose light value is 0 have no colour to copy in the loop above, so they are given
    // here: 24 to 28, 32 and 46 to 55. Rows 35 to 38 do have one, which these values replace. A
    // new row without a light default needs an entry in this list.
    const std::pair<std::size_t, std::uint32_t> given[] = {
        {24, 0x7a42dcff}, {25, 0xdae4fcff}, {26, 0x8737ed52}, {27, 0x8737ed2e}, {28, 0xe7edfaff},
        {32, 0x8737edff}, {35, 0x27a657ff}, {36, 0xd3b020ff}, {37, 0xe06c76ff}, {38, 0x7e8086ff},
        {46, 0x42a2281a}, {47, 0x42a22847}, {48, 0xde8d181f}, {49, 0xde8d1847}, {50, 0x1b66f81a},
        {51, 0x1b66f847}, {52, 0x8737ed1a}, {53, 0x8737ed47}, {54, 0xd402371a}, {55, 0xd4023747},
    };
    for (const auto &[row, value] : given)
      c.*fields[row].member = theme_rgba(value);
    c.accents = default_accents;
    c.accent_count = theme_accent_slots;
    c.background_appearance = WindowBackground::opaque;
    c.appearance = ThemeAppearance::light;
    return c;
  }();
  return colors;
}

std::string theme_rgba_text(ThemeRgba c) {
  auto byte = [](float v) {
    // Clamped before the scaling, so that a channel outside 0 to 1 still prints as two digits: 1.2
    // gives "ff" and 0.5 gives 127.5, rounded to 128, "80".
    return static_cast<unsigned>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
  };
  return fmt::format("#{:02x}{:02x}{:02x}{:02x}", byte(c.red), byte(c.green), byte(c.blue),
                     byte(c.alpha));
}

} // namespace selvor
