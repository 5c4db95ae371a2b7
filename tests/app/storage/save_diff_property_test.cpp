// User actions on git copies of real collections, each saved as the app saves it: the diff of the
// copy after each is exactly the lines the action's row expects, every other line byte for byte,
// and nothing at all where nothing was edited. The actions follow one another on one copy (an
// edit works on what the add before it wrote), each checked against the text before it.
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/window_shell_services.h"
#include "domain/opencollection/request_write.h"
#include "domain/records/request_json.h"
#include "domain/text/ascii.h"
#include "domain/yaml/yaml_parse.h"
#include "features/request/send/send_road.h"
#include "features/runner/run_start.h"
#include "features/runner/runner_tabs.h"
#include "features/settings/settings_pages.h"
#include "features/settings/settings_sections.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "shell/app_menu_rows.h"
#include "shell/save_to_collection.h"
#include "shell/tab_edits.h"
#include "shell/tabs.h"
#include "support/git_peers.h"
#include "support/process.h"
#include "support/run_command.h"
#include "tests/app/storage/linked_lookup.h"
#include "tests/features/sidebar/started_window.h"
#include "tests/features/sync/sync_test_window.h"
#include "tests/shell/field_targets_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ranges>
#include <set>
#include <string>
#include <vector>

namespace selvor {
namespace {

namespace fs = std::filesystem;
using yaml::YamlNode;

// Standard error is folded into the output, so the failure message shows what the command printed.
// A failing command is recorded with EXPECT and the output still comes back, so the caller goes on
// and compares against whatever was printed.
std::string run(const std::string &command) {
  auto [status, out] = support::run_command(command + " 2>&1");
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return out;
}

// The options make the output comparable and the commits possible anywhere: quotePath off gives
// names with non-ASCII bytes back as they are, and the name and email spare a commit from needing
// a configured identity.
std::string git(const fs::path &folder, const std::string &args) {
  return run("git -C '" + folder.string() +
             "' -c core.quotePath=false -c user.name=t -c user.email=t@example.com " + args);
}

// A file's lines, and the edits a row expects of them, made on the text as it was.
class Text {
public:
  // Splits at line breaks without keeping them: "a\nb\n" and "a\nb" both give the lines a and b,
  // and `unended_` remembers which of the two it was, so that result() can end the text the same
  // way.
  explicit Text(std::string text) : text_(std::move(text)) {
    unended_ = !text_.empty() && !text_.ends_with('\n');
    std::size_t start = 0;
    while (start < text_.size()) {
      const auto end = text_.find('\n', start);
      lines_.push_back(text_.substr(start, end == std::string::npos ? end : end - start));
      if (end == std::string::npos)
        break;
      start = end + 1;
    }
    // A text that does not parse, or whose root is no mapping, leaves `root_` at its default
    // mapping. Lookups in it then find nothing and a row's `fits` says no, with no special case
    // for it.
    auto parsed = yaml::parse_yaml_document(text_);
    if (parsed && parsed->is_mapping())
      root_ = std::move(*parsed);
  }
  const YamlNode &root() const { return root_; }
  // Takes the zero-based index of a line in the text as read; recorded edits do not show here, and
  // an index past the end throws.
  const std::string &line(std::size_t i) const { return lines_.at(i); }

  static std::size_t lead(const std::string &line) {
    // For a line of nothing but spaces the search gives npos, which the minimum turns into the
    // line's length: "    a" gives 4 and "   " gives 3.
    return std::min(line.find_first_not_of(' '), line.size());
  }
  static bool blank(const std::string &line) {
    return line.find_first_not_of(" \t") == std::string::npos;
  }
  // The first line of a node: a list item's dash line, a key's own line.
  static std::size_t first_line(const YamlNode &node) { return node.mark.line - 1; }
  // One past the last line of what starts on `start` and holds what is deeper than `indent`
  // (and list items flush with a key).
  std::size_t end_of(std::size_t start, std::size_t indent, bool key) const {
    // `key` tells the two callers apart. Under a key, dashes in the key's own column still belong
    // to it; for a list item, a dash in its own column is the next item and ends it.
    std::size_t end = start + 1;
    // Blank lines are passed over whatever their indentation, since a literal block may hold some
    // in its middle. The first non-blank line that is neither deeper nor a flush list item stops
    // the walk.
    while (end < lines_.size() &&
           (blank(lines_[end]) || lead(lines_[end]) > indent ||
            (key && lead(lines_[end]) == indent && lines_[end].compare(indent, 2, "- ") == 0)))
      ++end;
    // Blank lines at the end are given back: they separate this block from the next, so erasing
    // the block leaves them and an insertion at its end goes above them.
    while (end > start + 1 && blank(lines_[end - 1]))
      --end;
    return end;
  }
  std::size_t item_end(const YamlNode &item) const {
    // An item that is a mapping is marked at its first key, which shares the dash's line, so the
    // first '-' of that line is the item's own column.
    const std::size_t at = first_line(item);
    return end_of(at, lines_[at].find('-'), false);
  }
  // The line range of `key`'s entry in `mapping`.
  std::pair<std::size_t, std::size_t> entry(const YamlNode &mapping, std::string_view key) const {
    // Marks count lines and columns from one, the ranges here from zero. A key the mapping does
    // not hold is recorded as a failure and gives the empty range {0, 0}, so the caller goes on.
    for (const auto &e : mapping.entries)
      if (e.key.text == key) {
        const std::size_t at = first_line(e.key);
        return {at, end_of(at, e.key.mark.column - 1, true)};
      }
    ADD_FAILURE() << "no " << key;
    return {0, 0};
  }
  // The dash column of a list's items, and where keys of a mapping in one stand.
  static std::size_t dash_of(const Text &t, const YamlNode &list) {
    // The list must have an item, as front() of an empty one is undefined. The rows test their
    // list with nonempty_list before they get here.
    return t.line(first_line(list.items.front())).find('-');
  }

  // Edits are recorded, not made: `from` and `to` stay indexes into the text as read, and the
  // marks of parsed nodes stay right however many edits a row has already asked for. An insertion
  // is an edit whose range is empty.
  void insert(std::size_t before, std::vector<std::string> lines) {
    edits_.push_back({before, before, std::move(lines)});
  }
  void erase(std::size_t from, std::size_t to) { edits_.push_back({from, to, {}}); }
  void replace(std::size_t at, std::string line) { edits_.push_back({at, at + 1, {line}}); }
  // The test reads this as the row's claim: no recorded edit means that the collection must show
  // no change at all.
  bool edited() const { return !edits_.empty(); }
  // A list item goes; a list left empty takes its key with it, and a mapping left empty its
  // own (at the top, with the blank lines before it).
  void erase_item(const std::vector<const YamlNode *> &chain, std::size_t index) {
    // `chain` runs from the root to the list, as chain() makes it. `index` counts only where the
    // list has more items; the last one goes by erasing a key further up.
    const YamlNode &list = *chain.back();
    if (list.items.size() > 1) {
      const YamlNode &item = list.items[index];
      erase(first_line(item), item_end(item));
      return;
    }
    // Climbs while the parent holds nothing else. With `runtime` holding just `scripts`, level 2
    // is passed and level 1 erases `runtime` from the root. With `variables` beside `scripts`, the
    // climb stops at level 2 and `scripts` alone goes.
    for (std::size_t level = chain.size() - 1; level > 0; --level) {
      const YamlNode &parent = *chain[level - 1];
      if (parent.entries.size() > 1 || level == 1) {
        // The entry is found by the address of its value, not by its key, so the chain has to
        // point into this object's own tree; nodes of another parse would match nothing and no
        // edit would be recorded.
        for (const auto &e : parent.entries)
          if (&e.value == chain[level]) {
            auto [from, to] = entry(parent, e.key.text);
            // Just for a key of the root: the blank lines above it go too, where deeper keys leave
            // theirs.
            while (level == 1 && from > 0 && blank(lines_[from - 1]))
              --from;
            erase(from, to);
          }
        return;
      }
    }
  }

  std::string result() const {
    std::vector<std::string> out = lines_;
    auto order = edits_;
    // Edits are applied from the last line to the first, so that one which adds or removes lines
    // does not shift the indexes of those still to come. The sort keeps no order between equal
    // starts, so two edits of a row should not begin on one line.
    std::ranges::sort(order, [](const Edit &a, const Edit &b) { return a.from > b.from; });
    for (const Edit &e : order) {
      // With `from` equal to `to` this erases nothing, and the same two steps serve insertion,
      // removal and replacement.
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(e.from),
                out.begin() + static_cast<std::ptrdiff_t>(e.to));
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(e.from), e.lines.begin(), e.lines.end());
    }
    std::string text;
    for (const auto &l : out)
      text += l + "\n";
    // A file without a final line break keeps none.
    if (unended_ && !text.empty())
      text.pop_back();
    return text;
  }

private:
  // The lines from `from` up to but not including `to`, and what stands in their place.
  struct Edit {
    std::size_t from, to;
    std::vector<std::string> lines;
  };
  // The bytes as read, used for the split and the parse; result() is built from `lines_`.
  std::string text_;
  bool unended_ = false;
  std::vector<std::string> lines_;
  YamlNode root_ = YamlNode::mapping_value();
  std::vector<Edit> edits_;
};

