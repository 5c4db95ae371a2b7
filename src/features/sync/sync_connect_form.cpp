// The not-connected card and the Connect / Create form of the sync repository.
#include "components/button.h"
#include "components/icon_button.h"
#include "components/segmented_control.h"
#include "components/text_lines.h"
#include "domain/text/blank.h"
#include "features/sync/sync_panel_parts.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "shell/animations.h"
#include "shell/focus.h"

namespace selvor {

// Works out the place from the clock alone and changes nothing, so it can be called at any moment,
// also to find where a running slide has got to. With no start time the highlight is at rest on
// `to`.
SyncModePlace sync_mode_highlight_place(const SyncModeHighlight &h, gui::Instant now) {
  if (!h.start)
    return h.to;
  const double t = std::chrono::duration<double>(now - *h.start).count() /
                   std::chrono::duration<double>(sync_mode_slide).count();
  // Past the end the target itself is returned, so the resting place does not depend on the
  // easing's last value or on rounding.
  if (t >= 1)
    return h.to;
  const float e = shell::ease_out_back_progress(static_cast<float>(t));
  // The progress is not clamped: from x 0 to x 80, a progress of 1.1 gives 88, so an easing that
  // overshoots carries the highlight past its target before it settles.
  return {h.from.x + (h.to.x - h.from.x) * e, h.from.y + (h.to.y - h.from.y) * e,
          h.from.width + (h.to.width - h.from.width) * e};
}

// Returns whether the highlight changed, so repeated reports of the same place cost nothing. The
// first call, while `set` is still false, puts the highlight straight on the target, since there
// is no earlier place to slide from.
bool aim_sync_mode_highlight(SyncModeHighlight &h, SyncConnectMode segment, SyncModePlace target,
                             gui::Instant now, bool animate) {
  if (h.set && h.segment == segment) {
    // The same segment measured anew (the panel resized): a move under way ends there.
    if (h.to == target)
      return false;
    // `from` and `start` are left alone, so the slide keeps its timing and only its end shifts. A
    // highlight already at rest moves to the new place at once.
    h.to = target;
    return true;
  }
  h.segment = segment;
  const bool moves = h.set && animate;
  // Must be computed before `to` and `start` are overwritten, because the place is derived from
  // both. Choosing the other segment halfway through a slide then starts the new one from where
  // the highlight is drawn, without a jump.
  h.from = moves ? sync_mode_highlight_place(h, now) : target;
  h.to = target;
  // Clearing the start when nothing slides also ends an earlier slide that was still running.
  h.start = moves ? std::optional(now) : std::nullopt;
  h.set = true;
  return true;
}

} // namespace selvor

