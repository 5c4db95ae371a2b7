/*
 * Works out which tab of the window is shown, the order and fit of the title bar's strip, and
 * every change to it: opening, choosing, moving, closing and reopening tabs. All of it reads and
 * writes the `TabState` in `ShellState`, where request tabs form one list and the runner and
 * extensions tabs are placed among them by slot numbers. The order from `tab_strip_order` and the
 * key from `active_tab_key` are worked out afresh on each call, and cycling, scrolling and fitting
 * all build on these two. A change of request tab first shares the typed edits, then sets the
 * active id, and then hands over the panels and scrolls the strip. Those last steps look the tab
 * up in the list, so it must be there before they run.
 */
#include "shell/tabs.h"

#include "app/selvor_app.h"
#include "app/services/request_execution_services.h"
#include "domain/documents/session_document.h"
#include "features/git/git.h"
#include "features/runner/runner.h"
#include "features/themes/themes.h"
#include "shell/focus.h"
#include "shell/request_edits.h"
#include "shell/status_texts.h"
#include "shell/tab_edits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace selvor::shell {

namespace {

constexpr std::string_view runner_prefix = "runner-tab-";

// The index holds only until the list next changes; an insert or erase calls for a new lookup.
std::optional<std::size_t> request_index(const ShellState &s, const std::string &id) {
  auto &tabs = s.tabs.request_tabs;
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].id == id)
      return i;
  return std::nullopt;
}

bool runner_open(const ShellState &s, const std::string &id) {
  return std::any_of(s.tabs.runner_tabs.begin(), s.tabs.runner_tabs.end(),
                     [&](const RunnerTab &r) { return r.id == id; });
}

// Without an app or a git service there is no project diff, and its tab is left out of the strip.
bool project_diff_set(const ShellState &s) {
  return s.app && s.app->services.git && s.app->services.git->project_diff_is_set(*s.app);
}

// The number of a "runner-tab-N" id; none for any other form.
std::optional<std::uint64_t> runner_number(const std::string &id) {
  if (!id.starts_with(runner_prefix) || id.size() == runner_prefix.size())
    return std::nullopt;
  std::uint64_t n = 0;
  const char *first = id.data() + runner_prefix.size(), *last = id.data() + id.size();
  // The whole rest of the id must be digits that fit: "runner-tab-12" gives 12, while
  // "runner-tab-12x" stops early and a number too large sets `ec`, so both give none.
  auto [end, ec] = std::from_chars(first, last, n);
  if (ec != std::errc{} || end != last)
    return std::nullopt;
  return n;
}

// What was typed into the tab shown goes to its request's other tabs before another tab is
// shown, so that none of them comes to the front with an older text.
void share_shown_edits(ShellState &s) {
  if (s.app)
    share_request_edits(*s.app);
}

// `active_request_tab_id` is left alone: it still names the request tab behind a page, which shows
// again once no page covers it.
void clear_pages(ShellState &s) {
  s.tabs.active_runner_id.reset();
  s.tabs.extensions_page_shown = s.tabs.project_diff_page_shown = s.tabs.git_graph_page_shown =
      false;
}

// The counter only moves on here, so a closed tab's id is not handed out again. Response views and
// parked responses are keyed by these ids.
std::string take_request_tab_id(ShellState &s) {
  return "request-tab-" + std::to_string(s.tabs.next_request_tab_number++);
}

void activate_runner(ShellState &s, const std::string &id) {
  // Must come before the id is set, since it also resets `active_runner_id`.
  clear_pages(s);
  s.tabs.active_runner_id = id;
  if (s.app && s.app->services.runner)
    s.app->services.runner->activate_runner_tab(*s.app, id);
}

// A notice about the tab left behind ("Response match 2/5", "Copied ...") would read as news
// of the one shown next; a failure stays until the user has seen it.
void leave_notice_behind(ShellState &s) {
  if (s.app && !s.app->status_is_error)
    s.app->status_message = layout::idle_status_text();
}

// Makes a freshly placed request tab the active one.
void show_new_tab(ShellState &s, const std::string &id) {
  leave_notice_behind(s);
  clear_pages(s);
  s.tabs.active_request_tab_id = id;
  s.tabs.selected_project_request_id.reset();
  hand_request_panel_to_active_tab(s);
}