const YamlNode *path(const YamlNode &root, std::initializer_list<std::string_view> keys) {
  // Null as soon as a key is absent or a step is not a mapping, so callers can ask for a deep path
  // without testing the way there. With no keys it returns the root itself.
  const YamlNode *at = &root;
  for (auto key : keys) {
    at = at && at->is_mapping() ? at->find(key) : nullptr;
  }
  return at;
}

std::vector<std::string> indented(std::size_t by, std::vector<std::string> lines) {
  // The lines come in by value, so the caller's own list keeps its indentation.
  for (auto &l : lines)
    l.insert(0, by, ' ');
  return lines;
}

// The file's scripts of one phase: their index in the list.
std::optional<std::size_t> script_index(const YamlNode *scripts, std::string_view phase) {
  if (!scripts || !scripts->is_sequence())
    return std::nullopt;
  // Gives the first script of that type; items that are no mapping or have no `type` are passed
  // over, since path() returns null for them.
  for (std::size_t i = 0; i < scripts->items.size(); ++i)
    if (const YamlNode *type = path(scripts->items[i], {"type"}); type && type->text == phase)
      return i;
  return std::nullopt;
}

ScriptKind kind_of(std::string_view phase) {
  // What is neither of the two names tested counts as after-response, so callers should pass one
  // of the three phases.
  return phase == "tests"            ? ScriptKind::tests
         : phase == "before-request" ? ScriptKind::before_request
                                     : ScriptKind::after_response;
}

// What a row done in the window works on: the collection's copy, the request the row chose and
// its file; `check` compares the copy with what the row expects, for a row that looks between
// two steps (the file after quitting, before the next start).
struct Driven {
  // References and pointers in here reach into the test's own variables and hold for the length of
  // one `drive` call.
  testing::StartedWindow &w;
  fs::path folder;
  // A copy of the id, not a pointer to the item: a row may stop and start the window, after which
  // items found earlier cannot be relied on. The id is "oc-" and then the file's path in the
  // collection.
  std::string item_id;
  // Relative to `folder`, as `changed` is; the two are equal for a row without `changes`.
  std::string file;
  // The file the row expects its lines of.
  std::string changed;
  // Calling it inside a row does not replace the comparison after the row: the test runs it again
  // once `drive` has returned.
  std::function<void()> check;
  // The test's tally by row name. A row that may turn back halfway adds a key of its own here, so
  // the end of the test can tell that it went all the way.
  std::map<std::string, int> *ran;
};

// One row: which request file it edits (none where the file does not suit it), the edit, and
// the lines it expects of that file. A row with `drive` does what a person does in the window
// instead of an edit saved as Ctrl+S saves it; one with `changes` expects its lines of another
// file than the request's (given the request's).
struct RequestAction {
  // Also the key under which runs are counted, so rows of one name, such as "add a row" for three
  // lists, share one count.
  const char *name;
  // Asked of request files in turn until one suits; it has to test everything that `expect` later
  // takes for granted, since `expect` dereferences what it looks up.
  std::function<bool(const Text &)> fits;
  // Changes the request as held in a tab, not the file. It stays empty in rows with `drive`, where
  // it is not called.
  std::function<void(RequestState &)> edit;
  // Runs before the action, on the text as it was. An action without any edit here expects the
  // whole collection unchanged.
  std::function<void(Text &)> expect;
  std::function<void(Driven &)> drive = {};
  // Gives a path relative to the collection. To say that a request does not suit, it returns a
  // path at which no file exists, since the test asks for existence before it takes the row.
  std::function<fs::path(const fs::path &collection, const fs::path &file)> changes = {};
  // The changed file's folder takes the new name: it moves, its files byte for byte.
  bool moves_folder = false;
};

// A list in the file: the chain of nodes from the root to it.
std::vector<const YamlNode *> chain(const YamlNode &root,
                                    std::initializer_list<std::string_view> keys) {
  // Holds one node for the root and one for each key; a key not found gives null, and so do those
  // after it, so the positions still match the levels erase_item counts.
  std::vector<const YamlNode *> out{&root};
  for (auto key : keys)
    out.push_back(out.back() && out.back()->is_mapping() ? out.back()->find(key) : nullptr);
  return out;
}

bool nonempty_list(const YamlNode *list) {
  // The emptiness test is needed on its own, because all_of is true for no items. Items must be
  // mappings since the rows look up keys in them.
  return list && list->is_sequence() && !list->items.empty() &&
         std::ranges::all_of(list->items, [](const YamlNode &i) { return i.is_mapping(); });
}

// A new item after a list's last, as its neighbours are indented.
void add_item(Text &t, const YamlNode &list, std::vector<std::string> lines) {
  // With the neighbours' dash in column 4, "- name: X-Prop" becomes "    - name: X-Prop" and
  // "value: p1" becomes "      value: p1": two spaces clear the dash, then the whole item is moved
  // to the list's column.
  const std::size_t dash = Text::dash_of(t, list);
  for (std::size_t i = 1; i < lines.size(); ++i)
    lines[i].insert(0, 2, ' ');
  t.insert(t.item_end(list.items.back()), indented(dash, lines));
}

// The line of a scalar entry in a mapping, with `more` typed at the end of its value.
void type_at_end(Text &t, const YamlNode &mapping, std::string_view key, const std::string &more) {
  // The entry must exist and its value must end its line, because the new text goes to the end of
  // that line and not to the end of the parsed value.
  const YamlNode &value = *mapping.find(key);
  std::string line = t.line(Text::first_line(value));
  const bool quoted = value.style == yaml::ScalarStyle::single_quoted ||
                      value.style == yaml::ScalarStyle::double_quoted;
  // In a quoted value the text goes before the closing quote: typing 2 turns `value: "a"` into
  // `value: "a2"` and `value: a` into `value: a2`.
  line.insert(quoted ? line.size() - 1 : line.size(), more);
  t.replace(Text::first_line(value), line);
}

bool plain_or_quoted_line(const YamlNode *value) {
  // Literal and folded values are left out because their text starts on the line after the key,
  // and empty ones because there is no text on the line to type after.
  return value && value->is_string() && !value->text.empty() &&
         value->style != yaml::ScalarStyle::literal && value->style != yaml::ScalarStyle::folded;
}

