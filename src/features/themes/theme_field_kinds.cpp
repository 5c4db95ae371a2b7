// The theme selector's and the theme gallery's searches.
#include "app/selvor_app.h"
#include "features/themes/theme_services.h"
#include "shell/field_kinds.h"

#include <array>

namespace selvor::shell {
namespace {

void search_gallery(SelvorApp &app, FieldId) {
  // Every edit of the gallery's search asks again; only the newest answer applies.
  if (app.services.themes)
    app.services.themes->search_theme_gallery(app);
}

const char *search_gallery_on_enter(SelvorApp &app, EnterKey) {
  app.services.themes->search_theme_gallery(app);
  return "search_theme_gallery";
}

std::array<FieldKindRow, 2> make_rows() {
  FieldKindRow gallery;
  gallery.kind = FieldKind::ThemeGallerySearch;
  gallery.takes_tab = false;
  gallery.enter = search_gallery_on_enter;
  gallery.after_edit = search_gallery;
  FieldKindRow selector;
  selector.kind = FieldKind::ThemeSelectorSearch;
  selector.placeholder = "Select Theme…";
  selector.takes_tab = false;
  selector.kept_in_step = true;
  return {gallery, selector};
}

const std::array<FieldKindRow, 2> rows = make_rows();

} // namespace

std::span<const FieldKindRow> theme_field_kinds() { return rows; }

} // namespace selvor::shell