// The panels shown go back into the tab they belong to (one about to close or be moved).
void keep_shown_request_panel(ShellState &s) {
  // The owner is looked up by `request_panel_tab_id`, not by the active id, which may already name
  // the next tab. With no such tab in the list nothing is written.
  if (auto i = request_index(s, s.menus.request_panel_tab_id)) {
    s.tabs.request_tabs[*i].request_panel = s.menus.request_panel;
    if (s.app)
      s.tabs.request_tabs[*i].response_panel = static_cast<std::uint8_t>(s.app->response_panel);
  }
}

} // namespace

// Pages come before runners and runners before the request tab, which stays active by id
// underneath. A flag or id counts only while its tab is still there: with `extensions_page_shown`
// set but the extensions tab closed, the answer falls through to the runner or request tab.
TabKey active_tab_key(const ShellState &s) {
  const TabState &t = s.tabs;
  if (t.project_diff_page_shown && project_diff_set(s))
    return TabKey::of(TabKind::uncommitted_changes);
  if (t.git_graph_page_shown && t.git_graph_tab_open)
    return TabKey::of(TabKind::git_graph);
  if (t.extensions_page_shown && t.extensions_tab_open)
    return TabKey::of(TabKind::extensions);
  if (t.active_runner_id && runner_open(s, *t.active_runner_id))
    return TabKey::runner(*t.active_runner_id);
  if (request_index(s, t.active_request_tab_id))
    return TabKey::request(t.active_request_tab_id);
  return {};
}

// Slot k is the place just before request tab k, and slot n the place after the last one. With
// request tabs A and B and a runner at index 1, the order is A, runner, B. The project diff and
// git graph tabs come after all slots, in that order.
std::vector<TabKey> tab_strip_order(const ShellState &s) {
  const TabState &t = s.tabs;
  const std::uint64_t n = t.request_tabs.size();
  // A slot past the end counts as the end, so the tab is still listed when fewer request tabs are
  // left.
  const std::uint64_t ext_slot = std::min(n, t.extensions_tab_slot);
  std::vector<TabKey> order;
  order.reserve(n + t.runner_tabs.size() + 3);
  for (std::uint64_t slot = 0; slot <= n; ++slot) {
    bool ext_pending = t.extensions_tab_open && ext_slot == slot;
    for (const RunnerTab &r : t.runner_tabs) {
      if (std::min(n, r.strip_index) != slot)
        continue;
      if (ext_pending) {
        // In a shared slot, runners numbered above the mark stand after the extensions tab and the
        // others before it. With mark 3, runner 2 comes first, then extensions, then runner 4. A
        // runner whose id has no number does not push the extensions tab ahead of itself.
        auto number = runner_number(r.id);
        if (number && *number > t.extensions_tab_runner_mark) {
          order.push_back(TabKey::of(TabKind::extensions));
          // Keeps the tab from being listed a second time after the runners.
          ext_pending = false;
        }
      }
      order.push_back(TabKey::runner(r.id));
    }
    if (ext_pending)
      order.push_back(TabKey::of(TabKind::extensions));
    if (slot < n)
      order.push_back(TabKey::request(t.request_tabs[slot].id));
  }
  if (project_diff_set(s))
    order.push_back(TabKey::of(TabKind::uncommitted_changes));
  if (t.git_graph_tab_open)
    order.push_back(TabKey::of(TabKind::git_graph));
  return order;
}