std::vector<RequestAction> request_actions() {
  // The order counts: the rows run one after another on one copy, so a script, row or capture
  // added by one can be what a later one types into or removes.
  std::vector<RequestAction> out;
  for (const char *phase : {"before-request", "after-response", "tests"}) {
    // Held as a string and captured by value, because the functions made here run long after this
    // loop has ended.
    const std::string p = phase;
    out.push_back({"add a script",
                   [p](const Text &t) {
                     // Wants a list that has scripts but none of this phase: a neighbour is needed
                     // to take the indentation from, and the phase must be free for the new item
                     // to be its first.
                     const YamlNode *scripts = path(t.root(), {"runtime", "scripts"});
                     return nonempty_list(scripts) && !script_index(scripts, p);
                   },
                   [p](RequestState &r) {
                     // The syntax is given outright, and the row expects it in the file as a line
                     // of its own.
                     r.runtime.scripts.push_back({kind_of(p), "let q = 2;", ScriptSyntax::scrivel});
                   },
                   [p](Text &t) {
                     // In a folder another client wrote, a script without a syntax is its
                     // JavaScript.
                     add_item(t, *path(t.root(), {"runtime", "scripts"}),
                              {"- type: " + p, "code: let q = 2;", "syntax: scrivel"});
                   }});
    out.push_back({"edit a script",
                   [p](const Text &t) {
                     // The script's code has to be a literal block, where one more line of code is
                     // one more line of the file. Code kept on the key's own line would have to be
                     // rewritten to hold two.
                     const YamlNode *scripts = path(t.root(), {"runtime", "scripts"});
                     auto i = script_index(scripts, p);
                     const YamlNode *code = i ? path(scripts->items[*i], {"code"}) : nullptr;
                     return code && code->style == yaml::ScalarStyle::literal;
                   },
                   [p](RequestState &r) {
                     // Code that ends with a line break gets the new line before that break's
                     // successor, code that does not gets a break first. In both cases the code
                     // still ends as it did, so the block's header line stays as it is.
                     for (auto &s : r.runtime.scripts)
                       if (s.kind == kind_of(p))
                         s.code += s.code.ends_with('\n') ? "// edited\n" : "\n// edited";
                   },
                   [p](Text &t) {
                     const YamlNode *scripts = path(t.root(), {"runtime", "scripts"});
                     const YamlNode &item = scripts->items[*script_index(scripts, p)];
                     // `from` is the line of the key `code`, so the one after it is the first line
                     // of the block and gives the indentation the new line must have.
                     auto [from, to] = t.entry(item, "code");
                     t.insert(to, {std::string(Text::lead(t.line(from + 1)), ' ') + "// edited"});
                   }});
    out.push_back({"remove a script",
                   [p](const Text &t) {
                     return script_index(path(t.root(), {"runtime", "scripts"}), p).has_value();
                   },
                   [p](RequestState &r) {
                     // Takes out all scripts of the phase while the expected text loses one item,
                     // so the two agree where the phase has a single script.
                     std::erase_if(r.runtime.scripts,
                                   [&](const RuntimeScript &s) { return s.kind == kind_of(p); });
                   },
                   [p](Text &t) {
                     // The whole chain is passed, not just the list, because removing the last
                     // script takes `scripts` with it, and `runtime` too where that held nothing
                     // else.
                     auto c = chain(t.root(), {"runtime", "scripts"});
                     t.erase_item(c, *script_index(c.back(), p));
                   }});
  }
  // Lists of rows: one added after the last, the first one's last field typed into, the first
  // removed. Each row kind says where its list is, its new row and the field typed into.
  struct Rows {
    const char *what;
    // Two keys, the section and the list in it: the functions below read at[0] and at[1].
    std::initializer_list<std::string_view> at;
    std::function<void(RequestState &)> add;
    // Written without indentation; add_item moves them to the column of the list they join.
    std::vector<std::string> added;
    // Must name the file's key for the same field that `type` changes in the request: `name` in
    // the file for a variable's `key`, for instance.
    const char *field;
    std::function<void(RequestState &)> type;
    std::function<void(RequestState &)> remove;
  };
  const Rows rows[] = {
      {"header",
       {"http", "headers"},
       [](RequestState &r) {
         // The empty text and the true flag leave no trace in the file: the lines expected below
         // are the name and the value alone.
         r.headers.push_back({"X-Prop", "p1", "", true});
       },
       {"- name: X-Prop", "value: p1"},
       "value",
       [](RequestState &r) { r.headers.front().value += "2"; },
       [](RequestState &r) { r.headers.erase(r.headers.begin()); }},
      {"assertion",
       {"runtime", "assertions"},
       [](RequestState &r) {
         // Here too the empty text and the flag are not written, so three lines are expected.
         r.runtime.assertions.push_back({"res.body.ok", "eq", "yes", "", false});
       },
       {"- expression: res.body.ok", "operator: eq", "value: yes"},
       "expression",
       [](RequestState &r) { r.runtime.assertions.front().expression += "2"; },
       [](RequestState &r) { r.runtime.assertions.erase(r.runtime.assertions.begin()); }},
      {"request variable",
       {"runtime", "variables"},
       [](RequestState &r) {
         // The variable is expected as its name and value alone, without lines for the two flags.
         r.vars.pre_request.push_back({"propvar", "pv", true, false});
       },
       {"- name: propvar", "value: pv"},
       "name",
       [](RequestState &r) { r.vars.pre_request.front().key += "2"; },
       [](RequestState &r) { r.vars.pre_request.erase(r.vars.pre_request.begin()); }},
  };
  for (const Rows &row : rows) {
    // Copied into a vector because the functions below outlive `rows`, and an initializer list
    // does not own the strings it shows.
    const std::vector<std::string_view> at(row.at);
    auto list = [at](const Text &t) { return path(t.root(), {at[0], at[1]}); };
    // The new row needs an existing item for its indentation, so a request without such a list is
    // not taken.
    out.push_back({"add a row", [list](const Text &t) { return nonempty_list(list(t)); }, row.add,
                   [list, added = row.added](Text &t) { add_item(t, *list(t), added); }});
    const std::string field = row.field;
    // The first row's field has to be a text on one line, since the expected edit adds a 2 to the
    // end of that line.
    out.push_back({"type into a row",
                   [list, field](const Text &t) {
                     return nonempty_list(list(t)) &&
                            plain_or_quoted_line(path(list(t)->items.front(), {field}));
                   },
                   row.type,
                   [list, field](Text &t) { type_at_end(t, list(t)->items.front(), field, "2"); }});
    out.push_back({"remove a row", [list](const Text &t) { return nonempty_list(list(t)); },
                   row.remove,
                   [at](Text &t) {
                     // The chain is built anew from the text at hand, since its nodes must belong
                     // to the tree that erase_item searches.
                     t.erase_item(chain(t.root(), {at[0], at[1]}), 0);
                   }});
  }
  // A capture where the runtime has none: added, its name typed into, removed.
  out.push_back(
      {"add a capture",
       [](const Text &t) {
         // Scripts must be there because the new list is laid out like theirs, and `actions` must
         // not be, so that the key itself is among the lines to be added.
         const YamlNode *scripts = path(t.root(), {"runtime", "scripts"});
         return nonempty_list(scripts) && !path(t.root(), {"runtime", "actions"});
       },
       [](RequestState &r) {
         r.vars.post_response.push_back({"propcap", "res.body.id", VarTarget::environment, true});
       },
       [](Text &t) {
         // Two columns are taken from the file: where the keys of `runtime` stand, and where the
         // dashes of its scripts stand, which need not be deeper than the keys.
         const YamlNode &runtime = *path(t.root(), {"runtime"});
         const YamlNode &scripts = *runtime.find("scripts");
         const std::size_t key = runtime.entries.front().key.mark.column - 1;
         const std::size_t dash = Text::dash_of(t, scripts);
         // The empty key list gives the root, in which `runtime` is an entry; the end of that
         // entry is where the new key goes, after all that `runtime` already holds.
         auto [from, to] = t.entry(*path(t.root(), {}), "runtime");
         (void)from;
         // With keys in column 2 and dashes in column 4 this gives "  actions:", then "    - type:
         // set-variable", then "      phase: after-response". The key is put in front afterwards
         // because it has a column of its own.
         auto lines =
             indented(dash, {"- type: set-variable", "  phase: after-response",
                             "  selector:", "    expression: res.body.id",
                             "  variable:", "    name: propcap", "    scope: environment"});
         lines.insert(lines.begin(), std::string(key, ' ') + "actions:");
         t.insert(to, std::move(lines));
       }});
  out.push_back({"type into a capture",
                 [](const Text &t) {
                   return nonempty_list(path(t.root(), {"runtime", "actions"}));
                 },
                 [](RequestState &r) { r.vars.post_response.front().name += "2"; },
                 [](Text &t) {
                   // The name of a capture is one level down, under `variable`, so it is that
                   // mapping and not the list item that is typed into.
                   type_at_end(
                       t, *path(t.root(), {"runtime", "actions"})->items.front().find("variable"),
                       "name", "2");
                 }});
  out.push_back({"remove a capture",
                 [](const Text &t) {
                   return nonempty_list(path(t.root(), {"runtime", "actions"}));
                 },
                 [](RequestState &r) { r.vars.post_response.clear(); },
                 [](Text &t) {
                   // One item is erased while the edit clears all captures, so the two agree for a
                   // list of one, such as the add above makes.
                   t.erase_item(chain(t.root(), {"runtime", "actions"}), 0);
                 }});
  out.push_back({"edit the url",
                 [](const Text &t) {
                   // A URL with a query is not taken: text added at its end would land in the
                   // query, and the parameter rows would change with it.
                   const YamlNode *url = path(t.root(), {"http", "url"});
                   return plain_or_quoted_line(url) && url->text.find('?') == std::string::npos;
                 },
                 [](RequestState &r) { r.url += "/p"; },
                 [](Text &t) { type_at_end(t, *path(t.root(), {"http"}), "url", "/p"); }});
  out.push_back({"edit the body",
                 [](const Text &t) {
                   // The block must end without a line break. A break and "{}" added to such a
                   // body make one new line in the file and leave the lines before it and the
                   // block's header alone.
                   const YamlNode *data = path(t.root(), {"http", "body", "data"});
                   return data && data->style == yaml::ScalarStyle::literal &&
                          !data->text.ends_with('\n');
                 },
                 [](RequestState &r) {
                   r.body += "\n";
                   r.body += "{}";
                 },
                 [](Text &t) {
                   // The new line takes the indentation of the block's first line, the one after
                   // the key.
                   auto [from, to] = t.entry(*path(t.root(), {"http", "body"}), "data");
                   t.insert(to, {std::string(Text::lead(t.line(from + 1)), ' ') + "{}"});
                 }});
  out.push_back({"edit the auth",
                 [](const Text &t) {
                   // Only the plain word `inherit` is taken, which stands on one line, and not an
                   // auth written as a mapping.
                   const YamlNode *auth = path(t.root(), {"http", "auth"});
                   return auth && auth->is_string() && auth->text == "inherit";
                 },
                 [](RequestState &r) {
                   // Starts from a fresh state, so that nothing of what the request held before
                   // stays behind beside the new kind.
                   r.auth = AuthState{};
                   r.auth.kind = AuthKind::none;
                 },
                 [](Text &t) {
                   // No auth is no `auth` key.
                   auto [from, to] = t.entry(*path(t.root(), {"http"}), "auth");
                   t.erase(from, to);
                 }});
  out.push_back({"edit the settings",
                 [](const Text &t) {
                   // The value must have parsed as an integer, since the expected line is written
                   // anew from the colon on.
                   const YamlNode *timeout = path(t.root(), {"settings", "timeout"});
                   return timeout && timeout->kind == yaml::YamlKind::integer;
                 },
                 [](RequestState &r) { r.settings.timeout_secs = 7; },
                 [](Text &t) {
                   // The request counts in seconds and the file in milliseconds: 7 becomes 7000,
                   // and "  timeout: 30000" becomes "  timeout: 7000" with its indentation kept.
                   const YamlNode &timeout = *path(t.root(), {"settings", "timeout"});
                   const std::string &line = t.line(Text::first_line(timeout));
                   t.replace(Text::first_line(timeout), line.substr(0, line.find(':')) + ": 7000");
                 }});
  return out;
}

