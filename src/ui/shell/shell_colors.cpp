/*
 * Makes the shell's colour set in one of three ways: the built-in dark colours, a theme's colour
 * table, or a small palette. The last two start from a copy of the built-in set and write over it,
 * so a colour the theme or palette does not give keeps its built-in value.
 */
#include "ui/shell/shell_colors.h"

#include <string_view>

namespace selvor::ui {

namespace {

gui::Hsla rgba(std::uint32_t v) { return gui::Hsla::from_rgba(v); }

ShellColors built_in() {
  ShellColors c;
  c.background = rgba(0x1e1f24ff);
  c.panel_background = rgba(0x222329ff);
  c.title_bar_background = rgba(0x26272eff);
  c.status_bar_background = rgba(0x26272eff);
  c.elevated_surface_background = rgba(0x2b2d35ff);
  c.element_background = rgba(0x2f313aff);
  c.element_hover = rgba(0x363945ff);
  c.element_selected = rgba(0x3d4150ff);
  c.element_active = rgba(0x454a5bff);
  c.border = rgba(0x383b46ff);
  c.border_variant = rgba(0x30323cff);
  c.border_focused = rgba(0x5b7fd6ff);
  c.text = rgba(0xdcdfe6ff);
  c.text_muted = rgba(0x9aa0aeff);
  c.text_placeholder = rgba(0x6c7283ff);
  c.text_accent = rgba(0x7aa2f7ff);
  c.info_background = rgba(0x2a3550ff);
  c.success = rgba(0x8bc48aff);
  c.warning = rgba(0xe0b15cff);
  c.error = rgba(0xe06c6cff);
  c.info = rgba(0x6fa8dcff);
  c.magenta = rgba(0xc678ddff);
  return c;
}

// A key the table lacks leaves `out` as it was; the calls below rely on this for their fallbacks.
// Channels go from 0..255 to 0..1, so 51 becomes 0.2.
void take(const ThemeColorTable &table, std::string_view key, gui::Hsla &out) {
  if (auto c = theme_color_lookup(table, key))
    out = gui::Hsla::from_rgba(c->red / 255.f, c->green / 255.f, c->blue / 255.f, c->alpha / 255.f);
}

} // namespace

// Built on the first call and kept until the program ends, so the reference may be held.
const ShellColors &default_shell_colors() {
  static const ShellColors colors = built_in();
  return colors;
}

ShellColors shell_colors_from(const ThemeStyle &style) {
  ShellColors c = default_shell_colors();
  const ThemeColorTable &t = style.colors;
  take(t, "editor.background", c.background);
  take(t, "panel.background", c.panel_background);
  take(t, "title_bar.background", c.title_bar_background);
  take(t, "status_bar.background", c.status_bar_background);
  take(t, "elevated_surface.background", c.elevated_surface_background);
  take(t, "element.background", c.element_background);
  take(t, "element.hover", c.element_hover);
  take(t, "element.selected", c.element_selected);
  take(t, "element.active", c.element_active);
  take(t, "border", c.border);
  take(t, "border.variant", c.border_variant);
  take(t, "border.focused", c.border_focused);
  take(t, "text", c.text);
  take(t, "text.muted", c.text_muted);
  take(t, "text.placeholder", c.text_placeholder);
  take(t, "text.accent", c.text_accent);
  take(t, "info.background", c.info_background);
  take(t, "success", c.success);
  take(t, "warning", c.warning);
  take(t, "error", c.error);
  // Three keys write the same colour and the last one found wins: "info" over "hint" over the
  // terminal's blue. A theme with only "hint" and the blue gets "hint". Reordering these lines
  // changes the result.
  take(t, "terminal.ansi.blue", c.info);
  take(t, "hint", c.info);
  take(t, "info", c.info);
  take(t, "terminal.ansi.magenta", c.magenta);
  c.background_appearance = style.background_appearance.value_or(WindowBackground::opaque);
  return c;
}

// One panel colour serves the panels, the title bar and the status bar. Colours the palette has no
// entry for, such as hover, selection and warning, stay built-in.
ShellColors shell_colors_over(const ThemePalette &p) {
  ShellColors c = default_shell_colors();
  c.background = p.background;
  c.panel_background = p.panel;
  c.title_bar_background = p.panel;
  c.status_bar_background = p.panel;
  c.border = p.border;
  c.text = p.text;
  c.text_muted = p.muted;
  c.text_accent = p.accent;
  c.error = p.error;
  return c;
}

} // namespace selvor::ui
