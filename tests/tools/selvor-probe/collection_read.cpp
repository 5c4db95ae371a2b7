/*
 * Reads a collection folder and prints it as indented JSON. A small writer appends the text to a
 * buffer while the functions below walk the collection, so no JSON tree is built in between. The
 * writer puts in commas, line breaks and indentation by itself, as long as each item is followed
 * by one value and each open bracket is closed by its partner. The walk goes from the collection
 * through its folders to the requests, then to the environments and the reader's notes.
 */
#include "probe.h"

#include "domain/opencollection/collection_folder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using nlohmann::ordered_json;
using namespace selvor;

// Writes the JSON as it goes, in the text `ordered_json::dump(2)` gives: a tree of 10,000
// requests built, dumped and freed took most of the command's time.
class CollectionJsonOut {
public:
  // Room for 1 MiB up front, the same size past which `string` empties the buffer, so it seldom
  // has to grow.
  explicit CollectionJsonOut(std::FILE *to) : to_(to) { text_.reserve(1 << 20); }
  // Writes what is left in the buffer, so the output is complete only once the object is gone.
  ~CollectionJsonOut() { flush(); }
  CollectionJsonOut(const CollectionJsonOut &) = delete;
  CollectionJsonOut &operator=(const CollectionJsonOut &) = delete;

  // The caller passes the bracket, and nothing checks that the one given to `close` matches it.
  CollectionJsonOut &open(char bracket) {
    text_ += bracket;
    empty_.push_back(true);
    return *this;
  }
  CollectionJsonOut &close(char bracket) {
    // The level is removed before indenting, so the closing bracket lines up with its parent's
    // items. An empty array or object stays on one line, as [] or {}.
    bool was_empty = empty_.back();
    empty_.pop_back();
    if (!was_empty) {
      text_ += '\n';
      text_.append(2 * empty_.size(), ' ');
    }
    text_ += bracket;
    return *this;
  }
  // The next item of the open array, or with key, of the open object.
  CollectionJsonOut &item(std::string_view key = {}) {
    // The first item gets just a line break, later ones a comma before it. The indent is two
    // spaces a level, so an item in the outermost object gets two. A bracket must be open, since
    // `back()` needs an entry.
    text_ += empty_.back() ? "\n" : ",\n";
    empty_.back() = false;
    text_.append(2 * empty_.size(), ' ');
    // An empty key stands for an array item, so the members of an object need a key that isn't
    // empty.
    if (!key.empty()) {
      string(key);
      text_ += ": ";
    }
    return *this;
  }
  // Writes keys as well as values, so both are escaped alike.
  CollectionJsonOut &string(std::string_view s) {
    if (std::any_of(s.begin(), s.end(),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      // Text past ASCII, valid UTF-8 or not, exactly as the library writes it.
      text_ +=
          ordered_json(std::string(s)).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
    } else {
      // ASCII with the library's escapes: the short ones, else \u and four lowercase digits.
      text_ += '"';
      // Start of the stretch not yet copied. For a"b the quote at 1 copies a, writes the escaped
      // quote and moves the start to 2; the end then copies b. Plain text is thus appended in one
      // piece.
      std::size_t run = 0;
      for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') {
          continue;
        }
        text_.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
          text_ += "\\\"";
          break;
        case '\\':
          text_ += "\\\\";
          break;
        case '\b':
          text_ += "\\b";
          break;
        case '\f':
          text_ += "\\f";
          break;
        case '\n':
          text_ += "\\n";
          break;
        case '\r':
          text_ += "\\r";
          break;
        case '\t':
          text_ += "\\t";
          break;
        default: {
          constexpr std::string_view digits = "0123456789abcdef";
          text_ += "\\u00";
          text_ += digits[c >> 4];
          text_ += digits[c & 0xf];
          break;
        }
        }
      }
      text_.append(s.data() + run, s.size() - run);
      text_ += '"';
    }
    // The size is tested only here, so the buffer can pass the limit by the length of a string and
    // the punctuation around it. Emptying it in mid-document does no harm, as the nesting is kept
    // apart from the text.
    if (text_.size() > (1 << 20)) {
      flush();
    }
    return *this;
  }
  CollectionJsonOut &boolean(bool b) {
    text_ += b ? "true" : "false";
    return *this;
  }
  CollectionJsonOut &number(std::uint64_t n) {
    text_ += std::to_string(n);
    return *this;
  }
  CollectionJsonOut &null() {
    text_ += "null";
    return *this;
  }
  void flush() {
    std::fwrite(text_.data(), 1, text_.size(), to_);
    text_.clear();
  }