TabStripFit fit_tab_strip(const ShellState &s) {
  TabStripFit fit;
  const gui::ScrollHandle &scroll = s.tabs.tab_strip_scroll;
  // With the signs shown the viewport is narrower by both of them. Adding their width back
  // measures the same area either way, so the signs do not switch themselves on and off from frame
  // to frame.
  const float area =
      scroll.viewport().size.width + (s.tabs.tab_strip_signs_shown ? 2 * strip_sign_width : 0.f);
  const auto order = tab_strip_order(s);
  // With no tabs, or no room for one narrowest tab between the signs (180 or less), the default
  // fit goes back: no signs and no set width.
  if (order.empty() || area <= 2 * strip_sign_width + strip_tab_min_width)
    return fit;
  const TabKey active = active_tab_key(s);
  const float extra =
      std::find(order.begin(), order.end(), active) != order.end() ? active_strip_tab_extra : 0;
  // Five tabs with an active one need 5 * 112 + 22 = 582. The half pixel here and below absorbs
  // float rounding.
  if (static_cast<float>(order.size()) * strip_tab_min_width + extra <= area + 0.5f)
    return fit;
  fit.signs = true;
  const float room = area - 2 * strip_sign_width;
  // Whole pixels: the few left over stay at the right end instead of adding up along the row.
  const float whole = std::max(1.f, std::floor((room - extra) / strip_tab_min_width));
  const float width = std::max(strip_tab_min_width, std::floor((room - extra) / whole));
  fit.tab_width = width;
  std::vector<float> starts;
  float end = 0;
  for (const TabKey &key : order) {
    // With the active tab first, the starts are 0, 158, 294, 430 and 566, and the row ends at 702.
    starts.push_back(end);
    end += width + (key == active ? active_strip_tab_extra : 0.f);
  }
  auto end_of = [&](std::size_t i) { return i + 1 < starts.size() ? starts[i + 1] : end; };
  // Where the row rests this frame: a pending scroll to a tab brings that tab whole into view.
  float at = -scroll.offset().x;
  // The strip moves only as far as needed: a tab off to the left is brought to the left edge, one
  // off to the right to the right edge.
  if (auto item = scroll.pending_item(); item && *item < starts.size()) {
    if (starts[*item] < at)
      at = starts[*item];
    else if (end_of(*item) > at + room)
      at = end_of(*item) - room;
  }
  // Its far end may rest where a tab begins, past the row's own end.
  float last = std::max(0.f, end - room);
  // In the example the row's end would put `last` at 702 - 432 = 270, in the middle of a tab; the
  // next start, 294, is taken instead.
  for (float x : starts)
    if (x >= last - 0.5f) {
      last = x;
      break;
    }
  at = std::clamp(at, 0.f, last);
  // The row comes to rest on a tab's left edge, as its scroll snaps.
  for (std::size_t i = 0; i < starts.size(); ++i)
    if (starts[i] < at - 0.5f && end_of(i) > at + 0.5f) {
      // A row cut inside a tab goes on in the direction it was moving. With starts 0 and 158 and
      // `at` 100, it rests at 158 when it lies right of `snapped_x`, otherwise at 0.
      at = at > scroll.snapped_x() + 0.5f && i + 1 < starts.size() ? starts[i + 1] : starts[i];
      break;
    }
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const bool before = starts[i]<at - 0.5f, after = end_of(i)> at + room + 0.5f;
    fit.hidden_before += before;
    // A tab cut at both ends counts as hidden before only, so the two counts never include the
    // same tab twice.
    fit.hidden_after += !before && after;
    if ((before || after) && order[i] == active)
      fit.active_cut = true;
  }
  return fit;
}

const RequestTab &active_request_tab(const ShellState &s) {
  if (auto i = request_index(s, s.tabs.active_request_tab_id))
    return s.tabs.request_tabs[*i];
  // Lives as long as the program, so the reference stays good, unlike one into `request_tabs`,
  // which the next insert or erase may invalidate.
  static const RequestTab blank{};
  return blank;
}

// The pointer leads into the `request_tabs` vector: use it at once and do not keep it across a
// call that opens, closes or moves tabs.
RequestTab *active_request_tab_mut(ShellState &s) {
  if (s.tabs.request_tabs.empty())
    new_request_tab(s);
  if (auto i = request_index(s, s.tabs.active_request_tab_id))
    return &s.tabs.request_tabs[*i];
  return nullptr;
}

void new_request_tab(ShellState &s) {
  // Must run while the old tab is still the active one, before the id changes below.
  share_shown_edits(s);
  leave_notice_behind(s);
  clear_pages(s);
  RequestTab tab;
  tab.id = take_request_tab_id(s);
  // The id is copied before the tab is moved into the list, which leaves `tab.id` unspecified.
  s.tabs.active_request_tab_id = tab.id;
  s.tabs.request_tabs.push_back(std::move(tab));
  s.tabs.selected_project_request_id.reset();
  hand_request_panel_to_active_tab(s);
  focus_active_tab(s);
  // `scroll_to_active_tab` does nothing while this flag is set, so opening a tab overrides a strip
  // the user has scrolled away.
  s.tabs.tab_strip_scrolled_by_user = false;
  scroll_to_active_tab(s);
}

