#include "input/javascript_colours.h"

#include <tree_sitter/api.h>

#include <algorithm>
#include <cstring>
#include <string>

extern "C" const TSLanguage *tree_sitter_javascript(void);
extern "C" const char tree_sitter_javascript_highlights[];
extern "C" const size_t tree_sitter_javascript_highlights_size;

namespace selvor::input {
namespace {

constexpr uint8_t plain = 0xFF; // a byte drawn in the text colour

// The queries' capture names by the kind they are drawn with; names not here (variables,
// functions, constructors, the substitution of a template) are drawn as plain text, as the
// scanner leaves identifiers.
uint8_t kind_of(std::string_view capture) {
  struct Row {
    std::string_view name;
    SpanKind kind;
  };
  static constexpr Row rows[] = {
      {"comment", SpanKind::Comment},
      {"string", SpanKind::String},
      {"string.special", SpanKind::String},
      {"number", SpanKind::Number},
      {"keyword", SpanKind::Keyword},
      {"constant.builtin", SpanKind::Keyword},
      {"variable.builtin", SpanKind::Keyword}, // this and super; named ones need a predicate
      {"property", SpanKind::Key},
      {"punctuation.delimiter", SpanKind::Punctuation},
      {"punctuation.bracket", SpanKind::Punctuation},
      {"punctuation.special", SpanKind::Punctuation},
      {"operator", SpanKind::Punctuation},
  };
  for (const Row &r : rows)
    if (r.name == capture)
      return static_cast<uint8_t>(r.kind);
  return plain;
}

struct Query {
  TSQuery *query = nullptr;
  std::vector<uint8_t> kinds; // by capture id
};

// Made once: the query text never changes. The patterns with predicates (#match?, #eq?) only
// pick out identifiers, which are drawn plain anyway, so they are switched off rather than
// evaluated.
const Query &highlight_query() {
  static const Query q = [] {
    Query out;
    uint32_t offset = 0;
    TSQueryError error = TSQueryErrorNone;
    out.query = ts_query_new(tree_sitter_javascript(), tree_sitter_javascript_highlights,
                             static_cast<uint32_t>(tree_sitter_javascript_highlights_size), &offset,
                             &error);
    if (!out.query)
      return out;
    for (uint32_t p = 0; p < ts_query_pattern_count(out.query); ++p) {
      uint32_t steps = 0;
      ts_query_predicates_for_pattern(out.query, p, &steps);
      if (steps > 0)
        ts_query_disable_pattern(out.query, p);
    }
    for (uint32_t c = 0; c < ts_query_capture_count(out.query); ++c) {
      uint32_t length = 0;
      const char *name = ts_query_capture_name_for_id(out.query, c, &length);
      out.kinds.push_back(kind_of({name, length}));
    }
    return out;
  }();
  return q;
}

TSPoint point_at(std::string_view text, size_t byte) {
  auto head = text.substr(0, byte);
  auto rows = static_cast<uint32_t>(std::count(head.begin(), head.end(), '\n'));
  size_t nl = head.rfind('\n');
  auto column = static_cast<uint32_t>(nl == std::string_view::npos ? byte : byte - nl - 1);
  return {rows, column};
}

struct Capture {
  uint32_t start, end, pattern;
  uint8_t kind;
};

// A tree freed with the parser's own call when its last holder lets it go.
using Tree = std::shared_ptr<TSTree>;
Tree own(TSTree *t) { return Tree(t, ts_tree_delete); }

// Widens [lo, hi) to whole top-level statements, so that every match a byte of it takes part
// in lies inside: a pattern's nodes all sit in one statement.
std::pair<uint32_t, uint32_t> whole_statements(TSTree *tree, uint32_t size, uint32_t lo,
                                               uint32_t hi) {
  TSNode root = ts_tree_root_node(tree);
  uint32_t a = lo, b = hi;
  TSTreeCursor c = ts_tree_cursor_new(root);
  if (ts_tree_cursor_goto_first_child(&c)) {
    do {
      TSNode n = ts_tree_cursor_current_node(&c);
      uint32_t s = ts_node_start_byte(n), e = ts_node_end_byte(n);
      if (s > hi)
        break;
      if (e >= lo) {
        a = std::min(a, s);
        b = std::max(b, e);
      }
    } while (ts_tree_cursor_goto_next_sibling(&c));
  }
  ts_tree_cursor_delete(&c);
  return {a, std::min(b, size)};
}

// A parser with its query cursor, used by one parse at a time.
struct Parser {
  TSParser *parser = ts_parser_new();
  TSQueryCursor *cursor = ts_query_cursor_new();
  std::vector<Capture> captures;

