/*
 * Serves embedded files by path from a fixed list of names. The first lookup or listing joins each
 * name with its embedded bytes in one table, and both public functions then scan that table from
 * the start. A name that is listed but has no embedded file keeps its row, marked as not present,
 * and callers see it as if it were not listed. The order of the list is therefore also the order
 * in which `list_assets` returns paths.
 */
#include "app/asset_source.h"

#include "assets/embedded_files.h"

#include <array>

namespace selvor {
namespace {

// A view that names an icon of the common set ("icons/common/close.svg") draws the stock set's
// file of that name: the two are one set, served under "icons/stock/" only.
// Icons first (stock set, then the app's own, then the rest of the stock set, then icons added
// since), then keymaps. The added icons go last among the icons so that the 119 before them keep
// their places: the environment panel's local-variable button draws "icons/hard-drive.svg".
constexpr std::array<std::string_view, 129> asset_paths{
    "icons/stock/arrow_left.svg",
    "icons/stock/lock.svg",
    "icons/stock/file_lock.svg",
    "icons/stock/lock_off.svg",
    "icons/stock/x_circle.svg",
    "icons/stock/gitlab.svg",
    "icons/stock/bitbucket.svg",
    "icons/stock/codeberg.svg",
    "icons/stock/gitea.svg",
    "icons/stock/forgejo.svg",
    "icons/stock/chevron_left.svg",
    "icons/stock/case_sensitive.svg",
    "icons/stock/envelope.svg",
    "icons/stock/hash.svg",
    "icons/stock/list_tree.svg",
    "icons/stock/box_open.svg",
    "icons/stock/eye.svg",
    "icons/stock/git_branch_plus.svg",
    "icons/stock/server.svg",
    "icons/stock/trash.svg",
    "icons/stock/download.svg",
    "icons/stock/magnifying_glass.svg",
    "icons/stock/person.svg",
    "icons/stock/link.svg",
    "icons/stock/github.svg",
    "icons/stock/warning.svg",
    "icons/stock/arrow_up_right.svg",
    "icons/stock/check.svg",
    "icons/stock/copy.svg",
    "icons/stock/expand_vertical.svg",
    "icons/stock/fold_vertical.svg",
    "icons/stock/git_branch.svg",
    "icons/stock/plus.svg",
    "icons/stock/expand_up.svg",
    "icons/stock/arrow_circle.svg",
    "icons/stock/close.svg",
    "icons/stock/undo.svg",
    "icons/stock/diff.svg",
    "icons/stock/filter.svg",
    "icons/stock/chevron_up.svg",
    "icons/stock/chevron_down.svg",
    "icons/stock/chevron_right.svg",
    "icons/stock/square_plus.svg",
    "icons/stock/square_dot.svg",
    "icons/stock/square_minus.svg",
    "icons/stock/arrow_up.svg",
    "icons/stock/arrow_down.svg",
    "icons/stock/git_graph.svg",
    "icons/stock/maximize.svg",
    "icons/stock/maximize_alt.svg",
    "icons/stock/minimize.svg",
    "icons/stock/load_circle.svg",
    "icons/stock/git_commit.svg",
    "icons/stock/user_check.svg",
    "icons/stock/stop.svg",
    "icons/stock/ai_edit.svg",
    "icons/stock/dash.svg",
    "icons/stock/file.svg",
    "icons/stock/folder.svg",
    "icons/stock/folder_open.svg",
    "icons/sliders.svg",
    "icons/arrow-up-right.svg",
    "icons/list.svg",
    "icons/puzzle.svg",
    "icons/braces.svg",
    "icons/code.svg",
    "icons/variable.svg",
    "icons/file-text.svg",
    "icons/clock.svg",
    "icons/save.svg",
    "icons/eye.svg",
    "icons/eye-off.svg",
    "icons/folder.svg",
    "icons/folder_open.svg",
    "icons/send.svg",
    "icons/play.svg",
    "icons/copy.svg",
    "icons/arrow-up.svg",
    "icons/arrow-down.svg",
    "icons/chevron-down.svg",
    "icons/chevron-right.svg",
    "icons/search.svg",
    "icons/panel-left.svg",
    "icons/panel-right.svg",
    "icons/threads_sidebar_left_closed.svg",
    "icons/threads_sidebar_left_open.svg",
    "icons/x.svg",
    "icons/plus.svg",
    "icons/check.svg",
    "icons/loader-circle.svg",
    "icons/settings.svg",
    "icons/square-plus.svg",
    "icons/square-minus.svg",
    "icons/square-dot.svg",
    "icons/square-arrow-right.svg",
    "icons/square-alert.svg",
    "icons/git-branch.svg",
    "icons/git-commit.svg",
    "icons/diff.svg",
    "icons/filter.svg",
    "icons/undo.svg",
    "icons/triangle-alert.svg",
    "icons/chevron-up.svg",
    "icons/arrow-up-to-line.svg",
    "icons/refresh-sync.svg",
    "icons/download.svg",
    "icons/sparkles.svg",
    "icons/generic_minimize.svg",
    "icons/generic_maximize.svg",
    "icons/generic_restore.svg",
    "icons/generic_close.svg",
    "icons/bruno.svg",
    "icons/postman.svg",
    "icons/yaak.svg",
    "icons/mascot.svg",
    "icons/stock/chevron_down_up.svg",
    "icons/stock/chevron_up_down.svg",
    "icons/stock/diff_unified.svg",
    "icons/stock/diff_split.svg",
    "icons/hard-drive.svg",
    "keymaps/default-linux.json",
    "keymaps/default-macos.json",
    "keymaps/default-windows.json",
    "keymaps/linux/postman.json",
    "keymaps/macos/postman.json",
    "keymaps/linux/yaak.json",
    "keymaps/macos/yaak.json",
    "keymaps/linux/bruno.json",
    "keymaps/macos/bruno.json",
};

// One listed path with its file's contents. Both views refer to storage held elsewhere, so copying
// an entry copies no file data.
struct Entry {
  std::string_view path;
  std::string_view bytes;
  // Kept apart from `bytes` because an embedded file may be empty: an empty view alone could not
  // tell such a file from a missing one.
  bool present;
};

// The table is a function-local static, so it is filled on the first call, exactly once even when
// several threads arrive together, and is only read afterwards. Its size is taken from the path
// list, so the two cannot differ in length.
const std::array<Entry, asset_paths.size()> &entries() {
  static const std::array<Entry, asset_paths.size()> table = [] {
    std::array<Entry, asset_paths.size()> out{};
    // Row i belongs to path i, which carries the order of the list over to the table. The list's
    // own length is written by hand: a name added without raising it does not compile, while a
    // length set too high would leave rows with an empty path at the end.
    for (size_t i = 0; i < asset_paths.size(); ++i) {
      const auto *file = assets::find_embedded_file(asset_paths[i]);
      out[i] = {asset_paths[i], file ? file->bytes : std::string_view{}, file != nullptr};
    }
    return out;
  }();
  return table;
}

} // namespace

// The path must match a listed one exactly, with no normalising and no change of case. An unlisted
// path and a listed one without a file both give nullopt, while an empty file gives an empty view.
// The view refers to the embedded bytes themselves, so nothing is copied.
std::optional<std::string_view> load_asset(std::string_view path) {
  for (const Entry &e : entries())
    if (e.path == path)
      return e.present ? std::optional(e.bytes) : std::nullopt;
  return std::nullopt;
}

// The prefix is compared as plain text, not as a folder: "icons/folder" matches both
// "icons/folder.svg" and "icons/folder_open.svg", while "keymaps/linux/" with its closing slash
// keeps to that folder. An empty prefix matches every path.
std::vector<std::string> list_assets(std::string_view prefix) {
  std::vector<std::string> out;
  // Rows without a file are skipped, so each path returned here can be loaded with `load_asset`.
  for (const Entry &e : entries())
    if (e.present && e.path.starts_with(prefix))
      out.emplace_back(e.path);
  return out;
}

} // namespace selvor