// What a person does in the window: a request opened in a tab of its own, a press on an
// element, keys typed one by one with a frame after each, and a pause long enough for autosave
// and the writer.
void settle_writes(testing::StartedWindow &w) {
  // Three jumps of 800 ms, 2.4 seconds in all. Each is followed by a settle, so work that one
  // round sets going can come due in the next.
  for (int i = 0; i < 3; ++i) {
    w.test().advance_clock(std::chrono::milliseconds(800));
    w.settle();
  }
  w.flush();
  w.settle();
}

std::string open_tab(testing::StartedWindow &w, const std::string &id) {
  // Opens a further tab even where the request has one already, which the row with two tabs of one
  // request depends on. The id returned is that of the tab now in front.
  sidebar::open_request_tab(w.app(), id);
  w.settle();
  return w.app().shell.tabs.active_request_tab_id;
}

// A press near the element's left edge, or past the end of its text.
void press(testing::StartedWindow &w, const std::string &id, bool at_end = false) {
  // An element that is not shown fails with the ids of all elements in the window, which tells a
  // covered or closed panel from a wrong id. The failure ends this function and not its caller.
  if (!w.shown(id)) {
    std::string shown;
    for (const auto &r : w.window().window().elements())
      shown += " " + r.id_path;
    FAIL() << id << " is not shown:" << shown;
  }
  auto b = w.window().find(id);
  ASSERT_TRUE(b) << id;
  // The point is 12 from the left edge or 4 from the right one. Down the element it is half the
  // height but at most 10, so a field 16 high is pressed at 8 and a tall editor still on its first
  // line.
  const gui::Point p{at_end ? b->origin.x + b->size.width - 4 : b->origin.x + 12,
                     b->origin.y + std::min(b->size.height / 2, 10.0f)};
  w.window().mouse_down(p);
  w.window().mouse_up(p);
  w.settle();
}

void keys(testing::StartedWindow &w, const std::string &keystrokes) {
  ASSERT_TRUE(w.window().keystrokes(keystrokes)) << keystrokes;
  w.settle();
}

void type_keys(testing::StartedWindow &w, const std::string &text) {
  // Goes byte by byte, so the text should be ASCII; a longer character would be sent in pieces.
  // Settling after each one gives the window the chance to react between keys, as it does to a
  // person's typing.
  for (char ch : text) {
    w.window().type_text(std::string(1, ch));
    w.settle();
  }
}

// The URL pressed and its caret at the end, as typing at its end starts.
void to_url_end(testing::StartedWindow &w) {
  // The press gives the field the focus but leaves the caret near its left edge, hence the key
  // that follows.
  press(w, "url-field");
  keys(w, "end");
}

std::string active_url(testing::StartedWindow &w) {
  // Read from the tab in front, so it shows what has been typed whether or not it has reached the
  // file.
  return shell::active_request_tab(w.app().shell).request.url;
}

bool url_to_type_at(const Text &t) {
  // These rows add to the end of the URL, so a query there is ruled out: the typed text would
  // become part of a parameter.
  const YamlNode *url = path(t.root(), {"http", "url"});
  return plain_or_quoted_line(url) && url->text.find('?') == std::string::npos;
}

// The row lists of a request's panels: where each is shown, and the cell a Tab from leaves the
// list's last row.
struct RowList {
  const char *name;
  // Judges the request's file alone. Whether there are rows to tab through is asked of the window
  // later, through `rows`.
  std::function<bool(const Text &)> fits;
  // The tab that shows the list (the environment panel's button for a collection's variables),
  // and its sub-tab.
  const char *panel_tab;
  // Null where the panel shows its list without a further choice.
  const char *sub_tab;
  FieldKind last_cell;
  // Counted in the app's state and not in the file, because the last row's index has to match the
  // rows on the screen.
  std::function<std::size_t(const SelvorApp &, const RequestState &)> rows;
};

std::function<bool(const Text &)> holds(std::initializer_list<std::string_view> at) {
  // The keys are copied because the function returned lives on after the call, while the list
  // passed in does not own them.
  const std::vector<std::string_view> keys(at);
  return [keys](const Text &t) {
    const YamlNode *list = &t.root();
    for (auto key : keys)
      list = list && list->is_mapping() ? list->find(key) : nullptr;
    return nonempty_list(list);
  };
}

// Stands at namespace scope, so the functions in window_actions() can hold references to its
// entries.
const RowList row_lists[] = {
    {"Tab out of the last param", holds({"http", "params"}), "request-tab-params", nullptr,
     FieldKind::ParamDesc,
     [](const SelvorApp &, const RequestState &r) { return r.params.size(); }},
    {"Tab out of the last header", holds({"http", "headers"}), "request-tab-headers", nullptr,
     FieldKind::HeaderDesc,
     [](const SelvorApp &, const RequestState &r) { return r.headers.size(); }},
    {"Tab out of the last form row",
     [](const Text &t) {
       // The type is asked first, as `data` is where other kinds of body keep their content too.
       const YamlNode *type = path(t.root(), {"http", "body", "type"});
       return type && type->text == "form-urlencoded" && holds({"http", "body", "data"})(t);
     },
     "request-tab-body", nullptr, FieldKind::FormDesc,
     [](const SelvorApp &, const RequestState &r) { return r.form_params.size(); }},
    {"Tab out of the last request variable", holds({"runtime", "variables"}), "request-tab-vars",
     "vars-tab-0", FieldKind::RequestVarValue,
     [](const SelvorApp &, const RequestState &r) { return r.vars.pre_request.size(); }},
    {"Tab out of the last capture", holds({"runtime", "actions"}), "request-tab-vars", "vars-tab-1",
     FieldKind::EnvCaptureExpression,
     [](const SelvorApp &, const RequestState &r) { return r.vars.post_response.size(); }},
    {"Tab out of the last assertion", holds({"runtime", "assertions"}), "request-tab-script",
     "script-tab-0", FieldKind::AssertDescription,
     [](const SelvorApp &, const RequestState &r) { return r.runtime.assertions.size(); }},
    {"Tab out of the last collection variable", [](const Text &) { return true; },
     "env-manager-button", "env-tab-1", FieldKind::EnvVarValue,
     [](const SelvorApp &app, const RequestState &) -> std::size_t {
       // The variables belong to the collection of the tab in front; a tab without one, or with an
       // id no collection has, counts as no rows and the row turns back.
       const auto &tab = shell::active_request_tab(app.shell);
       for (const auto &c : app.collections())
         if (tab.collection_id && c.id == *tab.collection_id)
           return c.variables.size();
       return 0;
     }},
};

// The scripts of the collection's own file, where another client keeps them too.
const YamlNode *collection_scripts(const YamlNode &root) {
  // `runtime` is asked before `request`, and a list without items counts as none, so the other
  // place still gets its chance.
  for (const YamlNode *list :
       {path(root, {"runtime", "scripts"}), path(root, {"request", "scripts"})})
    if (nonempty_list(list))
      return list;
  return nullptr;
}

// A click on a folder's header in the sidebar, its parents unfolded first as a person unfolds
// them, outermost first.
void click_folder(testing::StartedWindow &w, const fs::path &dir) {
  // For a/b/c the parents a and a/b are looked at first, then a/b/c is clicked. The ids are made
  // of paths relative to the collection, so the path grows by one part each time.
  fs::path at;
  for (const auto &part : dir.parent_path()) {
    at /= part;
    // A parent that is already unfolded is left alone, as another click on its header would not
    // serve to open it.
    if (!w.app().expanded_collections.contains("oc-folder-" + at.string()))
      w.click("folder-header-oc-folder-" + at.string());
  }
  w.click("folder-header-oc-folder-" + dir.string());
}

