/*
 * Draws the round author picture beside a commit and starts the background work that fetches it. A
 * snapshot of the panel's state carries the shared cache, the executors and the view handle to the
 * drawing code, which asks the cache for a picture by commit and email. The answer's image and job
 * are handled independently: a job runs in the background, its result goes back into the cache,
 * and the redraw lets a later lookup find it. Meanwhile a person icon fills the circle.
 */
#include "features/git/panel/commit_avatar.h"

#include "features/git/git_panel_state.h"
#include "features/git/panel/panel_view_actions.h"
#include "gui/core/app.h"
#include "gui/element/media.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/exec/task.h"

#include <utility>

namespace selvor::ui::git {
namespace {

namespace cg = collection_git;

gui::Svg avatar_person_icon(const GitColors &c, float size) {
  return gui::svg("icons/stock/person.svg").size(size).color(c.text_muted);
}

// Stores the result even when the view is gone, so the work is kept.
gui::Task<void> finish_avatar_job(std::shared_ptr<cg::AvatarCache> cache, gui::App *gui_app,
                                  gui::WeakEntity<SelvorApp> self,
                                  gui::Task<cg::AvatarJobResult> job) {
  // The coroutine takes its parameters by value, so the cache and the weak view handle stay in its
  // frame across the wait. References would dangle once spawn_avatar_fetch returns.
  auto result = co_await job;
  cache->apply_avatar_result(gui_app->foreground().now(), std::move(result));
  cg::redraw_app(self);
}

} // namespace

AvatarSource avatar_source(const cg::GitPanelState &git) {
  AvatarSource s;
  s.cache = git.avatars;
  if (git.status)
    s.folder = git.status->root;
  s.show_avatars = git.prefs.show_avatars;
  s.gui_app = git.gui_app;
  s.self = git.self;
  return s;
}

// Ringed at either size: the unsized one is the commit card's, which draws its picture in the
// same ring.
gui::Div avatar_placeholder(std::string id, bool sized, const GitColors &c, float size) {
  // The sized form adds 2 just as commit_avatar_image does, so a size of 16 gives 18 in both and
  // swapping one for the other does not shift the row. The icon stays 12 whatever the size.
  return gui::div()
      .id(std::move(id))
      .size(sized ? size + 2 : 14)
      .rounded(9999)
      .border(1)
      .border_color(c.border_variant)
      .bg(c.element_background)
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .child(avatar_person_icon(c, 12));
}

void spawn_avatar_fetch(cg::AvatarJob job, const AvatarSource &source) {
  if (!source.gui_app || !source.cache)
    return;
  auto task = source.gui_app->background().spawn(
      [job = std::move(job)] { return cg::run_avatar_job(job); });
  finish_avatar_job(source.cache, source.gui_app, source.self, std::move(task)).detach();
}

std::optional<gui::Div> commit_avatar_image(std::string id, float size, const AvatarSource &source,
                                            std::string_view sha, std::string_view email,
                                            const GitColors &c) {
  // Without the application's executors nothing could be fetched or stored.
  if (!source.cache || !source.gui_app)
    return std::nullopt;
  auto lookup = source.cache->commit_author_avatar(source.gui_app->foreground().now(),
                                                   source.folder, sha, email, source.show_avatars);
  // A job can come with an image as well as without one, so it has to start before the early
  // return below.
  if (lookup.job)
    spawn_avatar_fetch(std::move(*lookup.job), source);
  if (!lookup.image)
    return std::nullopt;
  return gui::div()
      .id(std::move(id))
      .size(size + 2)
      .rounded(9999)
      .border(1)
      .border_color(c.border_variant)
      .flex_none()
      .flex_row()
      .items_center()
      .justify_center()
      .child(gui::img(lookup.image)
                 .size(size)
                 .rounded(9999)
                 .bg(c.element_background)
                 .object_fit(gui::ObjectFit::cover)
                 .fallback([c, size]() -> gui::AnyElement {
                   // The fallback can run after this function has returned, so it holds its own
                   // copies of the colours and the size.
                   return gui::div().size(size).flex_row().items_center().justify_center().child(
                       avatar_person_icon(c, 14));
                 }));
}

} // namespace selvor::ui::git

namespace selvor::ui::git {

gui::AnyElement render_commit_avatar(std::string id, float size, const AvatarSource &source,
                                     std::string_view sha, std::string_view email,
                                     const GitColors &c) {
  // The id is copied, not moved, because the placeholder still needs it when there is no picture.
  if (auto image = commit_avatar_image(id, size, source, sha, email, c))
    return std::move(*image);
  return avatar_placeholder(std::move(id), true, c, size);
}

} // namespace selvor::ui::git