  Parser() { ts_parser_set_language(parser, tree_sitter_javascript()); }
  ~Parser() {
    ts_query_cursor_delete(cursor);
    ts_parser_delete(parser);
  }
  Parser(const Parser &) = delete;
  Parser &operator=(const Parser &) = delete;

  // The colours of [lo, hi) from the tree: the captures touching it, outer nodes before inner
  // ones and earlier patterns before later ones, each painting over what came before.
  std::vector<uint8_t> paint(TSTree *tree, uint32_t lo, uint32_t hi) {
    const Query &q = highlight_query();
    std::vector<uint8_t> out(hi > lo ? hi - lo : 0, plain);
    if (!q.query || lo >= hi)
      return out;
    captures.clear();
    ts_query_cursor_set_byte_range(cursor, lo, hi);
    ts_query_cursor_exec(cursor, q.query, ts_tree_root_node(tree));
    TSQueryMatch match;
    uint32_t index = 0;
    while (ts_query_cursor_next_capture(cursor, &match, &index)) {
      const TSQueryCapture &cap = match.captures[index];
      captures.push_back({ts_node_start_byte(cap.node), ts_node_end_byte(cap.node),
                          match.pattern_index, q.kinds[cap.index]});
    }
    std::sort(captures.begin(), captures.end(), [](const Capture &x, const Capture &y) {
      if (x.start != y.start)
        return x.start < y.start;
      if (x.end != y.end)
        return x.end > y.end;
      return x.pattern < y.pattern;
    });
    for (const Capture &c : captures) {
      uint32_t a = std::max(c.start, lo), b = std::min(c.end, hi);
      if (a < b)
        std::fill(out.begin() + (a - lo), out.begin() + (b - lo), c.kind);
    }
    return out;
  }
};

// Where an offset of the text before an edit lies after it.
uint32_t moved(uint32_t at, const TSInputEdit &e) {
  return at >= e.old_end_byte ? at - e.old_end_byte + e.new_end_byte : std::min(at, e.new_end_byte);
}

} // namespace

// What a parse gives back: the tree of the text it was given and the colours of the stretch
// it coloured again.
struct JavaScriptParse {
  Tree tree;
  uint32_t lo = 0;
  std::vector<uint8_t> kinds;
};

struct JavaScriptColours::State {
  // The parser a parse runs with, wherever it runs; a parse holds it, so that it outlives
  // these colours.
  std::shared_ptr<Parser> parser = std::make_shared<Parser>();
  Tree tree;                            // of text, told of every edit since its parse
  std::string text;                     // what the colours are of
  std::vector<uint8_t> kinds;           // one per byte of text
  bool stale = false;                   // edited since the last parse began
  bool asked = false;                   // a parse is asked for
  bool running = false;                 // a parse has begun and not come back
  std::vector<TSInputEdit> edits_since; // the edits made while a parse runs
  uint32_t dirty_lo = 0, dirty_hi = 0;

  void parse_whole(std::string_view next) {
    auto size = static_cast<uint32_t>(next.size());
    tree = own(ts_parser_parse_string(parser->parser, nullptr, next.data(), size));
    text.assign(next);
    kinds = parser->paint(tree.get(), 0, size);
  }

  // Takes in an edit at once: the tree is told of it and the colours around it move with the
  // text, the bytes typed taking the colour they fall inside (a string's, a comment's); the
  // parse comes later.
  void splice(std::string_view next) {
    auto [old_head, next_head] = std::mismatch(text.begin(), text.end(), next.begin(), next.end());
    size_t head = static_cast<size_t>(old_head - text.begin());
    size_t most = std::min(text.size(), next.size()) - head;
    auto [old_tail, next_tail] = std::mismatch(text.rbegin(), text.rbegin() + most, next.rbegin());
    size_t tail = static_cast<size_t>(old_tail - text.rbegin());
    (void)next_head;
    (void)next_tail;
    size_t old_end = text.size() - tail, new_end = next.size() - tail;
    TSInputEdit edit{static_cast<uint32_t>(head),    static_cast<uint32_t>(old_end),
                     static_cast<uint32_t>(new_end), point_at(text, head),
                     point_at(text, old_end),        point_at(next, new_end)};
    ts_tree_edit(tree.get(), &edit);
    if (running)
      edits_since.push_back(edit);
    uint8_t inside = head > 0 && old_end < kinds.size() && kinds[head - 1] == kinds[old_end]
                         ? kinds[head - 1]
                         : plain;
    kinds.erase(kinds.begin() + static_cast<std::ptrdiff_t>(head),
                kinds.begin() + static_cast<std::ptrdiff_t>(old_end));
    kinds.insert(kinds.begin() + static_cast<std::ptrdiff_t>(head), new_end - head, inside);
    text.assign(next);
    // What the parse must colour again, in the text's new places.
    dirty_lo = stale ? std::min(moved(dirty_lo, edit), edit.start_byte) : edit.start_byte;
    dirty_hi = stale ? std::max(moved(dirty_hi, edit), edit.new_end_byte) : edit.new_end_byte;
    stale = true;
  }

