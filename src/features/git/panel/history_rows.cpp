/*
 * Builds the panel's commit history: a row for each loaded commit, the item after them that asks
 * for more, and the card shown while hovering over a row. Press handlers keep copies of the
 * commit's data and change the app through the GitUpdate in the row context, so they do not depend
 * on the row list staying alive. The card starts with what the row knows and looks in a shared
 * detail cache; on a miss it may start a background read. When that read ends, its result goes
 * into the cache and the app is redrawn, and the next build of the card picks it up.
 */
#include "features/git/panel/history_rows.h"

#include "app/selvor_app.h"
#include "components/button.h"
#include "components/click.h"
#include "components/text_lines.h"
#include "domain/git/branch_rules.h"
#include "domain/git/commit_text.h"
#include "domain/git/git_log.h"
#include "features/git/diff/commit_diff_load.h"
#include "features/git/diff/project_diff.h"
#include "features/git/diff/project_diff_load.h"
#include "features/git/git_menus.h"
#include "features/git/git_panel_state.h"
#include "features/git/git_repository_services.h"
#include "features/git/graph/git_graph.h"
#include "features/git/panel/panel_view_actions.h"
#include "gui/core/app.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/task.h"
#include "gui/window/window.h"

#include <chrono>

namespace selvor::ui::git {

namespace cg = collection_git;

std::string commit_age_text(std::int64_t now, std::int64_t then) {
  return ::selvor::git::compact_time_ago(now, then);
}

namespace {

// Whole seconds since 1970, the unit of the commit times compared with it. A system clock set
// before 1970 counts as 0.
std::int64_t unix_now() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  return s < 0 ? 0 : s;
}

// Cuts the id to seven characters for display; a shorter one comes back whole.
std::string short_sha(const std::string &sha) {
  return sha.substr(0, std::min<std::size_t>(7, sha.size()));
}

// A right press on a commit or on one of its tags: the commit's menu at the pointer.
gui::Div::Listener<gui::MouseDownEvent> open_history_menu(const GitUpdate &update,
                                                          std::size_t index,
                                                          const ::selvor::git::CommitRow &row,
                                                          std::optional<std::string> ref) {
  // Filled in while the row is built and then owned by the listener, so a refresh that replaces
  // the rows does not affect it. The pointer's position is added at the press. `ref_name` tells
  // the two uses apart: set for a tag, empty for the row itself.
  cg::CommitMenu menu;
  menu.sha = row.hash;
  menu.subject = row.subject;
  menu.tags = row.tags;
  menu.ref_name = std::move(ref);
  return [update, index, menu](const gui::MouseDownEvent &e, gui::Window &w) {
    w.stop_propagation();
    update([&](SelvorApp &a) {
      // A tag's menu acts on that tag: the row's selection stays where it was.
      if (!menu.ref_name)
        cg::panel(a).view.history_selection = index;
      // The listener may run more than once and its captured menu is const, so each press fills in
      // and hands over a copy.
      auto m = menu;
      m.x = e.position.x;
      m.y = e.position.y;
      // The menu has to be opened before the step below, which changes the one now stored in the
      // panel and does nothing if none is there.
      cg::open_commit_menu(a, std::move(m));
      // The row's menu belongs to the panel even with the Git Graph in front, so it keeps
      // "Show in Git Graph"; a tag's menu is left as opened.
      if (!menu.ref_name)
        if (auto &target = cg::panel(a).commit_menu)
          target->on_graph_page = false;
    });
  };
}

// A ref's boxed name: one line, cut with "…" where its parent is narrower.
gui::Div git_ref_label(std::string text, std::optional<gui::Hsla> bg, const GitColors &c) {
  // min_w(0) on both the box and its text lets them become narrower than the name; without it the
  // label would keep its full width and the ellipsis would not appear. With no `bg` given, the
  // element background is used.
  return gui::div()
      .flex_row()
      .items_center()
      .px(4)
      .rounded(4)
      .border(1)
      .border_color(c.border)
      .bg(bg.value_or(c.element_background))
      .min_w(0)
      .overflow_hidden()
      .child(gui::div()
                 .min_w(0)
                 .font_family("JetBrains Mono")
                 .text_size(10)
                 .text_color(c.text)
                 .whitespace_nowrap()
                 .overflow_hidden()
                 .text_ellipsis()
                 .child(gui::text(std::move(text))));
}

// The author's place: the picture once the cache has it, else a person in a 16 px circle.
gui::AnyElement author_avatar(std::string id, const AvatarSource &source, std::string_view sha,
                              std::string_view email, const GitColors &c) {
  // `id` is copied here and moved only in the fallback, which still needs it when there is no
  // picture.
  if (auto image = commit_avatar_image(id, 14, source, sha, email, c))
    return std::move(*image);
  return avatar_placeholder(std::move(id), true, c, 14);
}

// The card's own sizes: a 16 px picture in its frame, else the plain 14 px placeholder.
gui::AnyElement card_avatar(const AvatarSource &source, std::string_view sha,
                            std::string_view email, const GitColors &c) {
  if (auto image = commit_avatar_image("git-commit-card-avatar", 16, source, sha, email, c))
    return std::move(*image);
  return avatar_placeholder("git-commit-card-avatar", false, c, 14);
}

gui::Div dot(const GitColors &c) { return components::separator_bullet(c.text_muted); }

// Stores the details even when the card is gone, so the next card has them.
gui::Task<void>
finish_commit_detail_read(std::shared_ptr<cg::CommitDetailCache> cache, std::string sha,
                          std::uint64_t ticket, gui::WeakEntity<SelvorApp> self,
                          gui::Task<std::optional<::selvor::git::CommitDetail>> read) {
  // The parameters are taken by value because this coroutine outlives its caller: a reference to
  // the card would dangle once the wait begins.
  auto detail = co_await read;
  // The result goes to the cache even when it is empty, with the ticket that start_read gave for
  // this read. It must be stored before the redraw, or the rebuilt card could miss it.
  cache->finish_read(sha, ticket, std::move(detail));
  cg::redraw_app(self);
}

// Needs `card.details`, `avatars.folder` and `avatars.gui_app` to be set; they are used here
// without a test, and the card's builder checks them before calling.
void spawn_commit_detail_read(const CommitCard &card, std::uint64_t ticket) {
  // The job gets its own copies of the folder and the id, so it reads no app state from the
  // background thread. The detached coroutine carries on after this function returns, whether or
  // not the card is still shown.
  auto read =
      card.avatars.gui_app->background().spawn([root = *card.avatars.folder, sha = card.sha] {
        return ::selvor::git::load_commit_detail(root, sha);
      });
  finish_commit_detail_read(card.details, card.sha, ticket, card.avatars.self, std::move(read))
      .detach();
}

} // namespace