void activate_request_tab(ShellState &s, const std::string &id) {
  // An id that names no open tab changes nothing, not even the page shown.
  if (!request_index(s, id))
    return;
  share_shown_edits(s);
  // Choosing the same tab again, for instance to come back from a page that covered it, keeps its
  // notice.
  if (s.tabs.active_request_tab_id != id)
    leave_notice_behind(s);
  clear_pages(s);
  s.tabs.active_request_tab_id = id;
  s.tabs.selected_project_request_id.reset();
  // Revealed secrets are hidden again on every choice of a request tab, even of the one already
  // active.
  s.tabs.revealed_secret_fields.clear();
  hand_request_panel_to_active_tab(s);
  focus_active_tab(s);
  ensure_active_response_loaded(s);
  s.tabs.tab_strip_scrolled_by_user = false;
  scroll_to_active_tab(s);
}

void activate_tab(ShellState &s, const TabKey &key) {
  s.tabs.tab_strip_scrolled_by_user = false;
  switch (key.kind) {
  case TabKind::request:
    activate_request_tab(s, key.id);
    break;
  case TabKind::runner:
    activate_runner(s, key.id);
    break;
  case TabKind::extensions:
    // The page flag is set only while the tab is open.
    if (!s.tabs.extensions_tab_open)
      break;
    clear_pages(s);
    s.tabs.extensions_page_shown = true;
    // Choosing the open tab only shows it: the gallery search takes the cursor when the tab is
    // opened (Install Themes…), not each time the tab is chosen.
    drop_focus(s);
    (void)dismiss_overlays(s);
    s.tabs.tab_strip_scrolled_by_user = false;
    scroll_to_active_tab(s);
    break;
  case TabKind::uncommitted_changes:
    clear_pages(s);
    s.tabs.project_diff_page_shown = true;
    if (s.app && s.app->services.git)
      s.app->services.git->show_project_diff_page(*s.app);
    break;
  case TabKind::git_graph:
    clear_pages(s);
    s.tabs.git_graph_page_shown = true;
    if (s.app && s.app->services.git)
      s.app->services.git->show_git_graph_page(*s.app);
    break;
  case TabKind::none:
    break;
  }
}

void cycle_tab(ShellState &s, int delta) {
  auto order = tab_strip_order(s);
  if (order.size() < 2)
    return;
  auto key = active_tab_key(s);
  auto it = std::find(order.begin(), order.end(), key);
  // With no active tab in the strip the step counts from the first tab.
  long long p = key.is_none() || it == order.end() ? 0 : it - order.begin();
  long long count = static_cast<long long>(order.size());
  // The remainder keeps the sign in C++, so the count is added before a second one: from 0 with
  // delta -1 among 4 tabs, -1 becomes 3, the last tab.
  long long target = ((p + delta) % count + count) % count;
  activate_tab(s, order[static_cast<std::size_t>(target)]);
}

// The index counts from zero over the whole strip, runners and pages included; one past the end is
// ignored.
void select_tab_by_index(ShellState &s, std::size_t index) {
  auto order = tab_strip_order(s);
  if (index < order.size())
    activate_tab(s, order[index]);
}

void switch_to_last_tab(ShellState &s) {
  auto order = tab_strip_order(s);
  if (!order.empty())
    activate_tab(s, order.back());
}

void move_active_tab(ShellState &s, int delta) {
  auto &tabs = s.tabs.request_tabs;
  if (tabs.size() < 2)
    return;
  long long i = static_cast<long long>(request_index(s, s.tabs.active_request_tab_id).value_or(0));
  // Unlike `cycle_tab` this stops at the ends instead of wrapping. Only the request list changes;
  // runners and the extensions tab keep their slot numbers.
  long long target = std::clamp<long long>(i + delta, 0, static_cast<long long>(tabs.size()) - 1);
  if (target == i)
    return;
  RequestTab moved = std::move(tabs[static_cast<std::size_t>(i)]);
  tabs.erase(tabs.begin() + i);
  // `target` is the final place, counted without the moved tab: in A B C D, moving A by 2 leaves B
  // C D and gives B C A D.
  tabs.insert(tabs.begin() + target, std::move(moved));
  scroll_to_active_tab(s);
}