namespace selvor::ui::sync_panel {
namespace {

constexpr const char *new_repo_page = "https://github.com/new";
// Used both as the editor's placeholder and as the text of the unfocused box, so an empty field
// reads the same in either state.
constexpr const char *example_remote = "git@github.com:you/selvor-sync.git";

// Draws the switch from the highlight's current state and passes it a callback that reports each
// segment's measured place. The chosen segment's report reaches `aim_mode_highlight`, which sets
// the target for the highlight.
gui::AnyElement mode_switch(const Frame &f) {
  const gui::Instant now = f.window.now();
  const SyncModeHighlight &h = f.v.state.mode_highlight;
  const bool animate = f.p.animations;
  // With animations off the target is used directly, even if a slide was started before they were
  // turned off.
  const SyncModePlace at = animate ? sync_mode_highlight_place(h, now) : h.to;
  // Another frame is asked for only while the slide lasts. Without this the highlight would stop
  // partway, and without the time limit the window would go on redrawing at rest.
  if (animate && h.start && now - *h.start < sync_mode_slide)
    f.window.request_animation_frame();
  const SyncConnectMode chosen = f.v.state.connect_mode;
  components::SegmentedSwitchMotion motion;
  // Only the chosen segment's place matters: the highlight aims there.
  motion.report_option = [aim = f.in.aim_mode_highlight, chosen](std::size_t index, float left,
                                                                 float width, gui::Window &w) {
    // The index is compared with the enum's numeric value, so the `modes` array below must list
    // the modes in the order of those values.
    if (index != std::size_t(chosen) || !aim)
      return false;
    return aim(chosen, {left, 0, width}, w.now());
  };
  // Until a segment has been measured there is no valid place, so no highlight is passed to the
  // switch.
  if (h.set)
    motion.highlight = std::array<float, 3>{at.x, at.width, 1};
  motion.highlight_id = "sync-form-mode-highlight";
  std::vector<components::SegmentedOption> options;
  const std::pair<SyncConnectMode, const char *> modes[] = {{SyncConnectMode::connect, "Connect"},
                                                            {SyncConnectMode::create, "Create"}};
  for (const auto &[mode, label] : modes)
    options.push_back({gui::ElementId("sync-form-mode", std::size_t(mode)), label, nullptr,
                       chosen == mode, [update = f.p.update, mode](gui::Window &w) {
                         // The mode is captured by value, since the loop variable is gone by the
                         // time a segment is pressed.
                         update([mode](SelvorApp &a, gui::Context<SelvorApp> &) {
                           sync::set_connect_mode(a, mode);
                         });
                         w.refresh();
                       }});
  return components::render_segmented_switch("sync-form-mode", {180.f, 3, 22, 11}, motion,
                                             std::move(options), f.c)
      .access_name("Remote");
}

// Has two forms: a live editor while focused, and otherwise plain text that asks for the URL when
// pressed. The frame around them is shared, so the box does not change size between the two.
gui::AnyElement url_box(const Frame &f) {
  const ShellColors &c = f.c;
  const std::string &text = f.in.url_text;
  const gui::Hsla focused_border = c.border_focused;
  const bool focused = f.in.url_focused;
  auto box = gui::div()
                 .id("sync-url-field")
                 .w_full()
                 .h(28)
                 .min_w(0)
                 .flex_row()
                 .items_center()
                 .px(6)
                 .border(1)
                 .border_color(focused ? c.border_focused : c.border)
                 .rounded(6)
                 .bg(c.background)
                 .cursor_pointer()
                 .hover([=](gui::Style &s) { s.border_color = focused_border; });
  // Both conditions are needed: when the frame supplies no editor, a focused box falls through to
  // the plain text form and can still be pressed.
  if (focused && f.in.url_field)
    return box.child(f.in.url_field(example_remote).grow().shrink().basis(0).min_w(0));
  // Trimmed for display only; the stored text keeps its spaces. A field holding nothing but spaces
  // becomes empty here and so shows the example in the placeholder colour.
  const std::string shown = std::string(trim_unicode(text));
  return box
      .on_mouse_down(gui::MouseButton::left,
                     press(f, [](SelvorApp &a, auto &, gui::Window &) { sync::prompt_for_url(a); }))
      .child(cut_text(shown.empty() ? example_remote : shown, 12,
                      shown.empty() ? c.text_placeholder : c.text)
                 .font_family("JetBrains Mono"));
}

// Picks one of three sets of hints. Missing git comes first and hides the rest, because neither
// connecting nor creating works without it.
gui::AnyElement hints(const Frame &f) {
  const ShellColors &c = f.c;
  auto col = gui::div().id("sync-form-hints").flex_col().gap(4);
  if (!f.v.git_available)
    return col.child(components::hint_text("git was not found on PATH. Install git to use sync.",
                                           c.text_placeholder));
  if (f.v.state.connect_mode == SyncConnectMode::create) {
    col.child(components::hint_text(
        "Creates the repo and pushes this workspace's branch in one go.", c.text_placeholder));
    // The gh CLI matters only for creating a repository on GitHub, so its absence turns this hint
    // into a warning but disables nothing here. The hint for other hosts follows in both cases.
    if (f.v.gh_available)
      col.child(components::hint_text(
          "GitHub repos are created private through your gh CLI session.", c.text_placeholder));
    else
      col.child(components::hint_text(
          "GitHub needs the gh CLI (not found on PATH) — install it and run `gh auth login`, or "
          "create the repo in your browser and use Connect.",
          c.warning));
    return col.child(components::hint_text(
        "GitLab, Gitea, and Forgejo need no CLI — the push itself creates the repo. Check it ended "
        "up private afterwards.",
        c.text_placeholder));
  }
  col.child(
      components::hint_text("One repo carries every workspace: each gets a branch of its own, "
                            "named by its id, plus a `settings` branch.",
                            c.text_placeholder));
  const gui::Hsla link_hover = accent_hover(c);
  // The label drops the scheme: `find` gives 6 for the slashes, so the text shown starts at index
  // 8. The press handler keeps its own copy of the full address, which is the one opened.
  const std::string page = new_repo_page;
  return col.child(
      gui::div()
          .flex_row()
          .flex_wrap()
          .items_center()
          .gap(4)
          .child(components::hint_text("Need a repo? Create one at", c.text_placeholder))
          .child(
              components::button("sync-open-github-new", page.substr(page.find("//") + 2),
                                 {.radius = 0,
                                  .text = c.text_accent,
                                  .text_size = 11,
                                  .fixed = false,
                                  .hover_text = link_hover})
                  .font_family("JetBrains Mono")
                  .on_mouse_down(gui::MouseButton::left,
                                 press(f, [page](SelvorApp &a, auto &cx,
                                                 gui::Window &) { sync::open_page(a, cx, page); })))
          .child(components::hint_text("— keep it Private.", c.text_placeholder)));
}

} // namespace

// Offers the connect button only when git is available. Without git the card ends at the message,
// since the form it leads to would refuse any URL.
gui::AnyElement not_connected_card(const PanelFrame &f) {
  const ShellColors &c = f.c;
  auto card = gui::div()
                  .id("sync-not-connected")
                  .flex_col()
                  .grow()
                  .min_h(0)
                  .items_center()
                  .justify_center()
                  .px(12)
                  .gap(6)
                  .text_size(12)
                  .text_color(c.text_placeholder);
  if (!f.v.git_available)
    return card.child(gui::text("git was not found on PATH"));
  return card.child(gui::div().child(gui::text("No repo connected")))
      .child(components::button("sync-empty-connect", "Connect a Repo",
                                components::small_framed_look(c))
                 .on_mouse_down(gui::MouseButton::left,
                                press(f, [](SelvorApp &a, auto &, gui::Window &) {
                                  sync::open_connect_form(a);
                                })));
}

// Stacks the mode switch, the URL box and the hints above a separate bar with the submit button.
// The chosen mode drives the hints and the button alike, so they change together.
gui::AnyElement connect_form(const Frame &f) {
  const ShellColors &c = f.c;
  auto header = gui::div().flex_row().items_center().justify_between().gap(6).child(mode_switch(f));
  // The close button appears only when a remote is already set. Otherwise the header holds the
  // mode switch alone.
  if (f.v.remote)
    header.child(components::icon_button("sync-form-close", "icons/x.svg", c.text_placeholder,
                                         c.element_hover, components::bar_icon_button)
                     .tooltip(tip("Close", c))
                     .on_mouse_down(gui::MouseButton::left,
                                    press(f, [](SelvorApp &a, auto &, gui::Window &) {
                                      sync::close_connect_form(a);
                                    })));
  // Captured by value in the press handler, so a press submits the mode its label was drawn for.
  // The button's id differs by mode as well, which makes the two separate elements.
  const bool create = f.v.state.connect_mode == SyncConnectMode::create;
  auto submit = primary_button(create ? "sync-create-remote" : "sync-add-remote",
                               create ? "Create & Push" : "Connect", c)
                    .on_mouse_down(gui::MouseButton::left,
                                   press(f, [create](SelvorApp &a, auto &, gui::Window &) {
                                     sync::submit_connect_form(a, create);
                                   }));
  return gui::div()
      .id("sync-connect-form")
      .flex_col()
      .flex_none()
      .w_full()
      .border(gui::layout::Edges{1, 0, 0, 0})
      .border_color(c.border)
      .bg(c.background)
      .child(gui::div()
                 .flex_col()
                 .p(8)
                 .gap(6)
                 .child(std::move(header))
                 .child(url_box(f))
                 .child(hints(f)))
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .justify_end()
                 .w_full()
                 .p(6)
                 .border(gui::layout::Edges{1, 0, 0, 0})
                 .border_color(c.border_variant)
                 .child(std::move(submit)));
}

} // namespace selvor::ui::sync_panel
