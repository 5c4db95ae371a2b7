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

} // namespace

struct JavaScriptColours::State {
  TSParser *parser = ts_parser_new();
  TSQueryCursor *cursor = ts_query_cursor_new();
  TSTree *tree = nullptr;
  std::string text;           // what the tree was parsed from
  std::vector<uint8_t> kinds; // one per byte of text
  std::vector<Capture> captures;
  std::vector<uint8_t> before; // the repainted stretch as it was
  bool stale = false;          // edited since the last parse
  bool asked = false;          // a reparse is asked for
  size_t dirty_lo = 0, dirty_hi = 0;

  State() { ts_parser_set_language(parser, tree_sitter_javascript()); }
  ~State() {
    if (tree)
      ts_tree_delete(tree);
    ts_query_cursor_delete(cursor);
    ts_parser_delete(parser);
  }

  // Widens [lo, hi) to whole top-level statements, so that every match a byte of it takes
  // part in lies inside: a pattern's nodes all sit in one statement.
  std::pair<uint32_t, uint32_t> whole_statements(uint32_t lo, uint32_t hi) const {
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
    return {a, std::min<uint32_t>(b, static_cast<uint32_t>(kinds.size()))};
  }

  // Colours [lo, hi) again from the tree: the captures touching it, outer nodes before inner
  // ones and earlier patterns before later ones, each painting over what came before.
  void paint(uint32_t lo, uint32_t hi) {
    const Query &q = highlight_query();
    std::fill(kinds.begin() + lo, kinds.begin() + hi, plain);
    if (!q.query || lo >= hi)
      return;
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
        std::fill(kinds.begin() + a, kinds.begin() + b, c.kind);
    }
  }

  void parse_whole(std::string_view next) {
    tree = ts_parser_parse_string(parser, nullptr, next.data(), static_cast<uint32_t>(next.size()));
    text.assign(next);
    kinds.assign(next.size(), plain);
    paint(0, static_cast<uint32_t>(next.size()));
  }

  // Takes in an edit at once: the tree is told of it and the colours around it move with the
  // text, the bytes typed taking the colour they fall inside (a string's, a comment's); the
  // parse waits for reparse().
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
    ts_tree_edit(tree, &edit);
    uint8_t inside = head > 0 && old_end < kinds.size() && kinds[head - 1] == kinds[old_end]
                         ? kinds[head - 1]
                         : plain;
    kinds.erase(kinds.begin() + static_cast<std::ptrdiff_t>(head),
                kinds.begin() + static_cast<std::ptrdiff_t>(old_end));
    kinds.insert(kinds.begin() + static_cast<std::ptrdiff_t>(head), new_end - head, inside);
    text.assign(next);
    // What the parse must colour again, in the text's new places.
    auto moved = [&](size_t at) {
      return at >= old_end ? at - old_end + new_end : std::min(at, new_end);
    };
    dirty_lo = stale ? std::min(moved(dirty_lo), head) : head;
    dirty_hi = stale ? std::max(moved(dirty_hi), new_end) : new_end;
    stale = true;
  }

  bool reparse() {
    if (!stale)
      return false;
    stale = false;
    TSTree *fresh =
        ts_parser_parse_string(parser, tree, text.data(), static_cast<uint32_t>(text.size()));
    uint32_t count = 0;
    TSRange *changed = ts_tree_get_changed_ranges(tree, fresh, &count);
    auto lo = static_cast<uint32_t>(dirty_lo), hi = static_cast<uint32_t>(dirty_hi);
    for (uint32_t i = 0; i < count; ++i) {
      lo = std::min(lo, changed[i].start_byte);
      hi = std::max(hi, changed[i].end_byte);
    }
    free(changed); // NOLINT: the parser's C allocation
    ts_tree_delete(tree);
    tree = fresh;
    auto [a, b] = whole_statements(lo, std::min<uint32_t>(hi, static_cast<uint32_t>(text.size())));
    before.assign(kinds.begin() + a, kinds.begin() + b);
    paint(a, b);
    return !std::equal(before.begin(), before.end(), kinds.begin() + a);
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
  bool first = state_->stale && !state_->asked;
  state_->asked = state_->asked || first;
  return first;
}

bool JavaScriptColours::reparse() {
  state_->asked = false;
  return state_->reparse();
}

} // namespace selvor::input