bool move_request_tab_onto(ShellState &s, const std::string &id, const std::string &onto) {
  auto from = request_index(s, id), to = request_index(s, onto);
  if (!from || !to || *from == *to)
    return false;
  auto &tabs = s.tabs.request_tabs;
  RequestTab moved = std::move(tabs[*from]);
  tabs.erase(tabs.begin() + static_cast<long>(*from));
  // The moved tab takes the index the other one had: in A B C, A onto C gives B C A, and C onto A
  // gives C A B. The active tab is known by id, so it stays active wherever it lands.
  tabs.insert(tabs.begin() + static_cast<long>(*to), std::move(moved));
  return true;
}

void close_tab(ShellState &s, const std::string &id) {
  auto found = request_index(s, id);
  if (!found)
    return;
  share_shown_edits(s);
  const std::size_t i = *found;
  // Called while the tab is still in the list.
  if (s.app && s.app->services.requests)
    s.app->services.requests->cancel_tab_request(*s.app, id);
  // Both are taken before the erase, as `active_tab_key` would no longer find the tab. They differ
  // when a page or runner covers the request tab: it is then active by id but not shown, and
  // closing it must not take the focus or leave that page.
  const bool shown_active = active_tab_key(s) == TabKey::request(id);
  const bool active_by_id = s.tabs.active_request_tab_id == id;
  if (s.tabs.extensions_tab_slot > i)
    --s.tabs.extensions_tab_slot;

  // Closing the shown tab can lead back to a runner standing directly before it. One that opened
  // this tab is preferred, then the first one in that slot.
  std::optional<std::string> runner_instead;
  if (shown_active) {
    for (const RunnerTab &r : s.tabs.runner_tabs)
      if (r.strip_index == i &&
          std::find(r.opened_request_tab_ids.begin(), r.opened_request_tab_ids.end(), id) !=
              r.opened_request_tab_ids.end()) {
        runner_instead = r.id;
        break;
      }
    if (!runner_instead)
      for (const RunnerTab &r : s.tabs.runner_tabs)
        if (r.strip_index == i) {
          runner_instead = r.id;
          break;
        }
  }

  // Must come before the tab is moved out, so that the remembered copy carries the panels it last
  // showed.
  keep_shown_request_panel(s);
  RequestTab closed = std::move(s.tabs.request_tabs[i]);
  s.tabs.request_tabs.erase(s.tabs.request_tabs.begin() + static_cast<long>(i));
  remember_closed_tab(s, std::move(closed), std::nullopt, i);
  for (RunnerTab &r : s.tabs.runner_tabs) {
    std::erase(r.opened_request_tab_ids, id);
    // Slots beyond the gap move down with their tabs; a runner at exactly `i` stood before the
    // closed tab and keeps its number.
    if (r.strip_index > i)
      --r.strip_index;
  }

  auto &tabs = s.tabs.request_tabs;
  if (tabs.empty()) {
    s.tabs.selected_project_request_id.reset();
    if (shown_active) {
      // With no request tab left the last runner is shown, or the focus is dropped when there is
      // none either.
      if (!s.tabs.runner_tabs.empty())
        activate_runner(s, s.tabs.runner_tabs.back().id);
      else
        drop_focus(s);
    }
    scroll_to_active_tab(s);
    return;
  }
  if (active_by_id) {
    if (runner_instead) {
      activate_runner(s, *runner_instead);
    } else {
      // The tab that moved up into the gap becomes active, or the new last one: closing index 2 of
      // 3 gives min(2, 1) = 1.
      s.tabs.active_request_tab_id = tabs[std::min(i, tabs.size() - 1)].id;
      hand_request_panel_to_active_tab(s);
      if (shown_active)
        focus_active_tab(s);
      ensure_active_response_loaded(s);
    }
  }
  // The user's own scrolling is respected here, since the flag is not reset on closing.
  scroll_to_active_tab(s);
}

