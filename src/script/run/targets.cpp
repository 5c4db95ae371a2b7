/*
 * Finds which request of a collection a script's text means and gives its index in the candidate
 * list, or nothing. Folder paths and file paths are both resolved on a stack of segments, where
 * ".." removes the last one and leaving the root fails. Folder paths are then compared by names
 * without regard to ASCII case, file paths by exact text. The general resolver tries an id first,
 * then a path, then a bare name, and hands paths to the folder matcher. Where several candidates
 * fit one step, the first in the list wins.
 */
#include "script/run/targets.h"

#include "domain/text/ascii.h"
#include "script/run/run_handles.h"

namespace selvor::script {

// Starts from base and applies the segments: base A, B with "..", "C" gives A, C, which means
// request C in folder A.
std::optional<std::size_t> match_request_path(const std::vector<RequestCandidate> &candidates,
                                              const std::vector<std::string> &base,
                                              const std::vector<std::string> &segments) {
  std::vector<std::string> stack = base;
  for (const auto &s : segments) {
    if (s == "..") {
      if (stack.empty())
        return std::nullopt;
      stack.pop_back();
    } else {
      stack.push_back(s);
    }
  }
  // A path that ends at the root names no request, and back() needs at least one segment.
  if (stack.empty())
    return std::nullopt;
  std::string name = stack.back();
  stack.pop_back();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto &c = candidates[i];
    // Equal depth is checked first, which keeps the index into both folder lists in range below.
    if (!iequals_ascii(c.name, name) || c.folder_path.size() != stack.size())
      continue;
    bool same = true;
    for (std::size_t k = 0; k < stack.size() && same; ++k)
      same = iequals_ascii(c.folder_path[k], stack[k]);
    if (same)
      return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> match_request_file(const std::vector<RequestCandidate> &candidates,
                                              std::string_view target) {
  std::vector<std::string_view> stack;
  std::size_t pos = 0;
  while (pos <= target.size()) {
    // The min turns "not found" into the end of the text. Without it, npos + 1 would wrap to 0 and
    // the walk would start over; with it, pos ends one past the size and the loop stops.
    std::size_t slash = std::min(target.find('/', pos), target.size());
    std::string_view s = target.substr(pos, slash - pos);
    pos = slash + 1;
    if (s.empty() || s == ".")
      continue;
    if (s != "..") {
      stack.push_back(s);
    } else if (stack.empty()) {
      return std::nullopt; // outside the collection
    } else {
      stack.pop_back();
    }
  }
  if (stack.empty())
    return std::nullopt;
  std::string path;
  for (std::string_view s : stack) {
    if (!path.empty())
      path += '/';
    path += s;
  }
  // Candidates without a file are passed over, because a target of just ".bru" leaves an empty
  // stem that would equal their empty path.
  auto find = [&](std::string_view stem) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < candidates.size(); ++i)
      if (!candidates[i].file.empty() && candidates[i].file == stem)
        return i;
    return std::nullopt;
  };
  // The runner adds the suffix when the text lacks it; a collection folder in the runner's
  // YAML form names its files with ".yml".
  std::string_view p = path;
  if (p.ends_with(".bru"))
    return find(p.substr(0, p.size() - 4));
  // The text as written goes first: "users/list.yml" looks for a stem of exactly that name, and
  // only then for "users/list".
  if (auto found = find(p))
    return found;
  if (p.ends_with(".yml"))
    return find(p.substr(0, p.size() - 4));
  return std::nullopt;
}

std::optional<std::size_t> resolve_request_target(const std::vector<RequestCandidate> &candidates,
                                                  const std::vector<std::string> &current,
                                                  std::string_view target) {
  std::string_view t = trim_name(target);
  if (t.empty())
    return std::nullopt;
  // Ids are compared before slashes and suffixes are rewritten, so an id containing either still
  // matches.
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (candidates[i].id == t)
      return i;
  std::string text(t);
  for (char &c : text)
    if (c == '\\')
      c = '/';
  std::string l = ascii_lower(text);
  // The size checks keep a text that is nothing but a suffix. The lower-cased copy serves only the
  // test, so "Login.BRU" becomes "Login" with its case kept.
  if (text.size() > 4 && (l.ends_with(".bru") || l.ends_with(".yml")))
    text.resize(text.size() - 4);
  else if (text.size() > 5 && l.ends_with(".yaml"))
    text.resize(text.size() - 5);
  bool relative = text.starts_with("./") || text.starts_with("../");
  bool rooted = text.starts_with("/");
  std::vector<std::string> segments;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t slash = std::min(text.find('/', pos), text.size());
    std::string s = text.substr(pos, slash - pos);
    if (!s.empty() && s != ".")
      segments.push_back(s);
    pos = slash + 1;
  }
  // A "./" or "../" path is read only from the current folder and a "/" path only from the root.
  // Others try the root first: from folder Shop, "Auth/Login" means Login in Auth, and failing
  // that, Login in Shop/Auth.
  if (segments.size() > 1 || rooted || relative) {
    if (relative)
      return match_request_path(candidates, current, segments);
    if (auto top = match_request_path(candidates, {}, segments))
      return top;
    if (rooted)
      return std::nullopt;
    return match_request_path(candidates, current, segments);
  }
  std::string name = segments.empty() ? text : segments[0];
  // The request name may differ in case here, but the folder path has to equal the current one
  // exactly.
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (iequals_ascii(candidates[i].name, name) && candidates[i].folder_path == current)
      return i;
  // Elsewhere the name as written wins over one in another case: newman's runner finds only
  // the exact name, and a collection that names "Delete item" beside a "Delete Item" of
  // another folder means the former.
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (candidates[i].name == name)
      return i;
  // Last resort: the name in another case, in whichever folder comes first in the list.
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (iequals_ascii(candidates[i].name, name))
      return i;
  return std::nullopt;
}

} // namespace selvor::script
