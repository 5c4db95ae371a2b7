/*
 * Opens collections from a folder the user picks, as a chain of main-thread steps with background
 * work between them. The folder is scanned; one find is read at once, several become a selection
 * to tick, and none ends in a message or hands the folder to the import. What was read goes
 * through a short adding phase before it enters the library. The sidebar holds the running flow or
 * the pending selection, and sync_open_collection_overlays must follow when either is set, cleared
 * or changes phase.
 */
#include "features/sidebar/open_collection_flow.h"

#include "app/path_dialog.h"
#include "app/selvor_app.h"
#include "app/services/onboarding_services.h"
#include "domain/opencollection/collection_folder.h"
#include "domain/text/ascii.h"
#include "domain/text/unicode_case.h"
#include "features/sidebar/collection_folder_prep.h"
#include "features/sidebar/sidebar_field_text.h"
#include "gui/core/app.h"
#include "gui/exec/background_executor.h"
#include "gui/exec/foreground_executor.h"
#include "gui/platform/platform.h"
#include "gui/window/window.h"
#include "platform/process_memory.h"
#include "shell/focus.h"

#include <fmt/format.h>

#include <chrono>

namespace selvor::sidebar {
namespace fs = std::filesystem;

namespace {

// Compared as the whole error text: scan_folder_task hands it on without its usual "Scan failed: "
// prefix, and the apply steps then report a cancel, not an error.
constexpr std::string_view cancelled_text = "cancelled";

bool collection_operation_running(const SelvorApp &app) {
  bool importing = app.shell.overlays.import_flow ||
                   (app.services.onboarding && app.services.onboarding->import_running(app));
  return importing || app.sidebar.open_collection_flow || app.sidebar.open_collection_selection;
}

// Tells whether the flow a step was started for is still the current one. If flow 4 is cancelled
// and flow 5 begun, the result of 4 finds generation 5 here and is dropped; with no flow at all
// the answer is false.
bool flow_is(const SelvorApp &app, std::uint64_t generation) {
  return app.sidebar.open_collection_flow &&
         app.sidebar.open_collection_flow->generation == generation;
}

// The flow is cleared before the sync, since the sync copies what it finds: the other way round,
// the card of a finished flow would stay up.
void end_flow(SelvorApp &app, std::string message, bool is_error) {
  app.sidebar.open_collection_flow.reset();
  set_status(app, std::move(message), is_error);
  sync_open_collection_overlays(app);
}

// Names and folders are often not English: "Ärzte" is found by "ärzte".
std::string lower(std::string_view text) { return unicode_lower(text); }

void start_prepare(SelvorApp &app);

// The background steps are started by the callers and handed in: the coroutines only await.
gui::Task<void> scan_task(gui::WeakEntity<SelvorApp> weak, gui::Task<ScanOutcome> job,
                          std::uint64_t generation) {
  ScanOutcome result = co_await job;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    apply_scan_result(app, generation, std::move(result));
    cx.notify();
  });
}

gui::Task<void> prepare_task(gui::WeakEntity<SelvorApp> weak, gui::Task<PrepareOutcome> job,
                             std::uint64_t generation) {
  PrepareOutcome result = co_await job;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    apply_prepare_result(app, generation, std::move(result));
    cx.notify();
    // The read built and freed many small trees on several threads: their memory goes back
    // beside the insert rather than before it.
    if (gui::App *gui_app = app.sidebar.gui_app)
      gui_app->background().post([] { platform::return_free_memory(); });
  });
}

// The adding phase stays on screen for one frame before the library changes.
gui::Task<void> insert_task(gui::WeakEntity<SelvorApp> weak, gui::Task<void> pause,
                            std::shared_ptr<PreparedFolders> folders, std::uint64_t generation) {
  // Cancelling during this pause still works: the flow is gone by the time it ends, so
  // insert_prepared_collections returns before it adds anything.
  co_await pause;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    insert_prepared_collections(app, generation, std::move(*folders));
    cx.notify();
  });
}