// Closed tabs lie in one list per type, oldest first, while `closed_tab_kinds` keeps the common
// order: 0 for a request tab, 1 for a runner. Each entry there stands for the next tab of its own
// list, so the lists must be pushed and trimmed together.
void remember_closed_tab(ShellState &s, std::optional<RequestTab> tab,
                         std::optional<RunnerTab> runner, std::uint64_t slot) {
  TabState &t = s.tabs;
  // The slots follow the tabs one for one; a list that lost step is started afresh.
  if (t.closed_request_slots.size() != t.closed_request_tabs.size())
    t.closed_request_slots.assign(t.closed_request_tabs.size(), static_cast<std::uint64_t>(-1));
  if (tab) {
    t.closed_request_tabs.push_back(std::move(*tab));
    t.closed_request_slots.push_back(slot);
    t.closed_tab_kinds.push_back(0);
  }
  if (runner) {
    t.closed_runner_tabs.push_back(std::move(*runner));
    t.closed_tab_kinds.push_back(1);
  }
  // The oldest kind tells which list loses its front: with kinds 0, 1, 0 and one too many, the
  // first request tab goes, along with its slot.
  while (t.closed_tab_kinds.size() > closed_tab_history_limit) {
    std::uint8_t kind = t.closed_tab_kinds.front();
    t.closed_tab_kinds.erase(t.closed_tab_kinds.begin());
    if (kind == 0 && !t.closed_request_tabs.empty()) {
      t.closed_request_tabs.erase(t.closed_request_tabs.begin());
      t.closed_request_slots.erase(t.closed_request_slots.begin());
    } else if (kind == 1 && !t.closed_runner_tabs.empty())
      t.closed_runner_tabs.erase(t.closed_runner_tabs.begin());
  }
}

bool reopen_last_closed_tab(ShellState &s) {
  share_shown_edits(s);
  TabState &t = s.tabs;
  // With no kinds recorded, the closed request tabs are still tried.
  std::uint8_t kind = 0;
  if (!t.closed_tab_kinds.empty()) {
    kind = t.closed_tab_kinds.back();
    t.closed_tab_kinds.pop_back();
  }
  if (kind == 1) {
    if (t.closed_runner_tabs.empty())
      return false;
    RunnerTab runner = std::move(t.closed_runner_tabs.back());
    t.closed_runner_tabs.pop_back();
    // A reopened runner gets a fresh number instead of its old id.
    runner.id = std::string(runner_prefix) + std::to_string(++t.runner_tab_counter);
    std::set<std::string> open;
    for (const RequestTab &r : t.request_tabs)
      open.insert(r.id);
    // Only request tabs still open stay linked; one reopened since then has a new id and no longer
    // matches.
    std::erase_if(runner.opened_request_tab_ids,
                  [&](const std::string &id) { return !open.contains(id); });
    runner.strip_index = std::min<std::uint64_t>(t.request_tabs.size(), runner.strip_index);
    // Copied because the move below empties the runner, and `activate_runner` needs the id.
    std::string id = runner.id;
    t.runner_tabs.push_back(std::move(runner));
    activate_runner(s, id);
    return true;
  }
  if (t.closed_request_tabs.empty())
    return false;
  // The slot is trusted only when both lists are the same length; otherwise the largest value
  // stands for the end of the row.
  std::uint64_t slot = t.closed_request_slots.size() == t.closed_request_tabs.size()
                           ? t.closed_request_slots.back()
                           : static_cast<std::uint64_t>(-1);
  if (t.closed_request_slots.size() == t.closed_request_tabs.size())
    t.closed_request_slots.pop_back();
  RequestTab tab = std::move(t.closed_request_tabs.back());
  t.closed_request_tabs.pop_back();
  std::string old_id = tab.id;
  tab.id = take_request_tab_id(s);
  // The map node is taken out, given the new key and put back, so the response view moves over
  // without being copied.
  if (auto view = t.response_views.extract(old_id)) {
    view.key() = tab.id;
    t.response_views.insert(std::move(view));
  }
  // A response parked while the tab was hidden or closed comes back under the new id.
  if (s.app)
    if (auto parked = s.app->sends.parked.extract(old_id)) {
      parked.key() = tab.id;
      s.app->sends.parked.insert(std::move(parked));
    }
  std::string id = tab.id;
  leave_notice_behind(s);
  clear_pages(s);
  t.active_request_tab_id = id;
  // Back where it stood, not at the end: a reopened tab is looked for where it was closed.
  const std::size_t at = std::min<std::uint64_t>(slot, t.request_tabs.size());
  // Opening a gap moves the slots beyond it up by one; those equal to `at` stay and stand before
  // the reopened tab. At the end there is nothing to move.
  if (at < t.request_tabs.size()) {
    if (t.extensions_tab_slot > at)
      ++t.extensions_tab_slot;
    for (RunnerTab &r : t.runner_tabs)
      if (r.strip_index > at)
        ++r.strip_index;
  }
  t.request_tabs.insert(t.request_tabs.begin() + static_cast<long>(at), std::move(tab));
  // Only now is the tab in the list; any earlier this would return without handing anything over.
  hand_request_panel_to_active_tab(s);
  t.selected_project_request_id.reset();
  focus_active_tab(s);
  ensure_active_response_loaded(s);
  t.tab_strip_scrolled_by_user = false;
  scroll_to_active_tab(s);
  return true;
}