private:
  std::FILE *to_;
  std::string text_;
  // One entry for each open bracket, the innermost last, true until its first item. Its size is
  // the nesting depth and sets the indent.
  std::vector<bool> empty_;
};

using Out = CollectionJsonOut;

void field(Out &out, std::string_view key, std::string_view value) { out.item(key).string(value); }

void rows_json(Out &out, std::string_view key, const std::vector<KeyValue> &rows) {
  out.item(key).open('[');
  for (const auto &row : rows) {
    out.item().open('{');
    field(out, "name", row.key);
    field(out, "value", row.value);
    out.item("enabled").boolean(row.enabled);
    out.close('}');
  }
  out.close(']');
}

// `enabled` is written for every variable; `secret`, `local` and `kind` appear only when they are
// set, so a missing key means no.
void vars_json(Out &out, std::string_view key, const std::vector<EnvVar> &vars) {
  out.item(key).open('[');
  for (const auto &var : vars) {
    out.item().open('{');
    field(out, "name", var.key);
    field(out, "value", var.value);
    out.item("enabled").boolean(var.enabled);
    if (var.secret) {
      out.item("secret").boolean(true);
    }
    if (var.local) {
      out.item("local").boolean(true);
    }
    if (var.kind) {
      field(out, "kind", enum_text(*var.kind));
    }
    out.close('}');
  }
  out.close(']');
}

// Shared by the collection, its folders and its requests. All three lists are written even when
// empty, so their keys are there at each level.
void runtime_json(Out &out, const RequestRuntime &runtime) {
  out.item("runtime").open('{');
  out.item("scripts").open('[');
  for (const auto &script : runtime.scripts) {
    out.item().open('{');
    field(out, "kind", enum_text(script.kind));
    field(out, "syntax", enum_text(script.syntax));
    field(out, "code", script.code);
    out.close('}');
  }
  out.close(']');
  out.item("assertions").open('[');
  for (const auto &row : runtime.assertions) {
    out.item().open('{');
    field(out, "expression", row.expression);
    field(out, "operator", row.comparison);
    // An assertion without a value gives null, which stays distinct from one compared with an
    // empty string.
    if (row.value) {
      field(out, "value", *row.value);
    } else {
      out.item("value").null();
    }
    out.close('}');
  }
  out.close(']');
  out.item("skip_inherited").open('[');
  for (const auto &name : runtime.skip_inherited) {
    out.item().string(name);
  }
  out.close(']');
  out.close('}');
}

// A raw body is named by its format instead of its mode, so the output tells one raw format from
// another.
std::string_view body_kind(const RequestState &r) {
  if (r.body_mode == BodyMode::raw) {
    return enum_text(r.raw_format);
  }
  return enum_text(r.body_mode);
}

// Writes one request as an item of the array that the caller has open; it must not be called with
// an object innermost.
void request_json(Out &out, const RequestItem &item) {
  const RequestState &r = item.request;
  out.item().open('{');
  field(out, "type", "request");
  field(out, "id", item.id);
  field(out, "name", item.name);
  field(out, "method", r.method);
  field(out, "url", r.url);
  rows_json(out, "params", r.params);
  rows_json(out, "path_params", r.path_params);
  rows_json(out, "headers", r.headers);
  out.item("body").open('{');
  field(out, "kind", body_kind(r));
  // Which keys follow `kind` depends on the mode. A mode without a case here writes the kind
  // alone.
  switch (r.body_mode) {
  case BodyMode::raw:
    field(out, "text", r.body);
    break;
  case BodyMode::form_url_encoded:
    rows_json(out, "rows", r.form_params);
    break;
  case BodyMode::multipart_form:
    // Written out here instead of through `rows_json`, because these rows carry a kind and no
    // enabled flag is printed.
    out.item("rows").open('[');
    for (const auto &p : r.multipart_params) {
      out.item().open('{');
      field(out, "name", p.key);
      field(out, "value", p.value);
      field(out, "kind", enum_text(p.kind));
      out.close('}');
    }
    out.close(']');
    break;
  case BodyMode::graph_ql:
    field(out, "query", r.graphql.query);
    field(out, "variables", r.graphql.variables);
    break;
  case BodyMode::binary_file:
    field(out, "file", r.binary_file);
    break;
  }
  out.close('}');
  out.item("auth").open('{');
  field(out, "kind", enum_text(r.auth.kind));
  // Besides the kind, only the name of an unsupported scheme is printed, and only if there is one.
  if (!r.auth.unsupported_scheme.empty()) {
    field(out, "unsupported", r.auth.unsupported_scheme);
  }
  out.close('}');
  out.item("timeout_secs").number(r.settings.timeout_secs);
  runtime_json(out, r.runtime);
  vars_json(out, "variables", r.vars.pre_request);
  out.item("captures").open('[');
  for (const auto &v : r.vars.post_response) {
    out.item().open('{');
    field(out, "name", v.name);
    field(out, "expression", v.expression);
    field(out, "target", enum_text(v.target));
    out.close('}');
  }
  out.close(']');
  // Only how many examples there are, not what they hold.
  out.item("examples").number(r.examples.size());
  out.close('}');
}