// The returned builder looks in the cache each time it runs, so the same tooltip can show the
// row's data first and the full details on a later build. The captured card stays unchanged; the
// details go into a copy made for that build.
std::function<gui::AnyElement(gui::Window &)> commit_card_tooltip(const GitColors &c,
                                                                  CommitCard card) {
  return [c, card = std::move(card)](gui::Window &) -> gui::AnyElement {
    // What the row knows, until the commit's whole details are read off the main thread.
    CommitCard shown = card;
    // Without a cache both branches are skipped and the card stays with the row's data. The
    // details replace the id, author, time and message, while the tags and the avatar source still
    // come from the row.
    if (const auto *d = card.details ? card.details->find(card.sha) : nullptr) {
      shown.sha = d->sha;
      shown.author_name = d->author_name;
      shown.author_email = d->author_email;
      shown.time = d->time;
      shown.message = d->message;
    } else if (card.details && card.avatars.folder && card.avatars.gui_app) {
      // Without a ticket this build starts no read and simply shows what it has.
      if (const auto ticket = card.details->start_read(card.sha))
        spawn_commit_detail_read(card, *ticket);
    }
    // Split after the details are merged in. The row passes only the subject as its message, so
    // the text below the title has to come from the full message.
    const auto [title, body] = ::selvor::git::split_commit_message(shown.message);
    auto author = gui::div().flex_col().min_w(0).child(gui::div()
                                                           .text_size(12.5f)
                                                           .font_weight(gui::FontWeight::semibold)
                                                           .text_color(c.text)
                                                           .child(gui::text(shown.author_name)));
    if (!shown.author_email.empty())
      author.child(gui::div()
                       .id("git-commit-card-email")
                       .min_w(0)
                       .text_size(11.5f)
                       .text_color(c.text_placeholder)
                       .whitespace_nowrap()
                       .overflow_hidden()
                       .child(gui::text(shown.author_email)));
    auto d = gui::div()
                 .id("git-commit-card")
                 .occlude()
                 .flex_col()
                 .gap(4)
                 .p(8)
                 .w(320)
                 .rounded(8)
                 .border(1)
                 .border_color(c.border_variant)
                 .bg(c.elevated_surface)
                 .text_color(c.text)
                 .shadow({{0, 10}, 30, 0, c.shadow})
                 .child(gui::div()
                            .flex_row()
                            .items_center()
                            .gap(8)
                            .pb(4)
                            .child(card_avatar(shown.avatars, shown.sha, shown.author_email, c))
                            .child(std::move(author)))
                 .child(gui::div()
                            .id("git-commit-card-time")
                            .text_size(11)
                            .text_color(c.text_placeholder)
                            .child(gui::text(::selvor::git::utc_minute_text(shown.time))))
                 .child(gui::div()
                            .id("git-commit-card-title")
                            .text_size(12.5f)
                            .font_weight(gui::FontWeight::semibold)
                            .child(gui::text(title)));
    // The body is clipped, not scrolled: 180 px at 16 px a line holds eleven full lines and a
    // quarter of the twelfth. A commit with no body gets no empty block.
    if (!body.empty())
      d.child(gui::div()
                  .id("git-commit-card-body")
                  .max_h(180)
                  .overflow_hidden()
                  .text_size(11.5f)
                  .line_height(gui::LineHeight::px(16))
                  .text_color(c.text_placeholder)
                  .child(gui::text(::selvor::git::commit_card_body(body))));
    // All the tags are listed here, wrapping onto further lines, unlike the row, which shows three
    // at most.
    if (!shown.tags.empty()) {
      auto refs = gui::div().flex_row().flex_wrap().gap(4);
      for (const auto &t : shown.tags)
        refs.child(git_ref_label(t, std::nullopt, c));
      d.child(std::move(refs));
    }
    d.child(
        gui::div()
            .flex_row()
            .items_center()
            .justify_between()
            .gap(6)
            .pt(4)
            .border(gui::layout::Edges{1, 0, 0, 0})
            .border_color(c.border_variant)
            .child(gui::div()
                       .id("git-commit-card-sha")
                       .font_family("JetBrains Mono")
                       .text_size(11)
                       .text_color(c.text_placeholder)
                       .child(gui::text(short_sha(shown.sha))))
            .child(components::on_left_click(components::button("git-commit-card-copy", "Copy SHA",
                                                                {.padding_x = 6,
                                                                 .radius = 3,
                                                                 .border = 1,
                                                                 .border_color = c.border,
                                                                 .text_size = 11,
                                                                 .hover_fill = c.element_hover})
                                                 .py(1),
                                             [sha = shown.sha](gui::Window &w) {
                                               // Copies the id uncut, though the label beside the
                                               // button shows only its first seven characters.
                                               collection_git::copy_commit_sha(w.app(), sha);
                                             })));
    return d;
  };
}