std::vector<RequestAction> window_actions() {
  // These rows carry an empty `edit` and do their work in `drive`. What they expect is still
  // written down before they start.
  std::vector<RequestAction> out;
  out.push_back({"type into a param",
                 [](const Text &t) {
                   const YamlNode *params = path(t.root(), {"http", "params"});
                   const YamlNode *url = path(t.root(), {"http", "url"});
                   if (!nonempty_list(params) || !plain_or_quoted_line(url))
                     return false;
                   // The first row must be a query parameter whose name and value stand in the URL
                   // letter for letter, as name=value. Where the URL holds them encoded, the place
                   // to edit in its line would not be found.
                   const YamlNode &first = params->items.front();
                   const YamlNode *name = path(first, {"name"}), *value = path(first, {"value"});
                   const YamlNode *type = path(first, {"type"});
                   return name && plain_or_quoted_line(value) && (!type || type->text == "query") &&
                          url->text.find(name->text + "=" + value->text) != std::string::npos;
                 },
                 {},
                 [](Text &t) {
                   const YamlNode &first = path(t.root(), {"http", "params"})->items.front();
                   type_at_end(t, first, "value", "2");
                   // The URL's query follows the row.
                   const YamlNode &url = *path(t.root(), {"http", "url"});
                   // Both lines change together: with a row page of value 1 and a URL ending in
                   // ?page=1, the row's value becomes 12 and the URL ends in ?page=12.
                   std::string line = t.line(Text::first_line(url));
                   const std::string pair =
                       path(first, {"name"})->text + "=" + path(first, {"value"})->text;
                   line.insert(line.find(pair) + pair.size(), "2");
                   t.replace(Text::first_line(url), line);
                 },
                 [](Driven &d) {
                   open_tab(d.w, d.item_id);
                   press(d.w, "request-tab-params");
                   // The element of the first row's value. It is brought into view before the
                   // press, because press() fails on what is not shown.
                   const std::string value =
                       field_targets::element(FieldId::at_row(FieldKind::ParamValue, 0));
                   ASSERT_NO_FATAL_FAILURE(field_targets::bring_into_view(d.w, value));
                   press(d.w, value);
                   keys(d.w, "end");
                   type_keys(d.w, "2");
                   // Tab leaves the field, so the typed value is one that a person has finished
                   // with before the pause for saving.
                   keys(d.w, "tab");
                   settle_writes(d.w);
                 }});
  out.push_back({"two tabs of one request saving in turn",
                 url_to_type_at,
                 {},
                 [](Text &t) { type_at_end(t, *path(t.root(), {"http"}), "url", "/t"); },
                 [](Driven &d) {
                   // The second tab is in front after both are open, so it takes the typing and
                   // the first save. The expected text holds "/t" once, so the later save from the
                   // first tab must neither undo it nor add to it.
                   const std::string first = open_tab(d.w, d.item_id);
                   const std::string second = open_tab(d.w, d.item_id);
                   ASSERT_NE(first, second);
                   to_url_end(d.w);
                   type_keys(d.w, "/t");
                   keys(d.w, "ctrl-s");
                   settle_writes(d.w);
                   // Remembered from the tab that was typed in, to be compared with what the other
                   // one shows once it comes to the front.
                   const std::string typed = active_url(d.w);
                   shell::activate_request_tab(d.w.app().shell, first);
                   d.w.settle();
                   EXPECT_EQ(active_url(d.w), typed);
                   keys(d.w, "ctrl-s");
                   settle_writes(d.w);
                   // After both saves neither tab may still count as edited, even though the text
                   // was typed into just one of them.
                   for (const auto &tab : d.w.app().shell.tabs.request_tabs)
                     if (tab.id == first || tab.id == second) {
                       EXPECT_FALSE(shell::tab_has_unsaved_edits(d.w.app(), tab)) << tab.id;
                     }
                 }});
  out.push_back({"a connect then typing",
                 url_to_type_at,
                 {},
                 [](Text &) {},
                 [](Driven &d) {
                   // The remote is a git daemon started for this row, so the connection is a real
                   // one with a peer that the test controls.
                   auto peer = support::GitDaemonPeer::start();
                   open_tab(d.w, d.item_id);
                   to_url_end(d.w);
                   // The URL field has the focus when this is read, so the later comparisons show
                   // whether keys meant for nobody still reach it.
                   const std::string url = active_url(d.w);
                   SelvorApp &app = d.w.app();
                   shell::toggle_settings(app.shell);
                   shell::select_settings_section(app, shell::sync_settings_section);
                   d.w.settle();
                   // The state is saved and written out before the remote is added, so that what
                   // follows starts from files on disk.
                   app.services.storage->save_profile_tree(app);
                   d.w.flush();
                   d.w.click("settings-sync-change-url");
                   d.w.type(peer->url());
                   d.w.click("sync-add-remote");
                   auto v = sync::testing::settle_sync(d.w);
                   EXPECT_EQ(v.remote_url, peer->url()) << v.message.value_or("");
                   // Typed twice, once with the settings still open and once after closing them.
                   // Neither may change the URL: connecting must not leave the hidden field taking
                   // keys, nor hand the focus back to it.
                   type_keys(d.w, "zz");
                   settle_writes(d.w);
                   EXPECT_EQ(active_url(d.w), url);
                   shell::toggle_settings(app.shell);
                   d.w.settle();
                   type_keys(d.w, "zz");
                   settle_writes(d.w);
                   EXPECT_EQ(active_url(d.w), url);
                 }});
  // The file changed is the `folder.yml` beside the request. A request whose folder has none is
  // passed over by the test's existence check.
  out.push_back(
      {"F2 after clicking a folder",
       [](const Text &) { return true; },
       {},
       [](Text &t) { type_at_end(t, *path(t.root(), {"info"}), "name", "2"); },
       [](Driven &d) {
         open_tab(d.w, d.item_id);
         click_folder(d.w, fs::path(d.file).parent_path());
         keys(d.w, "f2");
         // The click moves what F2 works on from the open request to the folder, which the field's
         // kind proves; a request's rename would have another kind.
         const auto &rename = d.w.app().sidebar.rename;
         ASSERT_TRUE(rename);
         EXPECT_EQ(rename->field, FieldKind::FolderRename);
         // The caret goes to the end first, so the 2 is added to the name whatever part of it was
         // selected when the field opened.
         keys(d.w, "end");
         type_keys(d.w, "2");
         keys(d.w, "enter");
         settle_writes(d.w);
       },
       [](const fs::path &, const fs::path &file) { return file.parent_path() / "folder.yml"; },
       true});
  // A folder holding what is not the system's (a mock server, CI workflows, a collection of
  // its own): renamed, the directory moves whole.
  out.push_back({"F2 on a folder holding other files",
                 [](const Text &) { return true; },
                 {},
                 [](Text &t) { type_at_end(t, *path(t.root(), {"info"}), "name", "2"); },
                 [](Driven &d) {
                   open_tab(d.w, d.item_id);
                   // Takes the folder from `changed` and not from `file`: the request opened just
                   // before may live somewhere else in the collection.
                   click_folder(d.w, fs::path(d.changed).parent_path());
                   keys(d.w, "f2");
                   ASSERT_TRUE(d.w.app().sidebar.rename);
                   keys(d.w, "end");
                   type_keys(d.w, "2");
                   keys(d.w, "enter");
                   settle_writes(d.w);
                 },
                 [](const fs::path &collection, const fs::path &) -> fs::path {
                   // Errors end the walk through `ec` instead of throwing, and the row then finds
                   // no folder.
                   std::error_code ec;
                   for (fs::recursive_directory_iterator it(collection, ec), end; !ec && it != end;
                        it.increment(ec)) {
                     const fs::path &p = it->path();
                     // The copy is a git repository, and its inner files have nothing to do with
                     // the collection, so the walk does not go down into them.
                     if (p.filename() == ".git") {
                       it.disable_recursion_pending();
                       continue;
                     }
                     if (p.filename() != "folder.yml")
                       continue;
                     // Looks through everything below the folder, at any depth, for one file that
                     // is not `.yml`; the first such folder is taken.
                     for (const auto &entry : fs::recursive_directory_iterator(p.parent_path()))
                       if (entry.is_regular_file() && entry.path().extension() != ".yml")
                         return fs::relative(p, collection);
                   }
                   // No file stands at this path, so the test's existence check turns the row down
                   // for this collection.
                   return "no such folder/folder.yml";
                 },
                 true});
  // Tab through the last row of each list adds the table's blank row: no edit.
  for (const RowList &list : row_lists)
    out.push_back({list.name,
                   list.fits,
                   {},
                   [](Text &) {},
                   [&list](Driven &d) {
                     const std::string tab = open_tab(d.w, d.item_id);
                     // Asked after the tab is open, since the count may depend on which request
                     // and collection are in front.
                     const std::size_t rows =
                         list.rows(d.w.app(), shell::active_request_tab(d.w.app().shell).request);
                     // A collection without variables has no list to tab through.
                     if (rows == 0)
                       return;
                     // Counted apart from the row's own name, which is counted as soon as a
                     // request is found. The end of the test asks for both, so a row that turned
                     // back everywhere is noticed.
                     ++(*d.ran)[std::string(list.name) + ", tabbed"];
                     // The URL's popup for a variable no scope defines covers the rows.
                     keys(d.w, "escape");
                     // The panel is closed first because its button works both ways: for the
                     // collection's variables the button is also the `panel_tab` pressed next,
                     // which would otherwise close it.
                     if (d.w.app().layout.env_panel_open)
                       press(d.w, "env-manager-button");
                     press(d.w, list.panel_tab);
                     if (list.sub_tab)
                       press(d.w, list.sub_tab);
                     // There is at least one row here, as a count of zero has returned above, so
                     // the subtraction cannot wrap.
                     const FieldId last = FieldId::at_row(list.last_cell, rows - 1);
                     // The variables of the environment panel are pressed where they stand; the
                     // other lists are brought into view first.
                     if (list.last_cell != FieldKind::EnvVarValue) {
                       ASSERT_NO_FATAL_FAILURE(
                           field_targets::bring_into_view(d.w, field_targets::element(last)));
                     }
                     press(d.w, field_targets::element(last), true);
                     EXPECT_EQ(d.w.app().shell.focus.focused_field, last);
                     keys(d.w, "tab");
                     // Shows that Tab did move on. Had it been ignored, an unchanged file would
                     // prove nothing.
                     EXPECT_NE(d.w.app().shell.focus.focused_field, last);
                     settle_writes(d.w);
                     // Left closed for the rows that follow, which press elements in the same
                     // window.
                     if (d.w.app().layout.env_panel_open)
                       press(d.w, "env-manager-button");
                     // The file alone is not enough: a blank row must not mark the tab as edited
                     // either. The tab is looked up by its id among all open ones.
                     for (const auto &t : d.w.app().shell.tabs.request_tabs)
                       if (t.id == tab) {
                         EXPECT_FALSE(shell::tab_has_unsaved_edits(d.w.app(), t));
                       }
                   }});
  out.push_back({"typing then quit",
                 url_to_type_at,
                 {},
                 [](Text &t) { type_at_end(t, *path(t.root(), {"http"}), "url", "Q"); },
                 [](Driven &d) {
                   // No pause comes between the typing and the stop, so it is quitting itself that
                   // has to get the text to disk.
                   open_tab(d.w, d.item_id);
                   to_url_end(d.w);
                   type_keys(d.w, "Q");
                   d.w.stop();
                   // Read before the next start: the quit wrote it.
                   d.check();
                   // Started again because the test, and the rows after this one, go on with the
                   // same window.
                   d.w.start();
                 }});
  // A line typed after the last of the collection's first script.
  out.push_back(
      {"a line appended to the collection's script",
       [](const Text &) { return true; },
       {},
       [](Text &t) {
         // The script's code grows by one line at its end, indented as its first line is; `from`
         // is the line of the key.
         const YamlNode &item = collection_scripts(t.root())->items.front();
         auto [from, to] = t.entry(item, "code");
         t.insert(to, {std::string(Text::lead(t.line(from + 1)), ' ') + "// x"});
       },
       [](Driven &d) {
         open_tab(d.w, d.item_id);
         // The file tells which phase its first script has, and the panel and field of that phase
         // are the ones to be opened.
         const Text t(support::read_text_file(d.folder / "opencollection.yml"));
         const std::string phase =
             path(collection_scripts(t.root())->items.front(), {"type"})->text;
         const auto kind = kind_of(phase);
         keys(d.w, "escape");
         if (d.w.app().layout.env_panel_open)
           press(d.w, "env-manager-button");
         const auto &tab = shell::active_request_tab(d.w.app().shell);
         // The second part of the scope is left empty: the scripts are the collection's own, not
         // those of a folder in it.
         sidebar::open_scripts_panel(d.w.app(), sidebar::ScriptScopeRef{*tab.collection_id, {}},
                                     kind);
         d.w.settle();
         // The field is named by another enumeration than the script, so the kind is translated
         // here.
         const ScriptPhase at = kind == ScriptKind::before_request   ? ScriptPhase::BeforeRequest
                                : kind == ScriptKind::after_response ? ScriptPhase::AfterResponse
                                                                     : ScriptPhase::Tests;
         press(d.w, field_targets::element(FieldId::scope_script(at)));
         ASSERT_EQ(d.w.app().shell.focus.focused_field, FieldId::scope_script(at));
         // Enter at the end of the code starts the new line, so the typed text does not run on
         // from the last one.
         keys(d.w, "ctrl-end");
         keys(d.w, "enter");
         type_keys(d.w, "// x");
         settle_writes(d.w);
         // Closed again so that later rows find the request's own panels.
         sidebar::close_scripts_panel(d.w.app());
         d.w.settle();
       },
       [](const fs::path &collection, const fs::path &) -> fs::path {
         // The request has no part in the choice: this asks whether the collection's own first
         // script is one on which the expected line can be foretold.
         const Text t(support::read_text_file(collection / "opencollection.yml"));
         const YamlNode *scripts = collection_scripts(t.root());
         const YamlNode *code = scripts ? path(scripts->items.front(), {"code"}) : nullptr;
         // The text after the last line break. Where there is none, npos plus one wraps to 0 and
         // the whole code is the last line.
         const std::string last = code ? code->text.substr(code->text.rfind('\n') + 1) : "";
         // Where Enter indents the new line, the line says more than typed.
         return code && code->style == yaml::ScalarStyle::literal && !code->text.ends_with('\n') &&
                        !last.starts_with(' ') && !last.ends_with('{')
                    ? "opencollection.yml"
                    : "none/opencollection.yml";
       }});
  out.push_back({"a restart",
                 [](const Text &) { return true; },
                 {},
                 [](Text &) {},
                 [](Driven &d) {
                   // Tabs left open by the rows before are used here. Those that belong to a saved
                   // request and have no unsaved edits are noted by id before the window stops.
                   std::set<std::string> clean;
                   for (const auto &tab : d.w.app().shell.tabs.request_tabs)
                     if (tab.saved_request_id && !shell::tab_has_unsaved_edits(d.w.app(), tab))
                       clean.insert(tab.id);
                   // Without a tab to follow, the loop after the restart would compare nothing and
                   // the row would pass for no reason.
                   EXPECT_FALSE(clean.empty());
                   d.w.stop();
                   d.w.start();
                   settle_writes(d.w);
                   const SelvorApp &app = d.w.app();
                   for (const auto &tab : app.shell.tabs.request_tabs)
                     if (clean.contains(tab.id)) {
                       // Looked up just for the message: with both fingerprint texts printed, a
                       // failure shows where the tab and the saved request differ.
                       const RequestItem *saved =
                           shell::saved_request_for_tab(app.collections(), tab);
                       EXPECT_FALSE(shell::tab_has_unsaved_edits(app, tab))
                           << tab.id << "\nthe tab:\n"
                           << request_fingerprint_text(tab.request) << "\nthe file:\n"
                           << (saved ? request_fingerprint_text(saved->request) : "none");
                       // Each tab found is struck off, so what remains in the set are ids that did
                       // not come back.
                       clean.erase(tab.id);
                     }
                   EXPECT_EQ(clean, std::set<std::string>{}) << "tabs gone at the restart";
                 }});
  return out;
}