  ParseJob start() {
    asked = false;
    if (!stale || running)
      return {};
    stale = false;
    running = true;
    // The parse gets a tree and a text of its own: the editor's go on taking edits meanwhile.
    return [parser = parser, old = own(ts_tree_copy(tree.get())), text = text, lo = dirty_lo,
            hi = dirty_hi]() -> std::shared_ptr<JavaScriptParse> {
      auto size = static_cast<uint32_t>(text.size());
      auto out = std::make_shared<JavaScriptParse>();
      out->tree = own(ts_parser_parse_string(parser->parser, old.get(), text.data(), size));
      uint32_t count = 0;
      TSRange *changed = ts_tree_get_changed_ranges(old.get(), out->tree.get(), &count);
      uint32_t a = lo, b = hi;
      for (uint32_t i = 0; i < count; ++i) {
        a = std::min(a, changed[i].start_byte);
        b = std::max(b, changed[i].end_byte);
      }
      free(changed); // NOLINT: the parser's C allocation
      auto [from, to] = whole_statements(out->tree.get(), size, a, std::min(b, size));
      out->lo = from;
      out->kinds = parser->paint(out->tree.get(), from, to);
      return out;
    };
  }

  bool finish(const std::shared_ptr<JavaScriptParse> &parsed) {
    running = false;
    if (!parsed)
      return false;
    uint32_t lo = parsed->lo, hi = lo + static_cast<uint32_t>(parsed->kinds.size());
    tree = parsed->tree;
    if (!edits_since.empty()) {
      // The text moved on under the parse: its tree is told of the edits and kept, its
      // colours are dropped and the stretch they cover is coloured by the next parse.
      for (const TSInputEdit &e : edits_since) {
        ts_tree_edit(tree.get(), &e);
        lo = moved(lo, e);
        hi = moved(hi, e);
      }
      edits_since.clear();
      dirty_lo = std::min(dirty_lo, lo);
      dirty_hi = std::max(dirty_hi, hi);
      return false;
    }
    auto at = kinds.begin() + lo;
    if (std::equal(parsed->kinds.begin(), parsed->kinds.end(), at))
      return false;
    std::copy(parsed->kinds.begin(), parsed->kinds.end(), at);
    return true;
  }
};

JavaScriptColours::JavaScriptColours() : state_(std::make_unique<State>()) {}
JavaScriptColours::~JavaScriptColours() = default;

std::vector<SyntaxSpan> JavaScriptColours::spans(std::string_view text) {
  State &s = *state_;
  if (!s.tree)
    s.parse_whole(text);
  else if (text != s.text)
    s.splice(text);
  std::vector<SyntaxSpan> out;
  const std::vector<uint8_t> &k = s.kinds;
  for (size_t i = 0; i < k.size();) {
    size_t j = i + 1;
    while (j < k.size() && k[j] == k[i])
      ++j;
    if (k[i] != plain)
      out.push_back({i, j, static_cast<SpanKind>(k[i])});
    i = j;
  }
  return out;
}

bool JavaScriptColours::stale() const { return state_->stale; }

bool JavaScriptColours::ask_reparse() {
  State &s = *state_;
  bool first = s.stale && !s.asked && !s.running;
  s.asked = s.asked || first;
  return first;
}

ParseJob JavaScriptColours::start_parse() { return state_->start(); }

bool JavaScriptColours::finish_parse(const std::shared_ptr<JavaScriptParse> &parsed) {
  return state_->finish(parsed);
}

bool JavaScriptColours::reparse() {
  ParseJob job = start_parse();
  return job && finish_parse(job());
}

} // namespace selvor::input