// `more` is kept by the handler and run on the app at each press; what it has to load, and how, is
// up to the caller. The item itself does not change after a press, so it can be pressed again
// until the list is rebuilt.
gui::AnyElement load_more_commits_item(std::string id, float height, const GitColors &c,
                                       const GitUpdate &update,
                                       std::function<void(SelvorApp &)> more) {
  return gui::div()
      .id(std::move(id))
      .w_full()
      .h(height)
      .flex_row()
      .items_center()
      .justify_center()
      .cursor_pointer()
      .text_size(12)
      .text_color(c.text_placeholder)
      .hover([h = c.element_hover, t = c.text](gui::Style &s) {
        s.background = gui::Fill::solid(h);
        s.text.color = t;
      })
      .on_mouse_down(gui::MouseButton::left,
                     [update, more = std::move(more)](const gui::MouseDownEvent &, gui::Window &w) {
                       w.stop_propagation();
                       // Passed on without being moved, since a later press needs it again.
                       update(more);
                     })
      .child(gui::text("Load more commits"));
}

// The list must ask for one item more than there are commits: with 40 rows, indexes 0 to 39 are
// commits and 40 is the "Load more commits" item. Anything beyond gets an empty box, which also
// keeps `rows[index]` in range if the list still counts rows that are gone.
gui::AnyElement render_history_row(const HistoryRowContext &cx,
                                   const std::vector<::selvor::git::CommitRow> &rows,
                                   std::size_t index, gui::Window &) {
  const GitColors &c = cx.colors;
  const std::size_t n = rows.size();
  if (index == n)
    return load_more_commits_item("git-history-load-more", 36, c, cx.update, [](SelvorApp &a) {
      auto &git = cg::panel(a);
      // Raises the limit for the whole history instead of asking for a next page, and presses add
      // up: two of them raise it by 1000. The new limit alone loads nothing here, so a refresh is
      // requested with it.
      git.view.history_limit += 500;
      git.refresh_requested = true;
    });
  if (index > n)
    return gui::div();
  const auto &row = rows[index];
  // The row's parts build their ids on this one, such as "git-commit-4-tag-0", which keeps them
  // distinct between rows. It follows the position, not the commit, so after a refresh the same id
  // may stand for another commit.
  const std::string id = "git-commit-" + std::to_string(index);
  // The subject may shrink and ends in an ellipsis, which leaves room for the tags and the
  // fixed-size arrow after it.
  auto line1 = gui::div().flex_row().w_full().min_w(0).items_center().gap(4).child(
      gui::div()
          .min_w(0)
          .text_size(14)
          .text_color(c.text)
          .whitespace_nowrap()
          .text_ellipsis()
          .overflow_hidden()
          .child(gui::text(row.subject)));
  if (!row.tags.empty()) {
    // Up to three tags get a label of their own and the rest become a number: five tags show three
    // labels and "+2".
    auto tags = gui::div().flex_row().min_w(0).items_center().gap(4);
    // A press on a tag shows its commit's changes and leaves the row's selection as it was.
    for (std::size_t k = 0; k < row.tags.size() && k < 3; ++k)
      tags.child(
          gui::div()
              .id(id + "-tag-" + std::to_string(k))
              .min_w(0)
              .child(git_ref_label(row.tags[k], std::nullopt, c))
              .on_mouse_down(gui::MouseButton::left,
                             [update = cx.update, scope = DiffCommitScope{row.hash, row.subject,
                                                                          row.tags, row.tags[k]}](
                                 const gui::MouseDownEvent &e, gui::Window &w) {
                               // Without this the press would go on to the row, whose own handler
                               // opens the commit at this index.
                               w.stop_propagation();
                               update([&](SelvorApp &a) {
                                 a.services.git->set_diff_commit(a, scope, e.position);
                               });
                             })
              .on_mouse_down(gui::MouseButton::right,
                             open_history_menu(cx.update, index, row, row.tags[k])));
    // A count of the tags left out, not a tag: it takes no press.
    if (row.tags.size() > 3)
      tags.child(git_ref_label("+" + std::to_string(row.tags.size() - 3),
                               c.element_active.with_alpha(c.element_active.a * 0.8f), c));
    line1.child(std::move(tags));
  }
  // Relies on the newest commits coming first, so that the unpushed ones lead the list: with
  // `ahead` at 2, rows 0 and 1 get the arrow.
  if (index < cx.ahead)
    line1.child(gui::div()
                    .id(id + "-unpushed")
                    .size(16)
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .rounded(4)
                    .border(1)
                    .border_color(c.border)
                    .bg(c.element_background)
                    .child(gui::svg("icons/stock/arrow_up.svg").size(12).color(c.text)));
  auto line2 = gui::div().flex_row().w_full().min_w(0).items_center().gap(6).child(author_avatar(
      "git-commit-avatar-" + std::to_string(index), cx.avatars, row.hash, row.author_email, c));
  // The name and the dot after it are added together, so a commit without an author name does not
  // show a stray dot before its age.
  if (!row.author_name.empty())
    line2
        .child(gui::div()
                   .min_w(0)
                   .text_size(12)
                   .text_color(c.text_muted)
                   .whitespace_nowrap()
                   .text_ellipsis()
                   .overflow_hidden()
                   .child(gui::text(row.author_name)))
        .child(dot(c));
  // The age is worked out when the row is built and stays as it is until the next build. The age
  // and the id do not shrink, so in a narrow panel it is the author's name that gets cut.
  line2
      .child(gui::div()
                 .flex_none()
                 .text_size(12)
                 .text_color(c.text_muted)
                 .child(gui::text(commit_age_text(unix_now(), row.time))))
      .child(dot(c))
      .child(gui::div()
                 .id(id + "-sha")
                 .flex_none()
                 .font_family("JetBrains Mono")
                 .text_size(12)
                 .text_color(c.text_muted)
                 .child(gui::text(short_sha(row.hash))));
  // The outline needs both the selected index and a selection made by keyboard. Otherwise the 1 px
  // border is still there but transparent, so the row keeps its size when the outline moves.
  const bool focused = cx.selection == index && cx.keyboard_selection;
  return gui::div()
      .id(id)
      .flex_col()
      .flex_none()
      .w_full()
      .pt(4)
      .pb(4)
      .px(8)
      .gap(2)
      .border(1)
      .border_color(focused ? c.panel_focused_border : gui::transparent_black())
      .cursor(gui::CursorStyle::pointing_hand)
      .hover([h = c.element_hover](gui::Style &s) { s.background = gui::Fill::solid(h); })
      .hoverable_tooltip(commit_card_tooltip(c, CommitCard{row.hash, row.subject, row.author_name,
                                                           row.author_email, row.time, row.tags,
                                                           cx.avatars, cx.details}))
      .on_mouse_down(gui::MouseButton::left,
                     [update = cx.update, index, sha = row.hash,
                      subject = row.subject](const gui::MouseDownEvent &, gui::Window &w) {
                       // Keeps the press within the row. The id and subject were copied when the
                       // row was built, so the commit opened is the one shown, even if `rows` has
                       // been replaced since.
                       w.stop_propagation();
                       update(
                           [&](SelvorApp &a) { cg::open_history_commit(a, index, sha, subject); });
                     })
      .on_mouse_down(gui::MouseButton::right,
                     open_history_menu(cx.update, index, row, std::nullopt))
      .child(std::move(line1))
      .child(std::move(line2));
}

} // namespace selvor::ui::git
