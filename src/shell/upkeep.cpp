#include "shell/upkeep.h"

#include "app/selvor_app.h"
#include "app/storage/linked_reload.h"
#include "features/environments/environments.h"
#include "features/settings/settings.h"
#include "features/sidebar/sidebar.h"
#include "shell/animations.h"
#include "shell/request_edits.h"
#include "shell/tab_edits.h"
#include "shell/tabs.h"

namespace selvor::shell {

UpkeepResult frame_upkeep(ShellState &s, const UpkeepInput &in) {
  UpkeepResult out;
  if (s.app) {
    settings_subform_fallback(*s.app);
    sidebar::env_panel_upkeep(*s.app);
    sidebar::withdraw_outdated_environment_report(*s.app);
    storage::follow_active_tab_conflict(*s.app);
    sidebar::withdraw_agreed_notices(*s.app);
    // Every tab of the shown request draws its one edit state.
    share_request_edits(*s.app);
  }
  if (s.applied_background != in.theme_background) {
    s.applied_background = in.theme_background;
    out.set_background = in.theme_background;
  }
  // A tab made active by a path that did not hand it its panel gets it before it is drawn.
  hand_request_panel_to_active_tab(s);
  // The indicators follow the selected panel tabs once those are measured.
  if (s.menus.request_panel < request_panel_tab_count)
    request_tab_indicator_to(s, s.menus.request_panel, in.now);
  if (in.response_panel < response_panel_tab_count)
    response_tab_indicator_to(s, in.response_panel, in.now);
  if (s.app)
    sidebar_view_pill_to(s, static_cast<std::size_t>(s.app->sidebar_view), in.now);

  if (!in.animations)
    finish_all_animations(s);
  out.another_frame = switch_animation_running(s, in.now) || hover_animation_running(s, in.now) ||
                      scrollbar_fade_running(s, in.now) || indicator_running(s, in.now);
  auto started = active_send_started_at(s);
  if (in.animations && is_active_tab_sending(s) && started) {
    auto elapsed = in.now - *started;
    auto steps = elapsed.count() < 0 ? 0 : elapsed / elapsed_text_step + 1;
    out.frame_at = *started + steps * elapsed_text_step;
  }
  if (auto fade = next_scrollbar_fade_start(s, in.now))
    if (!out.frame_at || *fade < *out.frame_at)
      out.frame_at = fade;
  return out;
}

} // namespace selvor::shell