// A collection and its unreadable files are pushed together, so one index fits both lists; a
// folder that fails adds to neither. The call fails as a whole only when folders failed and none
// was read: one bad folder of two gives a value with one collection and one failure, two bad ones
// give the first one's message.
PrepareOutcome read_folders_for_open(const std::vector<fs::path> &folders) {
  PreparedFolders out;
  for (const auto &folder : folders) {
    std::vector<UnreadableFile> unreadable;
    auto prepared = prepare_collection_folder(folder, &unreadable, &out.notices);
    if (prepared) {
      out.collections.push_back(std::move(*prepared));
      out.unreadable.push_back(std::move(unreadable));
    } else
      out.failures.emplace_back(folder.string(), prepared.error().message);
  }
  if (out.collections.empty() && !out.failures.empty())
    return std::unexpected(out.failures.front().second);
  return out;
}

// Saving the link starts the watch of the linked folder, which lists each of its folders: on
// 10,000 requests that held the frame that first shows them by 7 ms. The save is posted from
// that frame's start, so it runs once the frame is drawn; a quit before then saves the tree.
void link_and_save_after_the_frame(SelvorApp &app) {
  // With no app or no open window there is no frame to wait for, so the save runs at once.
  gui::App *gui_app = app.sidebar.gui_app;
  const std::vector<gui::WindowId> windows =
      gui_app ? gui_app->windows() : std::vector<gui::WindowId>{};
  auto window = windows.empty() ? nullptr : gui_app->window(windows.front()).value_or(nullptr);
  if (!window)
    return link_and_save(app);
  window->on_next_frame([gui_app, weak = app.sidebar.self] {
    gui_app->foreground().post([weak] {
      (void)weak.update([](SelvorApp &later, gui::Context<SelvorApp> &) { link_and_save(later); });
    });
  });
}

// A cancelled flow's step ends at once, without its background work.
template <class T> gui::Task<T> ready_task(T value) { co_return value; }

gui::Task<void> prompt_task(gui::WeakEntity<SelvorApp> weak,
                            gui::Task<std::optional<std::vector<std::string>>> prompt) {
  auto chosen = co_await first_chosen_path(std::move(prompt));
  if (!chosen)
    co_return;
  fs::path folder = *chosen;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    begin_open_collection(app, folder);
    cx.notify();
  });
}

// The flow must be set, as it is dereferenced unchecked. If its cancel flag is already up, a
// finished task holding the cancelled text takes the job's place, so the flow still ends through
// apply_prepare_result. The folder is copied into the job, which therefore doesn't read the
// sidebar's state from another thread.
void start_prepare(SelvorApp &app) {
  auto &flow = *app.sidebar.open_collection_flow;
  gui::App *gui_app = app.sidebar.gui_app;
  if (!gui_app)
    return;
  gui::Task<PrepareOutcome> job =
      flow.cancel->load() ? ready_task<PrepareOutcome>(std::unexpected(std::string(cancelled_text)))
                          : gui_app->background().spawn(
                                [folder = flow.folder] { return read_folders_for_open({folder}); });
  gui_app->foreground()
      .spawn(prepare_task(app.sidebar.self, std::move(job), flow.generation))
      .detach();
}

} // namespace

// An existing slot is updated in place, and it shares the flow's cancel flag instead of copying
// its value, so a cancel raised on either side is seen by the running scan.
void sync_open_collection_overlays(SelvorApp &app) {
  // The shell's overlay slot mirrors the running opening, and the shell draws its card.
  auto &slot = app.shell.overlays.open_collection_flow;
  if (const auto &flow = app.sidebar.open_collection_flow) {
    if (!slot)
      slot.emplace();
    slot->title = flow->display_name;
    slot->source_path = flow->folder.string();
    slot->cancelled = flow->cancel;
    slot->run = flow->generation;
    slot->stage = static_cast<std::uint8_t>(flow->phase);
  } else {
    slot.reset();
  }
  app.shell.overlays.open_collection_choice = app.sidebar.open_collection_selection.has_value();
}

