/*
 * Builds the element tree of the extensions tab from values its caller has gathered, without
 * reading the app while it builds. A header with the search box and the filter segments comes
 * first, then a category strip, and the body is either a virtual list or a single message, decided
 * by the card count. The list's row callback takes the cards afresh from `in.cards`, so it copes
 * with an answer that has changed or is gone since the count was taken. Presses travel back to the
 * app through `update`.
 */
#include "features/themes/extensions_page.h"

#include "components/button.h"
#include "domain/text/blank.h"
#include "features/request/request_views.h"
#include "features/settings/settings_views.h"
#include "features/themes/app_themes.h"
#include "features/themes/extension_card.h"
#include "features/themes/theme_services.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "shell/onboarding.h"

#include <array>
#include <set>

namespace selvor::ui {
namespace {

using layout::ExtensionsFilter;

// Used both as the height of each drawn row and as the list's item height. The two must stay
// equal, because a uniform list works out row positions from the item height alone.
constexpr float row_height = 126;

// The icon and the text share one row; the icon is added before the text, so it stands to its
// left.
gui::AnyElement message_line(std::string text, bool failed, const ShellColors &c) {
  auto line = gui::div().id("extensions-message").flex_row().items_center().gap(6).py(16);
  if (failed)
    line.child(gui::svg("icons/stock/warning.svg").size(14).flex_none().color(c.warning));
  return line.child(gui::div().text_size(14).text_color(c.text).child(gui::text(std::move(text))));
}

} // namespace

// `last` is the index of the last segment, not their number: with last = 2, positions 0 and 1 get
// a divider and position 2 gets none.
FilterSegmentLook filter_segment_look(std::size_t position, std::size_t last, bool chosen,
                                      bool dark, const ShellColors &c) {
  const bool divider = position < last;
  // An empty background means no fill at all, so the container's own background shows through.
  if (!chosen)
    return {std::nullopt, c.text, c.element_hover, divider};
  // A tenth of the way from the page background to the accent. The hover colour starts from this
  // tint rather than from the background, so hovering keeps the chosen look.
  const gui::Hsla tint = c.background.towards(c.text_accent, 0.1f);
  // Towards opaque black: darker, and the alpha moves towards 1 by the same part.
  return {tint, c.text_accent, tint.towards(gui::black(), dark ? 0.2f : 0.05f), divider};
}

std::vector<gui::AnyElement> extensions_filter_tabs(ExtensionsFilter chosen, std::size_t last,
                                                    gui::Hsla rule, bool dark, const ShellColors &c,
                                                    const shell::ViewUpdate &update) {
  // The position of a label is also the numeric value of its filter, through the cast below.
  // Reordering the labels or the enum alone would make a press choose another filter than the one
  // written on it.
  static constexpr std::array<const char *, 3> labels{"All", "Installed", "Not Installed"};
  std::vector<gui::AnyElement> out;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto filter = static_cast<ExtensionsFilter>(i);
    const FilterSegmentLook look = filter_segment_look(i, last, filter == chosen, dark, c);
    // The corners are square here because the surrounding strip is rounded and clips its children;
    // rounding each segment would leave gaps at the dividers.
    auto segment = components::button(gui::ElementId("extensions-filter", i), labels[i],
                                      {.height = 30,
                                       .padding_x = 8,
                                       .radius = 0,
                                       .fill = look.background,
                                       .text = look.text,
                                       .text_size = 14,
                                       .fixed = false,
                                       .centred = true,
                                       .hover_fill = look.hover})
                       .on_mouse_down(gui::MouseButton::left,
                                      settings_press(update, [filter](SelvorApp &a, gui::Window &) {
                                        // `filter` is captured by value, since the press comes
                                        // long after this loop has ended.
                                        choose_extensions_filter(a, filter);
                                      }));
    // The edges run top, right, bottom, left, so only the right side is drawn.
    if (look.right_divider)
      segment.border(gui::layout::Edges{0, 1, 0, 0}).border_color(rule);
    out.push_back(std::move(segment));
  }
  return out;
}

// The order of the checks matters: the installed list comes from disk and has its answer whatever
// the gallery's state, so it is settled before the load state is looked at. For example, the
// installed filter during a failed load with a search text gives "No installed extensions that
// match your search."
std::string extensions_empty_message(ExtensionsFilter filter, GalleryLoad load, bool searching) {
  const std::string match = searching ? " that match your search." : ".";
  if (filter == ExtensionsFilter::installed)
    return "No installed extensions" + match;
  // Idle counts as loading, so the page doesn't claim an empty gallery before anything was asked
  // for.
  if (load == GalleryLoad::idle || load == GalleryLoad::loading)
    return "Loading extensions…";
  if (load == GalleryLoad::failed)
    return "Failed to load extensions. Please check your connection and try again.";
  if (filter == ExtensionsFilter::all)
    return "No extensions" + match;
  return "No not installed extensions" + match;
}

