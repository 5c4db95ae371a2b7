#pragma once

#include "domain/records/library_collection.h"
#include "domain/records/request_secrets.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace selvor::persistence {

// A request as its file was last written from (or, in a linked folder, read from): its id and
// a hash of all of it, not a copy, which would double what a large collection holds.
struct RequestMemo {
  std::string id;
  std::uint64_t digest = 0;
  // Where it lay in a library read and still held (`SaveMemo::read_from`): a request at that
  // address is the one read, unchanged.
  const RequestItem *read = nullptr;
  std::int64_t order = 0;
  std::string path;
  // The overlay entries it gave, under `owner`.
  std::string owner;
  FieldTextMap secrets;
  FieldTextMap paths;
  // Its file was planned; a request that did not render is tried again.
  bool planned = false;
};

// One level of a collection's tree as last saved: the folder's own fields and order (none for
// the tree's root), its requests and the directories of its folders, in order.
struct FolderMemo {
  FolderNode fields;
  std::int64_t order = 0;
  FieldTextMap variable_secrets;
  std::vector<std::variant<RequestMemo, std::string>> children;
  // What its requests gave the overlays, keyed as merged, and the directories of its folders:
  // a level taken as saved hands these on without a visit to each request.
  FieldTextMap request_secrets;
  FieldTextMap request_paths;
  std::vector<std::string> folders;
  // Each of its requests was planned: none is to be tried again.
  bool all_planned = true;
  // Every file and folder of the level lies directly in its directory, so skipping that
  // directory skips exactly the level. A linked level that is not so is never taken as written.
  bool self_contained = true;
};

// What the collections were last saved from, by directory (plain text: the keys are compared on
// every save). A level equal to its memo, with everything below it, is taken as written: nothing
// in it is rendered, compared with the disk or listed by the sweep. A file of a linked folder
// changed outside is read back by the folder watch, which changes the level in memory.
struct SaveMemo {
  std::map<std::string, FolderMemo, std::less<>> levels;
  // The edits generation of the snapshot the levels were saved from; 0 when not known. A save
  // whose edits start from it compares only the edited requests.
  std::uint64_t generation = 0;
  // The directory of the level each request and folder was last saved in, by id; a level
  // written again brings its children's up to date.
  std::unordered_map<std::string, std::string> level_of;
  // Directories this pass planned or took from the memo: the others are gone after it.
  std::set<std::string, std::less<>> seen;
  // The collections read since the last save, held until the next one. A list held is copied
  // before it is changed, so that save tells its requests by address, not by hashing each.
  std::vector<std::shared_ptr<const void>> read_from;
};

} // namespace selvor::persistence