std::string open_collection_filter(const SelvorApp &app) {
  return field_text(app, FieldKind::OpenCollectionSearch);
}

// The two cases are told apart only to word the message. While the path prompt is open no flow
// exists yet, so another operation can start meanwhile; begin_open_collection therefore checks
// again once a folder is chosen.
void open_collection_folder(SelvorApp &app) {
  bool importing = app.shell.overlays.import_flow ||
                   (app.services.onboarding && app.services.onboarding->import_running(app));
  if (importing)
    return set_status(app, "An import is already in progress");
  if (app.sidebar.open_collection_flow || app.sidebar.open_collection_selection)
    return set_status(app, "A collection open is already in progress");
  shell::dismiss_overlays(app.shell);
  if (!app.sidebar.gui_app)
    return;
  gui::PathPromptOptions options;
  options.files = false;
  options.directories = true;
  options.multiple = false;
  auto &gui_app = *app.sidebar.gui_app;
  gui_app.foreground()
      .spawn(prompt_task(app.sidebar.self, gui_app.platform().prompt_for_paths(options)))
      .detach();
}

// The local flow and the copy put in the state share one cancel flag. The scan job captures that
// pointer as well, which keeps the flag alive for the raw pointer handed to scan_folder_task, even
// after cancel_open_collection has dropped the flow.
void begin_open_collection(SelvorApp &app, const fs::path &folder) {
  if (collection_operation_running(app))
    return set_status(app, "Another collection operation is already in progress");
  auto &s = app.sidebar;
  OpenCollectionFlow flow;
  flow.display_name = folder_display_name(folder);
  flow.folder = folder;
  flow.generation = ++s.open_collection_generation;
  s.open_collection_flow = flow;
  sync_open_collection_overlays(app);
  if (!s.gui_app)
    return;
  gui::Task<ScanOutcome> job =
      s.gui_app->background().spawn([folder = flow.folder, cancel = flow.cancel] {
        return scan_folder_task(folder, cancel.get());
      });
  s.gui_app->foreground().spawn(scan_task(s.self, std::move(job), flow.generation)).detach();
}

ScanOutcome scan_folder_task(const fs::path &folder, const std::atomic<bool> *cancel) {
  auto scan = opencollection::scan_for_collections(folder, cancel);
  if (!scan) {
    if (scan.error().message == cancelled_text)
      return std::unexpected(std::string(cancelled_text));
    return std::unexpected("Scan failed: " + scan.error().message);
  }
  FolderScan out;
  for (auto &found : scan->found)
    out.candidates.push_back({found.path, found.name});
  out.unreadable = std::move(scan->problems);
  return out;
}

PrepareOutcome prepare_folders_task(const std::vector<fs::path> &folders) {
  PrepareOutcome out = read_folders_for_open(folders);
  // Reading a folder builds and frees many small trees on several threads.
  platform::return_free_memory();
  return out;
}