gui::AnyElement extensions_page_view(const ExtensionsPageInputs &in, const ShellColors &c,
                                     const shell::ViewUpdate &update) {
  const ExtensionsFilter filter = in.filter;
  const FieldId search = field(FieldKind::ThemeGallerySearch);
  const std::string &search_text = in.search_text;

  auto box =
      gui::div()
          .id("extensions-search")
          .flex_row()
          .items_center()
          .grow()
          .shrink(1)
          .basis(0.f)
          .min_w(384)
          .h(32)
          .pl(6)
          .pr(8)
          .gap(8)
          .rounded(6)
          .border(1)
          .border_color(c.border)
          .child(
              gui::svg("icons/stock/magnifying_glass.svg").size(16).flex_none().color(c.text_muted))
          .child(render_template_field(in.search_field, update, search, search_text,
                                       "Search all extensions…", {}, c)
                     .grow()
                     .h_full()
                     .text_size(14)
                     .border(0)
                     .bg(gui::Hsla{}));
  // The outline and the dividers share this one colour, so the segments read as a single control.
  const gui::Hsla group_border = c.border.with_alpha(0.6f);
  auto chips = gui::div()
                   .id("extensions-filters")
                   .flex_row()
                   .flex_none()
                   .rounded(6)
                   .overflow_hidden()
                   .border(1)
                   .border_color(group_border);
  // The 2 is the index of the third and last label; it has to follow the length of the label
  // array.
  for (auto &segment : extensions_filter_tabs(filter, 2, group_border, in.dark, c, update))
    chips.child(std::move(segment));

  auto header =
      gui::div()
          .flex_col()
          .flex_none()
          .pt(16)
          .px(16)
          .gap(16)
          .child(gui::div().w_full().flex_row().items_center().justify_between().gap(6).child(
              gui::div()
                  .text_size(20.32f)
                  .line_height(gui::LineHeight::px(25.6f))
                  .text_color(c.text)
                  .child(gui::text("Extensions"))))
          .child(gui::div()
                     .w_full()
                     .flex_row()
                     .flex_wrap()
                     .gap(8)
                     .child(std::move(box))
                     .child(std::move(chips)));

  auto categories = gui::div()
                        .flex_row()
                        .flex_none()
                        .items_center()
                        .py(10)
                        .px(16)
                        .gap(8)
                        .border(gui::layout::Edges{0, 0, 1, 0})
                        .border_color(c.border_variant)
                        .child(gui::div()
                                   .id("extensions-category-themes")
                                   .h(22)
                                   .px(4)
                                   .rounded(4)
                                   .flex_row()
                                   .items_center()
                                   .bg(c.element_background)
                                   .text_size(14)
                                   .text_color(c.text_accent)
                                   .child(gui::text("Themes")));

  // A zero basis and zero minimum height let the body take just the height left under the header
  // and the strip. Without them its content could push it taller instead of scrolling inside it.
  auto body = gui::div().flex_col().grow().shrink(1).basis(0.f).min_h(0).overflow_hidden().px(16);
  if (in.count > 0) {
    // The callback holds its own copies of `cards`, `update` and the colours, because it may run
    // after this function has returned and its reference parameters are gone.
    body.child(
        gui::uniform_list(
            "extensions-cards", in.count,
            [cards_now = in.cards, update, c](std::size_t start, std::size_t end, gui::Window &) {
              std::vector<gui::AnyElement> rows;
              // An unset function is treated like an absent answer: no rows are drawn.
              auto cards = cards_now ? cards_now() : std::optional<ExtensionCards>();
              if (!cards)
                return rows;
              // The range was derived from the count at build time, while the rows are those of
              // now. With a count of 10 and 4 cards left, a request for 3 to 8 draws card 3 and
              // stops. The snapshot belongs to this call, so its rows can be moved out.
              for (std::size_t i = start; i < end && i < cards->rows.size(); ++i)
                rows.push_back(
                    gui::div()
                        .id(gui::ElementId("extension-row", i))
                        .w_full()
                        .h(row_height)
                        .pt(16)
                        .child(render_extension_card(cards->installing, i,
                                                     std::move(cards->rows[i]), c, update)));
              return rows;
            })
            .item_height(row_height)
            .track_scroll(in.scroll)
            .grow()
            .min_h(0)
            .pb(16));
  } else {
    const GalleryLoad load = in.load;
    // The installed filter never shows the warning icon, matching its message, which doesn't
    // mention the failed load either.
    const bool failed = filter != ExtensionsFilter::installed && load == GalleryLoad::failed;
    // A search text of blanks alone counts as no search, so the message ends with a plain full
    // stop.
    body.child(message_line(
        extensions_empty_message(filter, load, !trim_unicode(search_text).empty()), failed, c));
  }

  return gui::div()
      .id("extensions-page")
      .flex_col()
      .grow()
      .shrink(1)
      .basis(0.f)
      .min_w(0)
      .min_h(0)
      .bg(c.background)
      .child(std::move(header))
      .child(std::move(categories))
      .child(std::move(body));
}

} // namespace selvor::ui