// Keeps the order of the nodes and calls itself for a folder's children, so each folder has an
// `items` array of its own, even when empty. The recursion is as deep as the folders are nested.
void nodes_json(Out &out, const std::vector<CollectionNode> &nodes) {
  out.item("items").open('[');
  for (const auto &node : nodes) {
    if (const auto *request = std::get_if<RequestItem>(&node)) {
      request_json(out, *request);
    } else {
      const auto &folder = std::get<FolderNode>(node);
      out.item().open('{');
      field(out, "type", "folder");
      field(out, "id", folder.id);
      field(out, "name", folder.name);
      vars_json(out, "variables", folder.variables);
      runtime_json(out, folder.runtime);
      nodes_json(out, folder.children);
      out.close('}');
    }
  }
  out.close(']');
}

int run_collection_read(probe::Args args) {
  if (args.size() != 1) {
    std::fputs("usage: selvor-probe collection read DIR\n", stderr);
    return 2;
  }
  auto contents = opencollection::read_collection_folder(std::string(args[0]));
  if (!contents) {
    std::fprintf(stderr, "%s\n", contents.error().message.c_str());
    return 1;
  }
  // Left for the process's end to free: freeing 10,000 requests piece by piece was a twentieth
  // of the command. Held from a global, so that the leak checker sees it reachable.
  static const opencollection::CollectionFolderContents *kept_to_the_end = nullptr;
  kept_to_the_end = new opencollection::CollectionFolderContents(std::move(*contents));
  const opencollection::CollectionFolderContents &got = *kept_to_the_end;
  // Only the first collection is printed, and `front()` needs the list to hold one.
  const LibraryCollection &c = got.collections.front();
  {
    // The block ends the writer's life before the final newline is written; without it that
    // newline would come out ahead of text still in the buffer.
    Out out(stdout);
    out.open('{');
    field(out, "id", c.id);
    field(out, "name", c.name);
    out.item("auth").open('{');
    field(out, "kind", enum_text(c.auth.kind));
    out.close('}');
    vars_json(out, "variables", c.variables);
    runtime_json(out, c.runtime);
    nodes_json(out, c.items);
    out.item("environments").open('[');
    for (const auto &env : c.environments) {
      out.item().open('{');
      field(out, "id", env.id);
      field(out, "name", env.name);
      vars_json(out, "variables", env.variables);
      out.close('}');
    }
    out.close(']');
    // The reader's own count, not one made during this walk, so it can be compared with the
    // requests printed.
    out.item("request_count").number(got.request_count);
    out.item("skipped").open('[');
    // Skipped entries are listed with their reasons and don't change the exit code.
    for (const auto &s : got.skipped) {
      out.item().open('{');
      field(out, "path", s.path);
      field(out, "reason", s.reason);
      out.close('}');
    }
    out.close(']');
    // Only when there are any, so that the common output stays as it was.
    if (!got.warnings.empty()) {
      out.item("warnings").open('[');
      for (const auto &w : got.warnings) {
        out.item().open('{');
        field(out, "path", w.path);
        field(out, "message", w.reason);
        out.close('}');
      }
      out.close(']');
    }
    out.close('}');
  }
  std::fputs("\n", stdout);
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("collection read",
                     "collection read DIR     print the collection read from a folder as JSON",
                     run_collection_read);