// Variable rows of a collection, a folder or an environment: which file holds them (none
// where none does), their list in it, and the rows in the library.
struct Tier {
  const char *what;
  // The path is relative to the collection. It is asked again before each action, on the files as
  // the action before left them.
  std::function<std::optional<fs::path>(const fs::path &, const LibraryCollection &)> file;
  // Points into the library itself, so that changing the rows changes what will be saved; null
  // where the file has no counterpart there.
  std::function<std::vector<EnvVar> *(LibraryCollection &, const fs::path &)> rows;
};

// The list of variable rows a scope file holds, where it holds one.
const YamlNode *variable_list(const YamlNode &root) {
  // A file that has the key `variables` is judged by it alone, even if its list is empty;
  // `request` is asked just where the key is absent.
  const YamlNode *list = path(root, {"variables"});
  if (!list)
    list = path(root, {"request", "variables"});
  return nonempty_list(list) ? list : nullptr;
}

std::vector<const YamlNode *> variable_chain(const YamlNode &root) {
  // Makes the same choice between the two places as variable_list(), so that the chain ends at the
  // list whose item was looked at.
  return path(root, {"variables"}) ? chain(root, {"variables"})
                                   : chain(root, {"request", "variables"});
}

// A row's name alone on its line, plain: what typing into it changes.
bool plain_first_name(const YamlNode &root) {
  const YamlNode *list = variable_list(root);
  const YamlNode *name = list ? path(list->items.front(), {"name"}) : nullptr;
  return plain_or_quoted_line(name);
}

FolderNode *folder_at(std::vector<CollectionNode> &nodes, const fs::path &base,
                      const fs::path &folder) {
  // Goes depth first. A folder whose id has another form is not matched itself, but its children
  // are still searched.
  for (auto &node : nodes)
    if (auto *f = std::get_if<FolderNode>(&node)) {
      // The prefix is ten characters long, so "oc-folder-a/b" leaves "a/b", which is joined to the
      // base and compared as a full path.
      if (f->id.starts_with("oc-folder-") && base / f->id.substr(10) == folder)
        return f;
      if (auto *found = folder_at(f->children, base, folder))
        return found;
    }
  return nullptr;
}

