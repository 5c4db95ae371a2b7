#pragma once

#include "features/request/request.h"
#include "features/runner/collection_runner_services.h"
#include "gui/element/element.h"
#include "shell/request_tab.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>

namespace gui {
class Window;
}

namespace selvor::ui {

// What the runner page shows besides its tab, gathered from the app by its caller.
struct RunnerPageInputs {
  // The run order: the header counts it, the Run button weighs it, the list draws its rows.
  // Shared with the runner, which fills it again in place once no frame holds it.
  std::shared_ptr<const RunnerTree> order;
  // The requests ticked in the list.
  std::set<std::string> selected;
  // The results page's heading while the tab has no run.
  std::string title;
  // Both scrollbars' opacity in this frame.
  float scrollbar_opacity = 1;
  // The scrollbars' drag, kept by the app and read live while the pointer moves.
  std::function<std::optional<float>()> scrollbar_drag;
  std::function<void(std::optional<float>)> set_scrollbar_drag;
  // Entering or leaving a scroll area shows or hides both scrollbars; it redraws only when
  // they change.
  std::function<void(bool inside, gui::Window &)> scroll_area_hover;
  // The active tab's run as it is when the results list draws a row; none once it is gone.
  std::function<const send::RunnerRun *()> live_run;
};

// The mean time of the results a server answered, "–" before the first: a request that failed
// to reach one has no response time to count.
std::string average_response_text(std::span<const send::RunnerResult> results);

// The active runner tab's page: its run order, or the results of its current or last run; an
// empty area without a tab.
gui::AnyElement render_runner_page(const shell::RunnerTab *tab, const RunnerPageInputs &in,
                                   const ShellColors &c, gui::Window &window,
                                   const shell::ViewUpdate &update);

} // namespace selvor::ui
