/*
 * Collects the themes the program offers and passes the Extensions page's requests on to the
 * gallery. Built-in families are loaded and made readable first, then the user's folders are
 * loaded into the same list, so a user's colours stay as written. The gallery methods share one
 * GalleryState and use themes_folder() as the place to install to and remove from. The free
 * functions at the end are what the cards call; they find the registry through the app's services.
 */
#include "features/themes/app_themes.h"

#include "app/selvor_app.h"
#include "assets/embedded_files.h"
#include "core/storage/data_root.h"
#include "domain/themes/contrast.h"
#include "domain/themes/theme_folders.h"
#include "features/themes/gallery_operations.h"
#include "platform/environment.h"

#include <algorithm>
#include <array>

namespace selvor {

std::array<std::string_view, 3> embedded_theme_documents() {
  std::array<std::string_view, 3> docs{};
  const char *paths[] = {"themes/ayu.json", "themes/gruvbox.json", "themes/one.json"};
  // A file that is not found leaves an empty view in its slot, so the others keep their positions.
  for (std::size_t i = 0; i < docs.size(); ++i)
    if (const auto *file = assets::find_embedded_file(paths[i]))
      docs[i] = file->bytes;
  return docs;
}

std::vector<std::filesystem::path> AppThemes::user_theme_folders() {
  return selvor::user_theme_folders(data_root_.value_or(data_root()), [](const char *name) {
    return platform::environment_value(name);
  });
}

void make_theme_text_readable(ThemeColors &t) {
  // The text colour is settled first because the muted, placeholder and line-number colours below
  // are moved towards its new value.
  const auto surfaces = text_surfaces(t);
  // The contrast ratio WCAG asks of normal-size text at level AA.
  constexpr float readable = 4.5f;
  t.text = readable_toward(t.text, t.text, surfaces, readable);
  for (ThemeRgba ThemeColors::*m :
       {&ThemeColors::text_muted, &ThemeColors::text_placeholder, &ThemeColors::line_number})
    t.*m = readable_toward(t.*m, t.text, surfaces, readable);
  // Coloured texts are shaded rather than mixed into the text: where the text itself only just
  // reads (Ayu Light), mixing would turn every key and string into the text's own grey.
  const ThemeRgba shade =
      t.appearance == ThemeAppearance::light ? ThemeRgba{0, 0, 0, 1} : ThemeRgba{1, 1, 1, 1};
  // Only the members listed here are adjusted, so a new coloured text has to be added to this list
  // to get the same treatment.
  for (ThemeRgba ThemeColors::*m :
       {&ThemeColors::syntax_property, &ThemeColors::syntax_string, &ThemeColors::syntax_number,
        &ThemeColors::syntax_keyword, &ThemeColors::syntax_punctuation,
        &ThemeColors::syntax_comment, &ThemeColors::syntax_type, &ThemeColors::syntax_title,
        &ThemeColors::created, &ThemeColors::modified, &ThemeColors::conflict})
    t.*m = readable_toward(t.*m, shade, surfaces, readable);
}

ThemeList AppThemes::builtin_theme_families(const std::vector<std::filesystem::path> &folders) {
  const auto docs = embedded_theme_documents();
  // The files we ship keep the format a user's theme has; the colours they give are made to
  // read here, and a user's own theme of the same name still replaces them as it is.
  ThemeList list = selvor::builtin_theme_families(docs, {});
  // Has to happen before the folders are loaded; afterwards the list would also hold the user's
  // themes and their colours would be changed too.
  for (ThemeEntry &entry : list.entries)
    make_theme_text_readable(entry.colors);
  // A file left out is said in the window too, not only on standard error.
  std::vector<std::string> skipped;
  for (const auto &folder : folders)
    load_theme_folder(list, folder, [&](std::string_view line) {
      // The line is only a view passed to the callback, so a copy is kept for the window.
      theme_diagnostics_to_stderr(line);
      skipped.emplace_back(line);
    });
  list.skipped = std::move(skipped);
  return list;
}

std::filesystem::path AppThemes::themes_folder() const {
  return data_root_.value_or(data_root()) / "themes";
}

void AppThemes::activate_extensions_tab(SelvorApp &app) {
  gallery::open_extensions_tab(app, gallery_, themes_folder());
}
bool AppThemes::theme_gallery_shown(const SelvorApp &app) {
  return gallery::extensions_tab_active(app);
}
void AppThemes::close_theme_gallery(SelvorApp &app) { gallery::close_extensions_tab(app); }
void AppThemes::search_theme_gallery(SelvorApp &app) {
  gallery::fetch_gallery_listing(app, gallery_);
}
std::vector<ExtensionRow> AppThemes::extension_rows(const SelvorApp &app) {
  return gallery::extension_rows(app, gallery_);
}
// Flattens each row into plain strings for display, with missing values as empty text. Authors "A"
// and "B" become "A, B".
std::vector<ExtensionCard> AppThemes::visible_extension_cards(const SelvorApp &app) {
  std::vector<ExtensionCard> cards;
  for (ExtensionRow &row : extension_rows(app)) {
    ExtensionCard card;
    card.id = row.id;
    card.name = row.name;
    for (const std::string &a : row.authors)
      card.author += (card.author.empty() ? "" : ", ") + a;
    card.description = row.description.value_or("");
    card.repository_url = row.repository.value_or("");
    card.installed = row.installed_version.has_value();
    // Both versions must be known, and they are compared for difference, not order: 1.3 listed
    // with 1.2 installed is upgradable, while an extension with no listed version is not.
    card.upgradable =
        row.version && row.installed_version && *row.version != *row.installed_version;
    // The listed version is preferred; the installed one stands in when the listing has none.
    card.version = row.version.value_or(row.installed_version.value_or(""));
    cards.push_back(std::move(card));
  }
  return cards;
}
GalleryLoad AppThemes::gallery_load(const SelvorApp &) { return gallery_.status; }
bool AppThemes::extension_operation_running(const SelvorApp &, const std::string &id) {
  return gallery_.installing.contains(id);
}
// The choice is made from the installed list at the moment of the press, by folder name. An
// extension that could be upgraded is installed too, so this button removes it. Both branches call
// virtual methods, so a subclass that overrides them sees these presses.
void AppThemes::press_extension_button(SelvorApp &app, const std::string &id) {
  if (std::ranges::any_of(gallery_.installed,
                          [&](const ThemeExtensionMeta &e) { return e.folder_name == id; }))
    uninstall_gallery_extension(app, id);
  else
    install_gallery_extension(app, id);
}
void AppThemes::install_gallery_extension(SelvorApp &app, const std::string &id) {
  gallery::install_gallery_extension(app, gallery_, id, themes_folder());
}
void AppThemes::uninstall_gallery_extension(SelvorApp &app, const std::string &id) {
  gallery::uninstall_gallery_extension(app, gallery_, id, themes_folder());
}

gui::Hsla theme_hsla(ThemeRgba c) { return gui::Hsla::from_rgba(c.red, c.green, c.blue, c.alpha); }

const ThemeColors &theme_colors(const SelvorApp &app) { return theme_colors_in_use(app.themes); }

bool theme_is_light(const SelvorApp &app) {
  return theme_colors(app).appearance == ThemeAppearance::light;
}

// Serves both Install and Upgrade. The cast gives null for another theme service or for none at
// all, and the press then does nothing.
void install_card_extension(SelvorApp &app, const std::string &id) {
  if (auto *registry = dynamic_cast<AppThemes *>(app.services.themes.get()))
    registry->install_gallery_extension(app, id);
}

void uninstall_card_extension(SelvorApp &app, const std::string &id) {
  if (auto *registry = dynamic_cast<AppThemes *>(app.services.themes.get()))
    registry->uninstall_gallery_extension(app, id);
}

// The scroll position is reset because the new filter may show fewer cards than had been scrolled
// past.
void choose_extensions_filter(SelvorApp &app, layout::ExtensionsFilter filter) {
  app.layout.extensions_filter = filter;
  app.layout.extension_cards_scroll.set_offset({0, 0});
}

} // namespace selvor