std::vector<Tier> tiers() {
  // The name of the first variable is asked for in all actions alike, though just one types into
  // it, so that the file choice rests on one rule.
  auto suits = [](const fs::path &file) {
    const Text t(support::read_text_file(file));
    return variable_list(t.root()) && plain_first_name(t.root());
  };
  return {
      {"collection",
       [suits](const fs::path &folder, const LibraryCollection &) -> std::optional<fs::path> {
         if (suits(folder / "opencollection.yml"))
           return fs::path("opencollection.yml");
         return std::nullopt;
       },
       [](LibraryCollection &c, const fs::path &) { return &c.variables; }},
      {"folder",
       [suits](const fs::path &folder, const LibraryCollection &) -> std::optional<fs::path> {
         // The folder files may be at any depth; the first one that suits is taken, and its path
         // is made relative as git reports it.
         for (const auto &entry : fs::recursive_directory_iterator(folder))
           if (entry.path().filename() == "folder.yml" && suits(entry.path()))
             return fs::relative(entry.path(), folder);
         return std::nullopt;
       },
       [](LibraryCollection &c, const fs::path &file) -> std::vector<EnvVar> * {
         // Goes from the file to the folder that holds it, since folders in the library are known
         // by directory and not by their `folder.yml`.
         FolderNode *f = folder_at(c.items, fs::path(c.linked_path),
                                   fs::path(c.linked_path) / file.parent_path());
         return f ? &f->variables : nullptr;
       }},
      {"environment",
       [suits](const fs::path &folder, const LibraryCollection &) -> std::optional<fs::path> {
         // A collection without this directory sets `ec` and leaves the list empty instead of
         // throwing.
         std::error_code ec;
         std::vector<fs::path> files;
         for (fs::directory_iterator it(folder / "environments", ec), end; !ec && it != end;
              it.increment(ec))
           if (it->path().extension() == ".yml")
             files.push_back(it->path());
         // A directory is listed in no fixed order. Sorting makes the actions, which choose their
         // file anew each time, look at the files in the same order.
         std::ranges::sort(files);
         for (const auto &file : files)
           if (suits(file))
             return fs::relative(file, folder);
         return std::nullopt;
       },
       [](LibraryCollection &c, const fs::path &file) -> std::vector<EnvVar> * {
         // The library's environment is matched by the `name` written in the file, not by the
         // file's own name, which may differ.
         const Text t(support::read_text_file(fs::path(c.linked_path) / file));
         const YamlNode *name = path(t.root(), {"name"});
         for (auto &env : c.environments)
           if (name && env.name == name->text)
             return &env.variables;
         return nullptr;
       }},
  };
}

// The row the value typing of a tier goes to.
std::size_t plain_value_row = 0;

// One row of a tier: added after the last, the first one's name typed into, the first removed.
struct TierAction {
  const char *name;
  // Works on the rows as the library holds them, which must stand in the order of the file's
  // items, since both sides pick rows by position.
  std::function<void(std::vector<EnvVar> &)> edit;
  std::function<void(Text &)> expect;
};

// Run in this order on each tier. The added variable is the last one, so the removal of the first
// leaves the list with at least that one, and its key stays in the file.
const TierAction tier_actions[] = {
    {"add a variable",
     [](std::vector<EnvVar> &rows) {
       rows.push_back({"propvar", "pv"});
     },
     [](Text &t) {
       add_item(t, *variable_list(t.root()), {"- name: propvar", "value: pv"});
     }},
    {"type into a variable", [](std::vector<EnvVar> &rows) { rows.front().key += "2"; },
     [](Text &t) { type_at_end(t, variable_list(t.root())->items.front(), "name", "2"); }},
    // A plain value stays plain while plain reads the same: a URL needs no quotes. The file's
    // first row with a plain value is typed into (the expectation, made first, picks it).
    {"type a URL into a variable's value",
     [](std::vector<EnvVar> &rows) { rows.at(plain_value_row).value += "/x"; },
     [](Text &t) {
       // Starts from the last row and then looks for the first plain, non-empty text value. If
       // none is found, the value "pv" added before becomes "pv/x".
       const auto &items = variable_list(t.root())->items;
       plain_value_row = items.size() - 1;
       for (std::size_t i = 0; i < items.size(); ++i)
         if (const YamlNode *v = items[i].find("value");
             v && v->is_string() && v->style == yaml::ScalarStyle::plain && !v->text.empty()) {
           plain_value_row = i;
           break;
         }
       // The row added before holds "pv": it becomes a URL first where no other is plain.
       type_at_end(t, items[plain_value_row], "value", "/x");
     }},
    {"remove a variable", [](std::vector<EnvVar> &rows) { rows.erase(rows.begin()); },
     [](Text &t) { t.erase_item(variable_chain(t.root()), 0); }},
};

// The folder of `file` is gone, and stands beside where it stood under a new name with the same
// files, all as committed but `file`, which is `expected`; nothing else changed.
void expect_folder_moved(const fs::path &folder, const fs::path &file, const Text &expected) {
  // `file` is the `folder.yml` whose name was edited, so its parent is the folder that must have
  // moved.
  const fs::path from = file.parent_path();
  EXPECT_FALSE(fs::exists(folder / from));
  std::set<fs::path> to;
  for (const auto &line : std::views::split(git(folder, "ls-files -z --others"), '\0'))
    if (!line.empty())
      to.insert(*fs::path(std::string_view(line.begin(), line.end()))
                     .lexically_relative(from.parent_path())
                     .begin());
  ASSERT_EQ(to.size(), 1u) << git(folder, "status --porcelain --untracked-files=all");
  const fs::path moved = from.parent_path() / *to.begin();
  EXPECT_NE(moved, from);
  std::size_t files = 0;
  // The index still lists the files under the old folder, as nothing has been staged since the
  // last commit, and so gives the full set that has to turn up again.
  for (const auto &line :
       std::views::split(git(folder, "ls-files -z -- '" + from.string() + "'"), '\0')) {
    if (line.empty())
      continue;
    const fs::path was(std::string_view(line.begin(), line.end()));
    const fs::path now = moved / was.lexically_relative(from);
    ++files;
    // The edited file is held against the expected text, the rest against their committed bytes,
    // so a file rewritten in passing is caught even if it means the same.
    EXPECT_EQ(support::read_text_file(folder / now),
              was == file ? expected.result() : git(folder, "show 'HEAD:" + was.string() + "'"))
        << now;
  }
  // Guards the loop above: with an empty listing it would have compared nothing.
  EXPECT_GT(files, 0u);
  // Counts what is really on disk in the new folder. Together with the comparisons before it, an
  // equal number means that nothing extra was written there.
  std::size_t moved_files = 0;
  for (const auto &entry : fs::recursive_directory_iterator(folder / moved))
    moved_files += entry.is_regular_file();
  EXPECT_EQ(moved_files, files);
}

// The folder-layout collections of the shared fixtures.
std::vector<fs::path> collections() {
  const fs::path shared(SELVOR_SHARED_FIXTURES_DIR);
  std::vector<fs::path> out;
  for (const fs::path &base :
       {shared / "opencollection", shared / "real-collections" / "bruno",
        shared / "real-collections-2" / "bruno", shared / "real-collections-3" / "bruno"})
    for (const auto &entry : fs::directory_iterator(base))
      if (fs::exists(entry.path() / "opencollection.yml"))
        out.push_back(entry.path());
  // Puts the collections in one order on all machines, since directories are listed in none.
  std::ranges::sort(out);
  return out;
}

// What a script of a file may write into the collection's files: a send or run of it changes
// them by design.
bool writes_variables(const std::string &text) {
  // Looks for the bare names anywhere in the file, so one in a comment counts as well. That errs
  // towards leaving a request out, and the check that nothing is written holds for those that
  // remain.
  for (const char *call : {"setEnvVar", "setGlobalEnvVar", "environment.set", "collectionVariables",
                           "globals.set", "deleteEnvVar"})
    if (text.find(call) != std::string::npos)
      return true;
  return false;
}

