#pragma once

#include "features/sidebar/open_collection_state.h"
#include "features/sidebar/sidebar_rows.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "gui/core/entity.h"
#include "gui/element/list.h"
#include "gui/element/scroll_handle.h"
#include "gui/exec/clock.h"
#include "gui/geometry/geometry.h"
#include "input/field_id.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gui {
class App;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::sidebar {

// A 0.14 s or 0.4 s eased value heading from `from` to `to` since `start`.
struct Transition {
  gui::Instant start{};
  float from = 0;
  float to = 0;
};

// Where a request row was laid out, in window coordinates.
struct RowSpan {
  float top = 0;
  float height = 0;
};

// The rows of the last frame with what they were built from. The library is watched, not
// held: holding it would make every write through `collections_mut` copy the whole library.
struct RowCache {
  std::weak_ptr<const std::vector<LibraryCollection>> library;
  std::uint64_t library_generation = 0;
  std::vector<RequestItem> favorites;
  std::set<std::string> expanded;
  bool loading = false;
  SidebarView view = SidebarView::collections;
  std::optional<std::string> project_id;
  std::string query;
  std::uint64_t unreadable_generation = 0;
  std::shared_ptr<const SidebarRowList> rows;
};

// A file read otherwise than it is written ("merged.yml: its params rows differ ..."), as the
// status line tells it, with its request as it was read: a save of that request writes the
// file as it reads, and a read of its folder without the notice finds it agreeing.
struct ToldNotice {
  std::string collection_id;
  std::string request_id;
  std::string line;
  std::optional<RequestState> read;
};

// The notices the status line tells after `lead` (a load failure, or nothing), and the text it
// shows for them: once that text is replaced, they are no longer told.
struct ToldNotices {
  std::string lead;
  bool is_error = false;
  std::vector<ToldNotice> notices;
  std::string message;
  // The library as the last check against the files saw it: a frame checks again only after a
  // write to it.
  const void *checked_library = nullptr;
  std::uint64_t checked_generation = 0;
};

// The collection, folder or request whose name is being edited in its row: the field is bound
// to it when the rename opens, and its commit writes only there.
struct RenameTarget {
  FieldKind field = FieldKind::CollectionRename;
  std::string collection_id;
  // The folder's or request's id; the collection's for a collection.
  std::string id;
  // The name the field opened with: a commit of the same text writes nothing.
  std::string opened_with{};
  // The field's input of this rename has been made (with its text selected).
  bool input_made = false;
  // The same node's rename, whatever its state.
  bool operator==(const RenameTarget &o) const {
    return field == o.field && collection_id == o.collection_id && id == o.id;
  }
};

// What the sidebar, the open-collection flow and the environment switcher keep between frames.
struct SidebarState {
  // The application's handles, for the tasks and dialogs that outlive one call.
  gui::App *gui_app = nullptr;
  gui::WeakEntity<SelvorApp> self;

  // Opening folders as linked collections.
  std::optional<OpenCollectionFlow> open_collection_flow;
  std::optional<OpenCollectionSelection> open_collection_selection;
  std::uint64_t open_collection_generation = 0;

  // The Collections/Project list and the History list with last frame's row keys.
  gui::ListState collections_list;
  gui::ListState history_list;
  // The list scrollbar's grab offset while its thumb is dragged.
  std::optional<float> scrollbar_drag;
  std::vector<std::uint64_t> collection_keys;
  std::vector<std::string> history_keys;
  RowCache row_cache;
  // Rows built and laid out by the last frame, for tests and the benchmark.
  std::size_t rows_built_last_frame = 0;

  // Request rows; the hovered row, the highlights and the hover card's fade are the shell's
  // animations.
  std::optional<std::string> selected_request;
  std::map<std::string, RowSpan> row_spans;
  // The shown list's scroll position at the last frame; a change hides the hover card.
  float list_scroll_top = 0;
  Transition list_hover;

  // Where the collection or folder menu opened; the request menu keeps its own.
  gui::Point menu_position;
  // The open folder or request menu shows its delete confirmation instead of its items.
  bool menu_confirms_delete = false;
  std::optional<RenameTarget> rename;
  // The collection's or folder's header pressed last, with the request selected then: F2
  // renames that node until another request is selected.
  struct PressedHeader {
    RenameTarget node;
    std::optional<std::string> selected_request;
  };
  std::optional<PressedHeader> pressed_header;
  // The folder `create_folder` just made: its rename ending without a name removes it again.
  std::optional<std::string> new_folder_pending;

  // The request view's collection picker: its highlighted option and its own expanded
  // collections.
  std::int64_t picker_highlight = 0;
  std::set<std::string> picker_expanded;
  gui::ScrollHandle picker_scroll;

  // The shared scripts side panel: the scope it edits, its Folder tab, its kind tab.
  std::optional<ScriptScopeRef> scripts_scope;
  bool scripts_scope_is_folder = false;
  ScriptKind scripts_kind = ScriptKind::before_request;
  // Files of linked collections that could not be read, by collection id. Not saved: they are
  // found again on every read of the folder.
  std::map<std::string, std::vector<UnreadableFile>> unreadable;
  std::uint64_t unreadable_generation = 0;
  // The notices of files read otherwise than written that the status line tells now.
  std::optional<ToldNotices> told_notices;

  // The environment whose name is being typed in the environment panel, till it is committed.
  std::optional<std::string> env_name_typed_for;

  // The environment switcher (its open and naming flags are the shell's overlay flags).
  std::size_t env_highlight = 0;
  gui::ScrollHandle env_list_scroll;
};

// The Collections/Project rows for this frame, rebuilt only when what they show changed.
std::shared_ptr<const SidebarRowList> sidebar_rows_for_frame(SelvorApp &app,
                                                             const std::string &query);

// Points the state at the application entity; called every frame before the handlers run.
void bind_sidebar(SelvorApp &app, gui::App &gui_app, gui::WeakEntity<SelvorApp> self);

} // namespace selvor::sidebar