void apply_scan_result(SelvorApp &app, std::uint64_t generation, ScanOutcome result) {
  if (!flow_is(app, generation))
    return;
  // Moving the value out leaves the optional engaged, so each path below still has to reset it,
  // here or through end_flow. The name refers to this local flow and thus stays valid after the
  // reset.
  OpenCollectionFlow flow = std::move(*app.sidebar.open_collection_flow);
  const std::string &name = flow.display_name;
  // The flag is looked at before the result, so a scan that succeeded or failed after a cancel
  // still ends as cancelled and not as an error.
  if (flow.cancel->load() || (!result && result.error() == cancelled_text))
    return end_flow(app, "Open collection cancelled", false);
  if (!result)
    return end_flow(app, fmt::format("Open failed: {}: {}", name, result.error()), true);
  auto &scan = *result;
  app.sidebar.open_collection_flow.reset();
  // A single find leaves nothing to choose, so it goes straight to the read. The new flow keeps
  // the scan's generation, which the next steps check, and shows the chosen folder's name though
  // it points at the found one.
  if (scan.candidates.size() == 1) {
    OpenCollectionFlow next;
    next.display_name = name;
    next.folder = scan.candidates.front().path;
    next.generation = generation;
    next.phase = OpenPhase::preparing;
    app.sidebar.open_collection_flow = std::move(next);
    sync_open_collection_overlays(app);
    return start_prepare(app);
  }
  // The user decides next, so a selection with all candidates ticked replaces the flow. Ticks
  // belong to candidates by index, so both lists must keep the same length. Emptying the filter
  // makes the list start with every candidate shown.
  if (scan.candidates.size() >= 2) {
    OpenCollectionSelection sel;
    std::error_code ec;
    // As the scan writes the candidates' paths: under the folder as chosen, links kept.
    sel.root = fs::absolute(flow.folder, ec);
    if (ec)
      sel.root = flow.folder;
    sel.selected.assign(scan.candidates.size(), true);
    sel.candidates = std::move(scan.candidates);
    sel.unreadable = std::move(scan.unreadable);
    sel.generation = generation;
    app.sidebar.open_collection_selection = std::move(sel);
    set_field_text(app, FieldKind::OpenCollectionSearch, "");
    shell::focus_field(app.shell, field(FieldKind::OpenCollectionSearch));
    sync_open_collection_overlays(app);
    return;
  }
  if (!scan.unreadable.empty())
    return end_flow(app,
                    fmt::format("No OpenCollection folders found under {} ({} unreadable "
                                "manifest(s))",
                                name, scan.unreadable.size()),
                    true);
  auto *onboarding = app.services.onboarding.get();
  if (onboarding && onboarding->folder_can_be_imported(flow.folder)) {
    end_flow(app, fmt::format("{} isn't an OpenCollection folder — importing it as a copy", name),
             false);
    onboarding->begin_import(app, flow.folder);
    return;
  }
  end_flow(app, fmt::format("No OpenCollection folders found under {}", name), true);
}

void apply_prepare_result(SelvorApp &app, std::uint64_t generation, PrepareOutcome result) {
  if (!flow_is(app, generation))
    return;
  auto &flow = *app.sidebar.open_collection_flow;
  if (flow.cancel->load() || (!result && result.error() == cancelled_text))
    return end_flow(app, "Open collection cancelled", false);
  if (!result)
    return end_flow(app, fmt::format("Open failed: {}", result.error()), true);
  // Puts the adding phase on screen, then lets 16 ms pass, about one frame at 60 Hz, before the
  // library is changed. The flow stays set meanwhile, since insert_prepared_collections looks for
  // its generation.
  flow.phase = OpenPhase::adding;
  sync_open_collection_overlays(app);
  if (gui::App *gui_app = app.sidebar.gui_app)
    gui_app->foreground()
        .spawn(insert_task(app.sidebar.self,
                           gui_app->foreground().timer(std::chrono::milliseconds(16)),
                           std::make_shared<PreparedFolders>(std::move(*result)), generation))
        .detach();
}