TEST(SaveDiffProperty, EachActionChangesExactlyItsLines) {
  // Runs by name over all collections. A row may find nothing to work on in one of them, but at
  // the end each name must have run somewhere.
  std::map<std::string, int> ran;
  auto actions = request_actions();
  // Before the capture goes: the window's rows tab through it.
  auto window_rows = window_actions();
  // The names are C strings, so they are compared as string views; comparing the pointers would
  // depend on where the literals are stored.
  actions.insert(std::ranges::find(actions, std::string_view("remove a capture"),
                                   [](const RequestAction &a) { return std::string_view(a.name); }),
                 std::make_move_iterator(window_rows.begin()),
                 std::make_move_iterator(window_rows.end()));
  // Declared outside the loop, so the copies outlast each window that works on them.
  support::TempDir copies;
  for (const fs::path &source : collections()) {
    SCOPED_TRACE(source.filename().string());
    testing::StartedWindow w;
    const fs::path folder = copies.path() / source.filename();
    fs::copy(source, folder, fs::copy_options::recursive);
    // The first commit is the state as copied. Opening the collection and flushing must leave it
    // untouched, or the rows would start from changes that are not theirs.
    git(folder, "init -q");
    git(folder, "add -A");
    git(folder, "commit -q -m fixture");
    w.open(folder);
    w.flush();
    ASSERT_NE(testing::linked_at(w.app(), folder), nullptr);
    ASSERT_EQ(git(folder, "status --porcelain --untracked-files=all"), "");
    // Counts up so that each edit saved without `drive` gets a tab id of its own.
    int tab_number = 900;
    for (const RequestAction &action : actions) {
      // Looked up again for each action, because the save or restart before it may have replaced
      // what an earlier pointer showed.
      const LibraryCollection *c = testing::linked_at(w.app(), folder);
      ASSERT_NE(c, nullptr);
      // Filled by the search below: when it stops at a match, the text last read is that of the
      // match, and the row's expectation is built on it.
      std::optional<Text> text;
      const RequestItem *item = testing::find_request(c->items, [&](const RequestItem &r) {
        if (!r.id.starts_with("oc-"))
          return false;
        // Ids here are "oc-" followed by the file's path in the collection, so three characters
        // are cut off.
        text.emplace(support::read_text_file(folder / r.id.substr(3)));
        // A file whose rows say another query than its URL has them written as read at its
        // first save, as an open tells: not a file that shows one edit alone.
        QueryRowsAgainstUrl query = QueryRowsAgainstUrl::agree;
        (void)opencollection::decode_existing_request(
            support::read_text_file(folder / r.id.substr(3)), AuthState{}, "r", ScriptSyntax::bruno,
            &query);
        return query == QueryRowsAgainstUrl::agree && action.fits(*text) &&
               (!action.changes || fs::exists(folder / action.changes(folder, r.id.substr(3))));
      });
      // Not a failure by itself; the counts at the end tell if no collection had a request that
      // suited.
      if (!item)
        continue;
      const std::string file = item->id.substr(3);
      SCOPED_TRACE(std::string(action.name) + " in " + file);
      ++ran[action.name];
      const std::string changed = action.changes ? action.changes(folder, file).string() : file;
      // A row that changes another file needs that file's text, as the one read in the search is
      // the request's.
      Text expected = action.changes ? Text(support::read_text_file(folder / changed)) : *text;
      // Before the action, while the text and the file are still the same.
      action.expect(expected);
      // Three outcomes are told apart: a folder that moved, no change at all, or exactly one
      // modified file with the expected bytes. Comparing the whole status means that any second
      // file, tracked or not, fails the row.
      auto check = [&] {
        if (action.moves_folder)
          return expect_folder_moved(folder, fs::path(changed), expected);
        if (!expected.edited()) {
          EXPECT_EQ(git(folder, "status --porcelain --untracked-files=all"), "")
              << git(folder, "diff");
          return;
        }
        // With -z git prints the path unquoted and ends it with a zero byte. The space before M
        // says that the change is in the working tree and not staged.
        EXPECT_EQ(git(folder, "status -z --porcelain --untracked-files=all"),
                  " M " + changed + std::string(1, '\0'));
        EXPECT_EQ(support::read_text_file(folder / changed), expected.result())
            << git(folder, "diff");
      };
      if (action.drive) {
        Driven d{w, folder, item->id, file, changed, check, &ran};
        action.drive(d);
      } else {
        testing::save_in_tab(w.app(), *c, *item, "request-tab-" + std::to_string(++tab_number),
                             action.edit);
      }
      w.flush();
      check();
      // Each step is committed so that the next one is measured from here. Staging everything
      // takes in a moved folder, and an empty commit is allowed for rows that changed nothing.
      git(folder, "add -A");
      git(folder, "commit -q -m step --allow-empty");
    }

    for (const Tier &tier : tiers())
      for (const TierAction &action : tier_actions) {
        const LibraryCollection *c = testing::linked_at(w.app(), folder);
        ASSERT_NE(c, nullptr);
        // Chosen anew from what is on disk; a tier that no file of this collection suits is passed
        // over.
        const auto file = tier.file(folder, *c);
        if (!file)
          continue;
        SCOPED_TRACE(std::string(action.name) + " of the " + tier.what + " in " + file->string());
        const std::string key = std::string(action.name) + " of the " + tier.what;
        Text text(support::read_text_file(folder / *file));
        // Written as a whole-library edit: the save compares every file of the collection.
        LibraryCollection &mine = *std::ranges::find_if(
            collections_mut(w.app()), [&](const LibraryCollection &l) { return l.id == c->id; });
        // The rows to be changed are found in the library through the file's path, so the text
        // edited below and the rows edited here are the same list.
        std::vector<EnvVar> *rows = tier.rows(mine, *file);
        ASSERT_NE(rows, nullptr);
        ASSERT_FALSE(rows->empty());
        ++ran[key];
        // Must come before the edit: for the URL value it is this call that decides which row the
        // edit goes to.
        action.expect(text);
        action.edit(*rows);
        w.app().services.storage->save_profile_tree(w.app());
        w.flush();
        EXPECT_EQ(git(folder, "status -z --porcelain --untracked-files=all"),
                  " M " + file->string() + std::string(1, '\0'));
        EXPECT_EQ(support::read_text_file(folder / *file), text.result()) << git(folder, "diff");
        // Staging tracked files is enough here, as these actions add no file.
        git(folder, "commit -q -a -m step --allow-empty");
      }

    // A global lives in the workspace, not in the collection's folder.
    w.app().globals.push_back({"propglobal", "g"});
    // The save goes through the same call as the variable edits above, so it would write to the
    // collection if the global were taken for a part of it.
    w.app().services.storage->save_profile_tree(w.app());
    w.flush();
    EXPECT_EQ(git(folder, "status --porcelain --untracked-files=all"), "") << "after a global";

    // A send and a folder run whose scripts set nothing write nothing.
    const LibraryCollection *c = testing::linked_at(w.app(), folder);
    // Picks the first request whose own file names none of the writing calls.
    const RequestItem *quiet = testing::find_request(c->items, [&](const RequestItem &r) {
      return r.id.starts_with("oc-") &&
             !writes_variables(support::read_text_file(folder / r.id.substr(3)));
    });
    if (quiet) {
      ++ran["send"];
      sidebar::open_request_tab(w.app(), quiet->id);
      send::send_request(w.app());
      // Waits for at most 400 rounds, so a send that does not end fails the test instead of
      // hanging it.
      for (int i = 0; i < 400 && !w.app().sends.sending.empty(); ++i)
        w.settle();
      EXPECT_TRUE(w.app().sends.sending.empty());
      // Saved outright, so that a change the send made in memory would reach the files and be
      // seen.
      w.app().services.storage->save_profile_tree(w.app());
      w.flush();
      EXPECT_EQ(git(folder, "status --porcelain --untracked-files=all"), "") << "after a send";
    }
    c = testing::linked_at(w.app(), folder);
    // Looks at the folders on the collection's top level and runs the first that has children and
    // is quiet.
    for (const auto &node : c->items) {
      const auto *f = std::get_if<FolderNode>(&node);
      if (!f || f->children.empty() || !f->id.starts_with("oc-folder-"))
        continue;
      bool quiet_folder = true;
      // One file with a writing call, at any depth, rules the folder out, since a run may reach
      // all of them.
      for (const auto &entry : fs::recursive_directory_iterator(folder / f->id.substr(10)))
        quiet_folder = quiet_folder && !(entry.is_regular_file() &&
                                         writes_variables(support::read_text_file(entry.path())));
      if (!quiet_folder)
        continue;
      ++ran["folder run"];
      SCOPED_TRACE("a run of " + f->name);
      runner::open_runner_tab(w.app(), c->id, f->id);
      runner::run_or_resume(w.app());
      // The tab just opened is taken to be the last in the list. Its run may not exist yet, which
      // is why the wait below asks for the run first and then whether it has ended.
      auto &tab = w.app().shell.tabs.runner_tabs.back();
      for (int i = 0; i < 3000 && !(tab.run && !tab.run->running()); ++i)
        w.settle();
      EXPECT_TRUE(tab.run && !tab.run->running());
      w.app().services.storage->save_profile_tree(w.app());
      w.flush();
      EXPECT_EQ(git(folder, "status --porcelain --untracked-files=all"), "") << "after a run";
      // One folder run for each collection.
      break;
    }
  }
  // A row that found nothing to edit anywhere has tested nothing, so a change in the fixtures that
  // leaves one idle fails here and does not pass in silence.
  for (const Tier &tier : tiers())
    for (const TierAction &action : tier_actions)
      EXPECT_GT((ran[std::string(action.name) + " of the " + tier.what]), 0)
          << action.name << " of the " << tier.what << " found no file to edit";
  EXPECT_GT(ran["folder run"], 0);
  // Names shared by several rows are counted together, so this asks that at least one of them ran.
  for (const RequestAction &action : actions)
    EXPECT_GT(ran[action.name], 0) << action.name << " found no request to edit";
  EXPECT_GT(ran["send"], 0);
  // Finding a request is not enough for these rows: the list must have had rows in the window and
  // been tabbed through at least once.
  for (const RowList &list : row_lists)
    EXPECT_GT((ran[std::string(list.name) + ", tabbed"]), 0) << list.name << " tabbed nowhere";
}

} // namespace
} // namespace selvor
