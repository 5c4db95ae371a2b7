/*
 * Rewrites script text so that a require of a relative file in the collection folder becomes that
 * file's own text inside an immediately called function. put_local_modules walks an assembled
 * document and hands its script texts to with_local_modules, which fixes the absolute root and
 * starts the recursive scan in inlined. The scan resolves each name on disk through module_file,
 * then recurses into the loaded text with that file's folder as the new base. A call that does not
 * resolve, or that would close a cycle, stays in the text unchanged.
 */
#include "domain/import/bru/bru_local_modules.h"

#include "base/read_file.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace selvor::importing {

namespace fs = std::filesystem;

namespace {

// Deeper chains of modules are left to fail: real ones are a level or two.
constexpr std::size_t module_depth_limit = 8;
// A module's text, as a script's, is small; a larger file is no script module.
constexpr std::uintmax_t module_size_limit = 1024 * 1024;

bool identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
    ++at;
  return at;
}

// `inner` lies in `outer` (both made absolute and normal).
bool lies_in(const fs::path &inner, const fs::path &outer) {
  // The comparison goes by whole path components, so /a/bc does not lie in /a/b. An outer path
  // with a trailing slash ends in an empty component, which the second test lets through.
  auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return o == outer.end() || (std::next(o) == outer.end() && o->empty());
}

bool plain_file(const fs::path &path) {
  std::error_code ec;
  // symlink_status describes the link itself rather than its target, so a link is not taken for a
  // regular file.
  const auto status = fs::symlink_status(path, ec);
  return !ec && fs::is_regular_file(status) && fs::file_size(path, ec) <= module_size_limit && !ec;
}

// The file Node would load for `name` from `base`: the name itself, with ".js", or its
// "index.js"; none outside the collection folder or through a link.
std::optional<fs::path> module_file(std::string_view name, const fs::path &base,
                                    const fs::path &root) {
  // Folding ".." before the containment test means that a name such as "./a/../../x" is judged by
  // where it ends up.
  const fs::path wanted = (base / fs::path(std::string(name))).lexically_normal();
  if (!lies_in(wanted, root))
    return std::nullopt;
  // For "./lib" this tries lib, lib.js and lib/index.js in that order. A folder called lib fails
  // plain_file, so the later candidates still get their turn.
  for (const fs::path &candidate :
       {wanted, fs::path(wanted.string() + ".js"), wanted / "index.js"}) {
    // Every folder on the way is a folder, not a link: nothing outside is read.
    bool linked = false;
    fs::path at = root;
    const fs::path relative = candidate.lexically_relative(root);
    // The loop stops short of the last component, which plain_file checks.
    for (auto part = relative.begin(); part != relative.end() && std::next(part) != relative.end();
         ++part) {
      at /= *part;
      std::error_code ec;
      if (!fs::is_directory(fs::symlink_status(at, ec)) || ec)
        linked = true;
    }
    if (!linked && plain_file(candidate))
      return candidate;
  }
  return std::nullopt;
}

std::string inlined(std::string_view script, const fs::path &base, const fs::path &root,
                    std::vector<fs::path> &loading) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = script.find("require"); at != std::string_view::npos;
       at = script.find("require", at + 1)) {
    // Passes over longer identifiers such as myrequire and member calls such as loader.require.
    if (at > 0 && (identifier_char(script[at - 1]) || script[at - 1] == '.'))
      continue;
    std::size_t p = skip_blanks(script, at + 7);
    if (p >= script.size() || script[p] != '(')
      continue;
    p = skip_blanks(script, p + 1);
    if (p >= script.size() || (script[p] != '"' && script[p] != '\''))
      continue;
    const char quote = script[p];
    // The search also stops at a newline or a backslash, so a name with an escape in it is left
    // alone rather than misread.
    const std::size_t name_end = script.find_first_of(std::string{quote, '\n', '\\'}, p + 1);
    if (name_end == std::string_view::npos || script[name_end] != quote)
      continue;
    const std::string_view name = script.substr(p + 1, name_end - p - 1);
    const std::size_t close = skip_blanks(script, name_end + 1);
    if (close >= script.size() || script[close] != ')')
      continue;
    if (!name.starts_with("./") && !name.starts_with("../"))
      continue;
    const auto file = module_file(name, base, root);
    // `loading` holds the files open on the current chain, not every file seen: a module required
    // twice side by side is inlined twice, while one that requires itself stops here.
    if (!file || loading.size() >= module_depth_limit ||
        std::ranges::find(loading, *file) != loading.end())
      continue;
    auto text = read_whole_file(*file);
    if (!text)
      continue;
    loading.push_back(*file);
    const std::string body = inlined(*text, file->parent_path(), root, loading);
    loading.pop_back();
    out.append(script.substr(from, at - from));
    out += "(function () {\nconst module = { exports: {} };\nlet exports = module.exports;\n";
    out += body;
    // The leading newline ends a line comment on the module's last line, which would otherwise
    // swallow the return.
    out += "\n;return module.exports;\n})()";
    from = close + 1;
    at = close;
  }
  // `from` moves past a closing parenthesis at the first replacement, so zero means that nothing
  // was replaced.
  if (from == 0)
    return std::string(script);
  out.append(script.substr(from));
  return out;
}

void put_in_text(JsonValue *value, const fs::path &root) {
  if (!value || !value->is_string())
    return;
  *value = JsonValue::string(with_local_modules(value->text(), root, root));
}

void put_in(JsonValue &node, const fs::path &root) {
  if (node.is_array()) {
    for (JsonValue &item : node.items())
      put_in(item, root);
    return;
  }
  if (!node.is_object())
    return;
  // `tests` sits beside `script`, not inside it, and is rewritten only in a node that has a script
  // object.
  if (JsonValue *script = node.find("script"); script && script->is_object()) {
    put_in_text(script->find("req"), root);
    put_in_text(script->find("res"), root);
    put_in_text(node.find("tests"), root);
  }
  for (const char *key : {"items", "root", "request"})
    if (JsonValue *child = node.find(key))
      put_in(*child, root);
}

} // namespace

std::string with_local_modules(std::string_view script, const fs::path &base,
                               const fs::path &collection_folder) {
  // Scripts without the word skip the path work altogether.
  if (script.find("require") == std::string_view::npos)
    return std::string(script);
  std::error_code ec;
  const fs::path root = fs::absolute(collection_folder, ec).lexically_normal();
  if (ec)
    return std::string(script);
  std::vector<fs::path> loading;
  return inlined(script, fs::absolute(base, ec).lexically_normal(), root, loading);
}

void put_local_modules(JsonValue &document, const fs::path &collection_folder) {
  put_in(document, collection_folder);
}

} // namespace selvor::importing