void insert_prepared_collections(SelvorApp &app, std::uint64_t generation,
                                 PreparedFolders folders) {
  if (!flow_is(app, generation))
    return;
  OpenCollectionSummary s;
  s.failed = folders.failures.size();
  // Each collection is counted by what insert_opened_collection returns. With four folders of
  // which one failed, one was open and two are new, the summary gets failed 1, already_open 1 and
  // opened 2, and only the new ones make a save necessary.
  for (std::size_t i = 0; i < folders.collections.size(); ++i) {
    auto unreadable = i < folders.unreadable.size() ? std::move(folders.unreadable[i])
                                                    : std::vector<UnreadableFile>{};
    bool was_open =
        insert_opened_collection(app, std::move(folders.collections[i]), std::move(unreadable));
    ++(was_open ? s.already_open : s.opened);
  }
  if (s.opened > 0)
    link_and_save_after_the_frame(app);
  std::string message = open_summary_message(s);
  if (!folders.notices.empty()) {
    message += "; " + folders.notices.front();
    if (folders.notices.size() > 1)
      message += fmt::format(" (and {} more)", folders.notices.size() - 1);
  }
  end_flow(app, message, false);
}

// Gives positions in the candidates, not in the filtered list, so they can go straight to the
// toggle and select functions. A blank filter matches all; otherwise the trimmed, lower-cased text
// must occur in the label or anywhere in the path, so a parent folder's name finds a candidate
// too.
std::vector<std::size_t> matching_candidate_indices(const OpenCollectionSelection &selection,
                                                    std::string_view filter) {
  std::string needle = lower(trim_ascii(filter));
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < selection.candidates.size(); ++i) {
    const auto &c = selection.candidates[i];
    std::string label = c.name ? *c.name : folder_display_name(c.path);
    if (needle.empty() || lower(label).find(needle) != std::string::npos ||
        lower(c.path).find(needle) != std::string::npos)
      out.push_back(i);
  }
  return out;
}

void open_selected_collections(SelvorApp &app) {
  auto &slot = app.sidebar.open_collection_selection;
  if (!slot)
    return;
  // The selection is taken out before opening, as collection_operation_running would count it as
  // an operation in progress. With nothing ticked it is put back unchanged, and the overlay stays
  // up with its filter text.
  OpenCollectionSelection sel = std::move(*slot);
  slot.reset();
  std::vector<fs::path> folders;
  std::size_t n = std::min(sel.candidates.size(), sel.selected.size());
  for (std::size_t i = 0; i < n; ++i)
    if (sel.selected[i])
      folders.emplace_back(sel.candidates[i].path);
  if (folders.empty()) {
    slot = std::move(sel);
    return set_status(app, "Select at least one collection to open", true);
  }
  set_field_text(app, FieldKind::OpenCollectionSearch, "");
  if (app.shell.focus.focused_field.kind == FieldKind::OpenCollectionSearch)
    shell::drop_focus(app.shell);
  set_status(app, open_collection_paths(app, folders));
  sync_open_collection_overlays(app);
}

void cancel_open_collection(SelvorApp &app) {
  auto &s = app.sidebar;
  if (s.open_collection_selection) {
    s.open_collection_selection.reset();
    set_field_text(app, FieldKind::OpenCollectionSearch, "");
    if (app.shell.focus.focused_field.kind == FieldKind::OpenCollectionSearch)
      shell::drop_focus(app.shell);
  } else if (s.open_collection_flow) {
    // The flag is raised while the flow still holds it, so that a running scan can stop; clearing
    // the flow then makes later results fail the generation check.
    s.open_collection_flow->cancel->store(true);
    s.open_collection_flow.reset();
  } else {
    return;
  }
  set_status(app, "Open collection cancelled");
  sync_open_collection_overlays(app);
}

// Indexes come from rows drawn earlier, so one past the end, or a selection already gone, is
// ignored.
void toggle_open_collection_candidate(SelvorApp &app, std::size_t index) {
  auto &s = app.sidebar.open_collection_selection;
  if (s && index < s->selected.size())
    s->selected[index] = !s->selected[index];
}

void select_open_collection_candidates(SelvorApp &app, const std::vector<std::size_t> &indices,
                                       bool value) {
  auto &s = app.sidebar.open_collection_selection;
  if (!s)
    return;
  for (std::size_t i : indices)
    if (i < s->selected.size())
      s->selected[i] = value;
}

} // namespace selvor::sidebar
