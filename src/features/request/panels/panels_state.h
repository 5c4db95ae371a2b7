#pragma once

#include "domain/response/text_matches.h"
#include "features/request/panels/response_body_hit.h"
#include "features/request/panels/variable_suggestions.h"
#include "gui/element/scroll_handle.h"
#include "gui/exec/clock.h"
#include "gui/geometry/geometry.h"
#include "gui/window/focus_handle.h"
#include "input/eased_layout.h"
#include "input/field_id.h"
#include "shell/animation_state.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace selvor::panels {

// A byte range of the shown response text, either order. It belongs to the response whose
// display revision it names: a replaced text (a new response, the formatted body swapped in)
// drops it, so a copy never takes part of another text.
struct ResponseSelection {
  std::size_t anchor = 0;
  std::size_t head = 0;
  std::uint64_t response_version = 0;
  bool operator==(const ResponseSelection &) const = default;
};

// The search matches of one text, query and options; a large text is searched off the main
// thread in pieces, and each piece's matches are added here on the main thread as it lands.
struct ResponseSearchCache {
  const char *data = nullptr;
  std::size_t size = 0;
  std::uint64_t version = 0;
  std::string query;
  bool case_sensitive = false;
  bool whole_word = false;
  // The matches found so far, in order; none before a search for this key started.
  std::shared_ptr<std::vector<TextMatch>> matches;
  // The search has reached the end of the text.
  bool complete = false;
  // Counts the searches started, so that the pieces of one left behind are dropped.
  std::uint64_t search = 0;
};

// Enter (backwards false) or shift-Enter pressed while a large text was still being searched:
// the step taken once all its matches are in, if the query is still the same.
struct PendingSearchStep {
  std::string query;
  bool case_sensitive = false;
  bool whole_word = false;
  bool backwards = false;
};

// Where a tab's response body was left: the search's match (or the selection) and the scroll.
// Taken back when the tab is shown again with the same text, which a parked body has only
// once it is restored.
struct ResponsePlace {
  std::optional<std::pair<std::size_t, std::size_t>> selection;
  gui::ScrollHandle::ListPosition scroll;
  // The size of the text it was left on.
  std::size_t shown_bytes = 0;
};

// What the request and response panels keep between frames. Main thread only.
struct PanelsState {
  // Request tab bar.
  shell::AnimationRecord request_tab_hover;
  // The request panel's width, measured by its probe; below 720 px the layout is compact.
  float panel_width = 0;

  // The completion popups' lists; each scrolls to its selected row when the selection moves.
  // The popup, drawn from a const app, keeps them up to date.
  struct CompletionList {
    mutable gui::ScrollHandle scroll;
    mutable std::optional<std::size_t> scrolled_to;
  };
  CompletionList template_completions, script_completions;
  // The grids' check-box fades, by "tab id/params/row" and "tab id/headers/row".
  std::map<std::string, shell::AnimationRecord> kv_enabled;
  // The params and headers packed into lines; moved rows glide to their new places.
  input::KvGridLayout param_grid, header_grid;
  // Counted per layout pass; a width change in the pass before the last one skips the
  // animation once, so that a continuous resize does not glide.
  std::uint64_t kv_layout_pass = 0;
  std::uint64_t panel_width_changed_pass = 0;
  bool kv_skip_animation_once = false;
  // Each template field's laid-out width: whether a cell's text fits is judged by it.
  std::unordered_map<FieldId, float, FieldIdHash> field_widths;
  // The popup offering places for an undefined variable the pointer landed on.
  std::optional<VariableSuggestionState> variable_suggestion;

  // Response view.
  shell::AnimationRecord response_tab_hover;
  gui::ScrollHandle response_tab_scroll;
  std::optional<gui::Bounds> response_view_bounds;
  // The example copied last and when.
  std::optional<std::pair<std::size_t, gui::Instant>> copied_example;

  // Response body.
  bool response_search_open = false;
  // The tab whose response the search above belongs to; each other open tab keeps its own
  // search (open, query) until it is shown again.
  std::string response_search_tab;
  std::map<std::string, std::pair<bool, std::string>> tab_response_searches;
  // The places of the other open tabs, and the shown tab's until its text is ready.
  std::map<std::string, ResponsePlace> tab_response_places;
  std::optional<ResponsePlace> pending_response_place;
  bool response_search_case_sensitive = false;
  bool response_search_whole_word = false;
  std::optional<ResponseSelection> response_selection;
  // The press offset of a selection drag in progress.
  std::optional<std::size_t> response_drag_anchor;
  // The last press with no field focused went into the response body: Ctrl+F searches there.
  bool response_body_pressed = false;
  std::optional<gui::Instant> response_copied_at;
  gui::ScrollHandle response_rows_scroll;
  // The shown text as a reader was last given it, for the response and version it was read of.
  struct ReaderText {
    const void *of = nullptr;
    std::uint64_t version = 0;
    std::shared_ptr<const std::function<std::string_view()>> text;
  } reader_text;
  // The body holds the keys once pressed or reached by Tab: they scroll it.
  gui::FocusHandle response_body_focus = gui::FocusHandle::create();
  // The grab offset of a drag on the body's scrollbar thumb.
  std::optional<float> response_scrollbar_drag;
  // The selection drag's auto-scroll.
  layout::AutoScroll response_autoscroll;
  // Shared so that a search can fill it from a const read.
  std::shared_ptr<ResponseSearchCache> response_search = std::make_shared<ResponseSearchCache>();
  std::optional<PendingSearchStep> response_search_step;
  // The query the last frame searched for: a query typed since selects its first match.
  std::string response_search_seen;

  // The last non-blank value of each path parameter, by the tab id, a line feed and the name:
  // a segment removed from the URL and typed again takes its value back.
  std::map<std::string, std::string> remembered_path_params;
};

} // namespace selvor::panels