void duplicate_active_tab(ShellState &s) {
  auto i = request_index(s, s.tabs.active_request_tab_id);
  if (!i)
    return;
  // Only the request and its collection are copied; the other fields start at their defaults and
  // the id is new.
  RequestTab copy;
  copy.request = s.tabs.request_tabs[*i].request;
  copy.collection_id = s.tabs.request_tabs[*i].collection_id;
  copy.id = take_request_tab_id(s);
  std::string id = copy.id;
  s.tabs.request_tabs.insert(s.tabs.request_tabs.begin() + static_cast<long>(*i) + 1,
                             std::move(copy));
  show_new_tab(s, id);
  focus_active_tab(s);
  s.tabs.tab_strip_scrolled_by_user = false;
  scroll_to_active_tab(s);
}

void scroll_to_active_tab(ShellState &s) {
  if (s.tabs.tab_strip_scrolled_by_user)
    return;
  auto key = active_tab_key(s);
  if (key.is_none())
    return;
  // The item number is the place in the whole strip, not in `request_tabs`, because runners and
  // pages are items of the row too.
  auto order = tab_strip_order(s);
  auto it = std::find(order.begin(), order.end(), key);
  if (it != order.end())
    s.tabs.tab_strip_scroll.scroll_to_item(static_cast<std::size_t>(it - order.begin()));
}

void hand_request_panel_to_active_tab(ShellState &s) {
  MenuState &m = s.menus;
  const std::string &active = s.tabs.active_request_tab_id;
  // Makes the call on every frame cheap: once the active tab owns the panels there is nothing to
  // do.
  if (m.request_panel_tab_id == active)
    return;
  // Until the active tab is in the list the panel shown stays its owner's.
  auto i = request_index(s, active);
  if (!i)
    return;
  // The old owner's panels must be stored first, because the lines below overwrite the only
  // current copy of them.
  keep_shown_request_panel(s);
  m.request_panel = s.tabs.request_tabs[*i].request_panel;
  if (s.app)
    s.app->response_panel = static_cast<ResponsePanelTab>(s.tabs.request_tabs[*i].response_panel);
  m.request_panel_tab_id = active;
}

std::uint8_t request_panel_of(const ShellState &s, const RequestTab &tab) {
  // While a tab owns the panels its own field may be out of date, as it is written only when they
  // are handed back.
  return tab.id == s.menus.request_panel_tab_id ? s.menus.request_panel : tab.request_panel;
}

void restore_request_panels(ShellState &s, const SessionDocument &session) {
  const auto window_panel = session.request_panel.value_or(RequestPanelTab::params);
  // The session keeps one response panel: every restored tab opens on it.
  const auto response_panel = session.response_panel.value_or(ResponsePanelTab::body);
  for (RequestTab &tab : s.tabs.request_tabs) {
    tab.request_panel = static_cast<std::uint8_t>(window_panel);
    tab.response_panel = static_cast<std::uint8_t>(response_panel);
    // A saved tab is matched by id, so its place in the session does not matter.
    for (const SessionTab &saved : session.tabs)
      if (saved.id == tab.id && saved.request_panel)
        tab.request_panel = static_cast<std::uint8_t>(*saved.request_panel);
  }
  s.menus.request_panel = static_cast<std::uint8_t>(window_panel);
  // An owner is named again only if the active tab is in the list; otherwise the session's panel
  // stays in the window.
  s.menus.request_panel_tab_id.clear();
  if (auto i = request_index(s, s.tabs.active_request_tab_id)) {
    s.menus.request_panel = s.tabs.request_tabs[*i].request_panel;
    s.menus.request_panel_tab_id = s.tabs.active_request_tab_id;
  }
}

} // namespace selvor::shell
