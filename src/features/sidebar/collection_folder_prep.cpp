/*
 * Turns folders on disk into linked collections of the library and keeps track of what could not
 * be read from them. A folder is first prepared into a collection without touching the app, then
 * inserted unless its folder is already open, and a batch is saved once at the end. The second
 * half handles notices about files that were read differently from how they are written: they are
 * shown in the status line, remembered in the sidebar state, and withdrawn as rereads or edits
 * make them obsolete, as long as no other status has replaced them.
 */
#include "features/sidebar/collection_folder_prep.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/opencollection/collection_folder.h"
#include "domain/opencollection/environments.h"
#include "domain/records/library_tree.h"
#include "domain/url/percent_encoding.h"
#include "domain/uuid/uuid.h"
#include "domain/yaml/yaml_parse.h"
#include "domain/yaml/yaml_writer.h"
#include "platform/exclusive_file.h"

#include <fmt/format.h>

#include <map>

#include <cerrno>
#include <cstring>

namespace selvor::sidebar {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view manifest_name = "opencollection.yml";

bool is_blank(std::string_view s) {
  return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

// The name a manifest gives, when it reads and holds a non-blank `info.name`.
std::optional<std::string> manifest_name_of(const fs::path &manifest) {
  auto text = opencollection::read_utf8_file(manifest);
  if (!text)
    return std::nullopt;
  auto node = yaml::parse_yaml_document(*text);
  if (!node || !node->is_mapping())
    return std::nullopt;
  const yaml::YamlNode *info = node->find("info");
  // `info` may be missing or not a mapping, so the lookup goes on only when it is one; otherwise
  // the caller falls back to the folder's name.
  const yaml::YamlNode *name = info && info->is_mapping() ? info->find("name") : nullptr;
  if (!name || !name->is_string() || is_blank(name->text))
    return std::nullopt;
  return name->text;
}

// Folders compare by their resolved components, so "a/", "a//", "b/../a" and a link to "a" are
// one: two library entries on one folder would each write its files over the other's.
fs::path comparable_folder(const std::string &path) {
  // An unlinked collection has an empty path and must not be resolved, so it never equals a real
  // folder.
  if (path.empty())
    return {};
  std::error_code ec;
  // Resolves links in the part of the path that exists and tidies the rest, so a folder that is
  // currently missing can still be compared. If resolving fails, only the text is normalised.
  fs::path p = fs::weakly_canonical(fs::path(path), ec);
  if (ec)
    p = fs::path(path).lexically_normal();
  // A trailing slash leaves an empty last component: "/w/api/" becomes "/w/api". The root has no
  // relative part and stays "/".
  if (!p.has_filename() && p.has_relative_path())
    p = p.parent_path();
  return p;
}

} // namespace

std::string folder_display_name(const fs::path &path) {
  fs::path p = path;
  if (!p.has_filename() && p.has_relative_path())
    p = p.parent_path();
  // A folder name need not be UTF-8 on this system; the manifest and the sidebar need it to be.
  std::string name = p.filename().string();
  // The root has no last component, and "." or ".." says nothing as a name, so the whole path is
  // shown instead.
  if (name.empty() || name == "." || name == "..")
    return url::utf8_lossy(path.string());
  return url::utf8_lossy(name);
}

// Through the YAML writer, which escapes more than a backslash and a quote: a folder name
// with a line break or a tab reads back as itself.
std::string minimal_manifest_text(const std::string &name) {
  yaml::YamlWriter w;
  bool ok = w.begin_mapping() && w.scalar("opencollection") &&
            w.scalar("1.0.0", yaml::ScalarStyle::double_quoted) && w.scalar("info") &&
            w.begin_mapping() && w.scalar("name") &&
            w.scalar(name, yaml::ScalarStyle::double_quoted) && w.end_mapping() && w.end_mapping();
  if (ok)
    if (auto text = w.finish())
      return *text;
  // The writer refuses only texts that are not UTF-8.
  return "opencollection: \"1.0.0\"\ninfo:\n  name: \"Collection\"\n";
}

// Moves a collection to a new id and folder. Environment ids carry the collection's id as a
// prefix, so they are rewritten with it: going from "old" to "new", "old/dev" becomes "new/dev".
// An environment id with a different prefix keeps only what follows its last slash.
void assign_collection_id(LibraryCollection &collection, const std::string &id,
                          const std::string &folder) {
  // Taken before the id is overwritten below, as it is needed to recognise the old ids.
  const std::string old_prefix = collection.id + "/";
  for (auto &env : collection.environments) {
    std::string key = env.id;
    if (!collection.id.empty() && key.starts_with(old_prefix))
      key = key.substr(old_prefix.size());
    else if (auto slash = key.rfind('/'); slash != std::string::npos)
      key = key.substr(slash + 1);
    env.id = fmt::format("{}/{}", id, key);
  }
  // The selection is rewritten along with the environments, so that "old/dev" still points at its
  // environment as "new/dev".
  if (collection.selected_environment_id) {
    const std::string &sel = *collection.selected_environment_id;
    std::string key = sel.starts_with(old_prefix) ? sel.substr(old_prefix.size()) : sel;
    collection.selected_environment_id = id + "/" + key;
  }
  collection.id = id;
  collection.linked_path = folder;
}

// Checks the folder, makes sure it has a manifest, reads it and gives the result a new id. The app
// is not involved, so a failure leaves the library as it was, though a manifest already created
// stays on disk. Both output lists may be null when the caller has no use for them.
std::expected<LibraryCollection, Error>
prepare_collection_folder(const fs::path &folder, std::vector<UnreadableFile> *unreadable,
                          std::vector<std::string> *notices) {
  std::error_code ec;
  fs::path absolute = folder.empty() ? fs::path() : fs::absolute(folder, ec);
  if (folder.empty())
    return std::unexpected(Error("Can't open folder: " + std::string(std::strerror(ENOENT))));
  if (ec)
    return std::unexpected(Error("Can't open folder: " + ec.message()));
  if (!fs::is_directory(absolute, ec))
    return std::unexpected(Error("Path is not a folder"));
  const fs::path manifest = absolute / manifest_name;
  // Only a folder without a manifest gets one; an existing file is left as it is, even if it turns
  // out to be unreadable.
  if (!fs::is_regular_file(manifest, ec)) {
    // Created exclusively, so a manifest that appears meanwhile is never overwritten.
    auto written = platform::create_file_exclusively(
        manifest, minimal_manifest_text(folder_display_name(absolute)));
    if (!written)
      return std::unexpected(
          Error(fmt::format("Can't create {}: {}", manifest_name, written.error())));
  }
  auto contents = opencollection::read_collection_folder(absolute);
  LibraryCollection collection;
  if (contents) {
    if (contents->collections.empty())
      return std::unexpected(Error("No collection found in folder"));
    collection = std::move(contents->collections.front());
    if (unreadable)
      for (const auto &skipped : contents->skipped) {
        fs::path p(skipped.path);
        fs::path rel = p.lexically_relative(absolute);
        // Files are listed relative to the folder, so "/w/api/a.yml" in "/w" shows as "api/a.yml".
        // A path that is not below the folder is kept in full.
        if (rel.empty() || *rel.begin() == "..")
          rel = p;
        unreadable->push_back({rel.generic_string(), skipped.reason});
      }
    // A file read otherwise than it is written is told, so the user knows which copy counts.
    if (notices)
      for (const auto &w : contents->warnings)
        if (w.query_taken)
          notices->push_back(fs::path(w.path).lexically_relative(absolute).generic_string() + ": " +
                             w.reason);
  } else if (contents.error().message.find("No OpenCollection HTTP request") != std::string::npos) {
    // A folder without requests opens as an empty collection. It is recognised by the wording of
    // the reader's error, so a change to that message would make such folders fail to open.
    collection.name = manifest_name_of(manifest).value_or(folder_display_name(absolute));
  } else {
    return std::unexpected(contents.error());
  }
  // The id is random and new for each opening, so it can't tell whether a folder is already open;
  // insert_opened_collection compares folders for that.
  assign_collection_id(collection, uuid_v4(), absolute.string());
  return collection;
}

// Replaces a collection's whole list; an empty one removes the entry. When there was none to
// remove, it returns early and the generation stays, so nothing looks changed.
void set_unreadable_files(SelvorApp &app, const std::string &collection_id,
                          std::vector<UnreadableFile> files) {
  auto &map = app.sidebar.unreadable;
  auto it = map.find(collection_id);
  if (files.empty() && it == map.end())
    return;
  if (files.empty())
    map.erase(it);
  else
    map[collection_id] = std::move(files);
  ++app.sidebar.unreadable_generation;
}

// Sorts the failures by the collection whose folder holds the file, then stores each list at once,
// because set_unreadable_files replaces rather than adds. Collections without a failure here keep
// the list they had.
void note_unreadable_files(SelvorApp &app, const persistence::LoadFailures &failures) {
  std::map<std::string, std::vector<UnreadableFile>> found;
  for (const auto &failure : failures) {
    if (failure.notice)
      continue;
    const std::string &reason = failure.error;
    fs::path file = fs::path(failure.path).lexically_normal();
    for (const auto &c : app.collections()) {
      if (c.linked_path.empty())
        continue;
      // Compared as text, without touching the disk. With the folder "/w/api", "/w/api/a.yml"
      // gives "a.yml", while "/w/other/b.yml" gives "../other/b.yml" and is passed over.
      fs::path rel = file.lexically_relative(fs::path(c.linked_path).lexically_normal());
      if (rel.empty() || rel == "." || *rel.begin() == "..")
        continue;
      found[c.id].push_back({rel.generic_string(), reason});
      break;
    }
  }
  for (auto &[id, files] : found)
    set_unreadable_files(app, id, std::move(files));
}

namespace {

// Each notice among the failures, named by its path inside its collection folder, with the
// request of that file as it was read when one is found.
std::vector<ToldNotice> notices_of(const SelvorApp &app,
                                   const persistence::LoadFailures &failures) {
  std::vector<ToldNotice> out;
  for (const auto &failure : failures) {
    if (!failure.notice)
      continue;
    fs::path file = fs::path(failure.path).lexically_normal();
    ToldNotice told;
    // A file outside the linked folders keeps its full path, and its notice has no collection.
    std::string shown = file.generic_string();
    for (const auto &c : app.collections()) {
      if (c.linked_path.empty())
        continue;
      fs::path rel = file.lexically_relative(fs::path(c.linked_path).lexically_normal());
      if (rel.empty() || rel == "." || *rel.begin() == "..")
        continue;
      shown = rel.generic_string();
      told.collection_id = c.id;
      // The id is built from the relative path, such as "oc-api/a.yml". If no request has that id,
      // `read` stays empty and withdraw_agreed_notices leaves the notice alone.
      told.request_id = "oc-" + shown;
      if (const RequestItem *item = find_request_in_tree(c.items, told.request_id))
        told.read = item->request;
      break;
    }
    told.line = shown + ": " + failure.error;
    out.push_back(std::move(told));
  }
  return out;
}

// Needs at least one notice. Three of them give the first line followed by " (and 2 more)".
std::string notices_text(const std::vector<ToldNotice> &notices) {
  std::string message = notices.front().line;
  if (notices.size() > 1)
    message += fmt::format(" (and {} more)", notices.size() - 1);
  return message;
}

// The status line after some told notices went: the rest of them, or what they followed.
void retell(SelvorApp &app, ToldNotices &told) {
  // Once the last notice is gone, the lead text returns and the record is dropped. `told` may be
  // that very record, so it must not be used after the reset.
  if (told.notices.empty()) {
    set_status(app, told.lead, told.is_error);
    app.sidebar.told_notices.reset();
    return;
  }
  // The message is kept as well as shown, because still_told compares it with the status line.
  told.message = told.lead.empty() ? notices_text(told.notices)
                                   : told.lead + "; " + notices_text(told.notices);
  set_status(app, told.message, told.is_error);
}

// The told notices, while the status line still shows them.
ToldNotices *still_told(SelvorApp &app) {
  auto &told = app.sidebar.told_notices;
  // A different text or error flag means another status has taken over. The record is dropped
  // then, so a later change to the notices can't overwrite that status.
  if (told && (app.status_message != told->message || app.status_is_error != told->is_error))
    told.reset();
  return told ? &*told : nullptr;
}

} // namespace

std::optional<std::string> load_notices_message(const SelvorApp &app,
                                                const persistence::LoadFailures &failures) {
  const auto notices = notices_of(app, failures);
  if (notices.empty())
    return std::nullopt;
  return notices_text(notices);
}

void tell_load_notices(SelvorApp &app, const persistence::LoadFailures &failures) {
  auto notices = notices_of(app, failures);
  if (notices.empty())
    return;
  ToldNotices told;
  // The current status becomes the lead, so the load failure has to be reported before this call.
  if (persistence::has_load_failure(failures)) {
    told.lead = app.status_message;
    told.is_error = true;
  }
  told.notices = std::move(notices);
  // Runs before the record is stored, so that the stored message matches the status line.
  retell(app, told);
  app.sidebar.told_notices = std::move(told);
}

void note_notices_reread(SelvorApp &app, const std::string &collection_id,
                         const persistence::LoadFailures &failures) {
  ToldNotices *told = still_told(app);
  if (!told)
    return;
  // Drops this collection's notices whose line did not come up in the new read. Notices that are
  // new in `failures` are not added here.
  const auto now = notices_of(app, failures);
  const auto gone = std::erase_if(told->notices, [&](const ToldNotice &n) {
    return n.collection_id == collection_id &&
           std::ranges::none_of(now, [&](const ToldNotice &m) { return m.line == n.line; });
  });
  if (gone)
    retell(app, *told);
}

void withdraw_agreed_notices(SelvorApp &app) {
  ToldNotices *told = still_told(app);
  // Skipped while collections load, and when neither the library object nor its generation has
  // changed since the last check, which keeps repeated calls cheap.
  if (!told || app.collections_loading ||
      (told->checked_library == app.library.get() &&
       told->checked_generation == app.library_generation))
    return;
  told->checked_library = app.library.get();
  told->checked_generation = app.library_generation;
  // A notice goes once its request differs from what was read, or once the request or its
  // collection is gone. One without a recorded request stays.
  const auto gone = std::erase_if(told->notices, [&](const ToldNotice &n) {
    if (!n.read)
      return false;
    for (const auto &c : app.collections())
      if (c.id == n.collection_id) {
        const RequestItem *item = find_request_in_tree(c.items, n.request_id);
        return !item || !(item->request == *n.read);
      }
    return true;
  });
  if (gone)
    retell(app, *told);
}

// Returns true when the folder is already open; the given collection and its unreadable files are
// then discarded.
bool insert_opened_collection(SelvorApp &app, LibraryCollection collection,
                              std::vector<UnreadableFile> unreadable) {
  auto &library = collections_mut(app);
  const fs::path folder = comparable_folder(collection.linked_path);
  for (const auto &c : library)
    if (comparable_folder(c.linked_path) == folder)
      return true;
  // This and the next line use the collection's id, so they have to come before it is moved into
  // the library.
  set_unreadable_files(app, collection.id, std::move(unreadable));
  app.expanded_collections.insert(collection.id);
  library.push_back(std::move(collection));
  // The writer reads it where the library keeps it, not from a copy: a write to the library
  // while the writer holds it copies the library first.
  if (app.services.storage)
    app.services.storage->note_linked_collection_read(
        std::shared_ptr<const LibraryCollection>(app.library, &app.library->back()));
  app.layout.sidebar_collapsed = false;
  app.sidebar_view = SidebarView::collections;
  return false;
}

// Without a storage service nothing is watched or saved, and the opened collections live only in
// memory.
void link_and_save(SelvorApp &app) {
  if (!app.services.storage)
    return;
  app.services.storage->sync_linked_watcher(app);
  app.services.storage->save_profile_tree(app);
}

// Opens the folders one by one, and one that fails does not stop the rest. Since each is inserted
// before the next is compared, a folder given twice counts once as opened and once as already
// open.
std::string open_collection_paths(SelvorApp &app, const std::vector<fs::path> &paths) {
  OpenCollectionSummary s;
  for (const auto &path : paths) {
    std::vector<UnreadableFile> unreadable;
    auto prepared = prepare_collection_folder(path, &unreadable);
    if (!prepared)
      ++s.failed;
    else if (insert_opened_collection(app, std::move(*prepared), std::move(unreadable)))
      ++s.already_open;
    else
      ++s.opened;
  }
  // One save covers the whole batch, and none is made when the library gained nothing.
  if (s.opened > 0)
    link_and_save(app);
  return open_summary_message(s);
}

// A single kind of result gets a short sentence where there is one; mixed results are joined. Two
// opened, one already open and one failed give "Opened 2 collections; 1 already open; 1 failed".
// With all counts at zero the text is empty.
std::string open_summary_message(const OpenCollectionSummary &s) {
  if (s.already_open == 0 && s.failed == 0) {
    if (s.opened == 1)
      return "Opened linked collection";
    if (s.opened >= 2)
      return fmt::format("Opened {} linked collections", s.opened);
  }
  if (s.opened == 0 && s.already_open == 1 && s.failed == 0)
    return "Collection already open";
  std::vector<std::string> parts;
  if (s.opened > 0)
    parts.push_back(fmt::format("Opened {} collection{}", s.opened, s.opened == 1 ? "" : "s"));
  if (s.already_open > 0)
    parts.push_back(fmt::format("{} already open", s.already_open));
  if (s.failed > 0)
    parts.push_back(fmt::format("{} failed", s.failed));
  return fmt::format("{}", fmt::join(parts, "; "));
}

} // namespace selvor::sidebar
