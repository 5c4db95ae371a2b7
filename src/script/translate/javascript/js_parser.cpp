/*
 * Turns JavaScript text into a flat tree of nodes plus a list of errors. parse_javascript first
 * refuses text that is too large or nests too deeply, then runs tree-sitter under a time limit and
 * hands the result to Reader. Reader converts recursively, storing nodes in one array and child
 * lists in another, linked by index, and afterwards walks the parser's tree for syntax errors.
 * Each thread keeps one parser across calls, so whatever changes its state has to restore it. The
 * token counter near the end estimates the parser's stack depth without parsing.
 */
#include "script/translate/javascript/js_parser.h"

#include "domain/json/utf8.h"
#include "script/translate/javascript/js_grammar.h"
#include "script/translate/javascript/js_string_value.h"

#include <tree_sitter/api.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

namespace selvor::js {
namespace {

struct ParserDeleter {
  void operator()(TSParser *p) const { ts_parser_delete(p); }
};
struct TreeDeleter {
  void operator()(TSTree *t) const { ts_tree_delete(t); }
};

// One parser per thread, because a TSParser must not be used by two threads at once. It is created
// on the first call and freed when the thread ends. Ranges, the time limit and a halted parse all
// outlast a call, so callers must leave it ready for the next one.
TSParser *thread_parser() {
  thread_local std::unique_ptr<TSParser, ParserDeleter> parser;
  if (!parser) {
    parser.reset(ts_parser_new());
    ts_parser_set_language(parser.get(), grammar().language);
  }
  return parser.get();
}

constexpr std::size_t kMaxReportedErrors = 50;

// Bit kept on chain links whose chain holds an optional link at or below them.
constexpr std::uint16_t kOptionalBelow = 1 << 15;

// Converts one parsed script. Children are added before their parent, so a node's index is known
// only once its children are done, and the root comes last. The references point into the caller's
// result, which has to outlive the reader.
class Reader {
public:
  Reader(std::string_view text, JsParseResult &out)
      : text_(text), g_(grammar()), tree_(out.tree), errors_(out.errors) {}

  void read(TSNode root) {
    // Conversion skips or marks what it cannot read; the walk afterwards turns the parser's error
    // nodes into messages. Errors met during conversion therefore stand before those of this walk
    // in the list.
    tree_.root_ = convert(root, 0);
    report_errors(root);
  }

private:
  std::string_view text_;
  const Grammar &g_;
  JsTree &tree_;
  std::vector<JsParseError> &errors_;
  // Each of these two errors is reported once per script, however many nodes cause it. Blocks that
  // are read again share the flags, as they go through the same reader.
  bool jsx_reported_ = false;
  bool depth_reported_ = false;
  // The line and column reached at scan_offset_. The three belong together: position() moves them
  // as one, and resetting only some of them would give wrong places from then on.
  std::size_t scan_offset_ = 0, scan_line_ = 1, scan_column_ = 1;

  Ts kind_of(TSNode n) const {
    const TSSymbol s = ts_node_symbol(n);
    // The parser's own error symbol lies outside the grammar's table.
    if (s == static_cast<TSSymbol>(-1))
      return Ts::error;
    // A symbol beyond the table counts as `other` instead of being read out of bounds.
    return s < g_.kinds.size() ? g_.kinds[s] : Ts::other;
  }
  std::string_view src(TSNode n) const {
    const std::uint32_t s = ts_node_start_byte(n), e = ts_node_end_byte(n);
    // Offsets that do not fit the text give an empty view, so callers have to expect empty source
    // even for a node that exists.
    if (s > text_.size() || e > text_.size() || e < s)
      return {};
    return text_.substr(s, e - s);
  }
  TSNode field(TSNode n, TSFieldId id) const { return ts_node_child_by_field_id(n, id); }

  std::uint32_t add(JsNode node) {
    // Adding may move the whole array: a reference into nodes_ is invalid after the next add,
    // while an index stays good. Hold indexes across conversions, and take references only for
    // reads that finish before another node is added.
    tree_.nodes_.push_back(std::move(node));
    return static_cast<std::uint32_t>(tree_.nodes_.size() - 1);
  }
  JsNode base(JsKind kind, TSNode n) const {
    JsNode node;
    node.kind = kind;
    node.start = ts_node_start_byte(n);
    node.end = ts_node_end_byte(n);
    return node;
  }
  void set_list(JsNode &node, const std::vector<std::uint32_t> &ids) {
    // The ids are written in one go after the children have been converted. Converting a child
    // appends the child's own lists, so writing ids one by one during the conversion would mix
    // them into this node's range.
    node.list_begin = static_cast<std::uint32_t>(tree_.lists_.size());
    node.list_size = static_cast<std::uint32_t>(ids.size());
    tree_.lists_.insert(tree_.lists_.end(), ids.begin(), ids.end());
  }
  // Named children that carry meaning (comments and the script's #! line left out).
  // A node's children in order, through a cursor: asking for child i walks from the first
  // child each time, which made a script of many statements quadratic.
  static std::vector<TSNode> all_children(TSNode n) {
    std::vector<TSNode> out;
    TSTreeCursor cursor = ts_tree_cursor_new(n);
    if (ts_tree_cursor_goto_first_child(&cursor)) {
      do
        out.push_back(ts_tree_cursor_current_node(&cursor));
      while (ts_tree_cursor_goto_next_sibling(&cursor));
    }
    ts_tree_cursor_delete(&cursor);
    return out;
  }
  static std::vector<TSNode> named_only(TSNode n) {
    std::vector<TSNode> out;
    for (TSNode c : all_children(n))
      if (ts_node_is_named(c))
        out.push_back(c);
    return out;
  }
  std::vector<TSNode> named_children(TSNode n) const {
    std::vector<TSNode> out;
    for (TSNode c : named_only(n)) {
      const Ts k = kind_of(c);
      if (k != Ts::comment && k != Ts::hash_bang_line)
        out.push_back(c);
    }
    return out;
  }
  TSNode first_named(TSNode n) const {
    for (TSNode c : named_children(n))
      return c;
    // A zeroed node is tree-sitter's null node, so callers test the result with ts_node_is_null.
    return TSNode{};
  }
  bool has_token(TSNode n, std::string_view token) const {
    // Looks only at direct, unnamed children. A keyword counts where it is a token of the syntax,
    // while a method that is merely called `async` or `get` has a named node there and does not
    // match.
    for (TSNode c : all_children(n))
      if (!ts_node_is_named(c) && std::string_view(ts_node_type(c)) == token)
        return true;
    return false;
  }
  std::uint32_t opt(TSNode n, std::uint32_t depth) {
    // An absent child becomes kNoNode, so optional parts such as a label or an initial value need
    // no test at the call.
    return ts_node_is_null(n) ? kNoNode : convert(n, depth);
  }
  // if (x), while (x): the test without its parentheses.
  std::uint32_t unparenthesised(TSNode n, std::uint32_t depth) {
    if (!ts_node_is_null(n) && kind_of(n) == Ts::parenthesized_expression) {
      const TSNode inner = first_named(n);
      if (!ts_node_is_null(inner))
        return convert(inner, depth);
    }
    // Reached for a test without parentheses, an absent one, or empty parentheses, which become an
    // unsupported node.
    return opt(n, depth);
  }
  std::uint32_t unsupported(TSNode n) { return add(base(JsKind::Unsupported, n)); }

  // A statement that opens with a brace is a block, whatever follows the brace; the parser
  // reads `{"ok": true}` or `{ a: 1 }` there as an object. What lies between the braces is read
  // again as statements, in place, so that offsets and errors stay the script's own.
  std::uint32_t braced_block(TSNode statement, TSNode object, std::uint32_t depth) {
    JsNode node = base(JsKind::BlockStatement, statement);
    // The range lies strictly between the braces. For `{"ok": true}` at offset 0 the object covers
    // 0 to 12, so from = 1 and to = 11. An empty `{}` gives from = to = 1 and becomes a block
    // without statements.
    const std::uint32_t from = ts_node_start_byte(object) + 1, to = ts_node_end_byte(object) - 1;
    if (to <= from || to >= text_.size() || text_[to] != '}')
      return add(std::move(node));
    TSPoint start = ts_node_start_point(object), end = ts_node_end_point(object);
    // The range is given both in bytes and as points, and the two must agree. Each brace is one
    // byte wide and columns count bytes, so one step is enough.
    ++start.column;
    --end.column;
    const TSRange inside{start, end, from, to};
    TSParser *parser = thread_parser();
    // The parser gets the whole text but reads only this range. `{ a: 1 }` thus yields a labelled
    // statement, with offsets counted from the start of the script.
    ts_parser_set_included_ranges(parser, &inside, 1);
    std::unique_ptr<TSTree, TreeDeleter> tree(ts_parser_parse_string(
        parser, nullptr, text_.data(), static_cast<std::uint32_t>(text_.size())));
    // The parser is shared by the thread: without this reset to the whole text, the next script
    // would be read only within this block's range.
    ts_parser_set_included_ranges(parser, nullptr, 0);
    if (!tree) {
      // A parse that was stopped would be resumed by the next call, with different text, unless it
      // is reset.
      ts_parser_reset(parser);
      errors_.push_back(
          {"Syntax error at " + position(from) + ": the block could not be read", from});
      return add(std::move(node));
    }
    const TSNode root = ts_tree_root_node(tree.get());
    set_list(node, statements(root, depth));
    // The second tree is separate from the script's main tree, so the final walk never sees its
    // errors; they have to be collected here, before the tree is freed.
    report_errors(root);
    return add(std::move(node));
  }

  std::vector<std::uint32_t> statements(TSNode n, std::uint32_t depth) {
    std::vector<std::uint32_t> ids;
    for (TSNode c : named_children(n)) {
      // What the parser could not read is reported as an error and left out.
      if (kind_of(c) == Ts::error || ts_node_is_missing(c))
        continue;
      ids.push_back(convert(c, depth));
    }
    return ids;
  }

  // Shared by declarations, expressions, arrows and methods. The name goes to a, the parameters to
  // the list and the body to b.
  std::uint32_t function_like(JsKind kind, TSNode n, std::uint32_t depth) {
    JsNode node = base(kind, n);
    const Ts k = kind_of(n);
    // A generator function has a node type of its own, but a generator method is an ordinary
    // method definition with a `*` token, so both signs are checked.
    if (k == Ts::generator_function || k == Ts::generator_function_declaration || has_token(n, "*"))
      node.flags |= flag::generator;
    if (has_token(n, "async"))
      node.flags |= flag::async;
    node.a = opt(field(n, g_.f_name), depth);
    std::vector<std::uint32_t> params;
    // An arrow with one bare parameter, `x => x`, has it in the `parameter` field; a parenthesised
    // list sits in `parameters`.
    const TSNode single = field(n, g_.f_parameter);
    if (!ts_node_is_null(single)) {
      params.push_back(convert(single, depth));
    } else {
      const TSNode list = field(n, g_.f_parameters);
      if (!ts_node_is_null(list))
        for (TSNode p : named_children(list))
          params.push_back(convert(p, depth));
    }
    set_list(node, params);
    // A body that is not a block is the value to return, as in `x => x + 1`. The flag tells this
    // apart, since b alone only holds some node.
    const TSNode body = field(n, g_.f_body);
    if (!ts_node_is_null(body) && kind_of(body) != Ts::statement_block)
      node.flags |= flag::expression_body;
    node.b = opt(body, depth);
    return add(std::move(node));
  }

  // Keys of properties and methods: names read as identifiers, computed keys flagged.
  std::uint32_t key(TSNode n, std::uint32_t depth, std::uint16_t &flags) {
    if (kind_of(n) == Ts::computed_property_name) {
      // The flag is set on the caller's node: `[x]` and `x` both give an identifier as key, and
      // only the flag shows that the first has to be evaluated.
      flags |= flag::computed;
      const TSNode inner = first_named(n);
      return ts_node_is_null(inner) ? unsupported(n) : convert(inner, depth);
    }
    return convert(n, depth);
  }

  std::uint32_t elements(JsKind kind, TSNode n, std::uint32_t depth) {
    JsNode node = base(kind, n);
    std::vector<std::uint32_t> ids;
    // True while no element has been seen since the opening bracket or the last comma. A comma met
    // in that state marks a hole: `[a,,b]` gives a, hole, b. The comma in `[a,]` only sets the
    // flag again, so a trailing comma adds nothing.
    bool expect_element = true;
    for (TSNode c : all_children(n)) {
      if (!ts_node_is_named(c)) {
        if (std::string_view(ts_node_type(c)) == ",") {
          if (expect_element) {
            JsNode hole = base(JsKind::Elision, c);
            // A hole has no source text, so it gets an empty range at its comma.
            hole.end = hole.start;
            ids.push_back(add(std::move(hole)));
          }
          expect_element = true;
        }
        continue;
      }
      const Ts k = kind_of(c);
      if (k == Ts::comment)
        continue;
      ids.push_back(convert(c, depth));
      expect_element = false;
    }
    set_list(node, ids);
    return add(std::move(node));
  }

  // Reads one link of a chain of calls and member accesses, going down the left side through
  // link_object. For `a?.b.c` the inner link `a?.b` is marked optional, the mark travels up to
  // `.c`, and only the outermost link, where `inner` is false, is wrapped in a ChainExpression.
  // The wrapper thus covers all that is skipped when `a` is null or undefined.
  std::uint32_t chain_link(TSNode n, std::uint32_t depth, bool inner) {
    const Ts k = kind_of(n);
    JsNode node;
    if (k == Ts::call_expression) {
      TSNode callee = field(n, g_.f_function);
      const TSNode args = field(n, g_.f_arguments);
      // A template in place of the argument list makes this a tagged template. The tag goes
      // through convert, so an optional chain in it gets its own wrapper.
      if (!ts_node_is_null(args) && kind_of(args) == Ts::template_string) {
        node = base(JsKind::TaggedTemplateExpression, n);
        node.a = convert(callee, depth);
        node.b = convert(args, depth);
        return add(std::move(node));
      }
      // `import(x)` parses as a call whose callee is the import keyword. It has no callee node to
      // keep, so only the arguments are stored.
      if (!ts_node_is_null(callee) && kind_of(callee) == Ts::import_) {
        node = base(JsKind::ImportExpression, n);
        std::vector<std::uint32_t> ids;
        if (!ts_node_is_null(args))
          for (TSNode a : named_children(args))
            ids.push_back(convert(a, depth));
        set_list(node, ids);
        return add(std::move(node));
      }
      node = base(JsKind::CallExpression, n);
      // (f)(x) is f(x): a bare name in parentheses calls the name ((require)("lodash")).
      if (!ts_node_is_null(callee) && kind_of(callee) == Ts::parenthesized_expression &&
          ts_node_named_child_count(callee) == 1 && kind_of(first_named(callee)) == Ts::identifier)
        callee = first_named(callee);
      node.a = link_object(callee, depth);
      std::vector<std::uint32_t> ids;
      if (!ts_node_is_null(args))
        for (TSNode a : named_children(args))
          ids.push_back(convert(a, depth));
      set_list(node, ids);
    } else {
      node = base(JsKind::MemberExpression, n);
      // a holds the object and b the property. The computed flag separates `a[b]` from `a.b`,
      // which otherwise give the same two identifiers.
      node.a = link_object(field(n, g_.f_object), depth);
      if (k == Ts::subscript_expression) {
        node.flags |= flag::computed;
        node.b = opt(field(n, g_.f_index), depth);
      } else {
        node.b = opt(field(n, g_.f_property), depth);
      }
    }
    if (!ts_node_is_null(field(n, g_.f_optional_chain)))
      node.flags |= flag::optional | kOptionalBelow;
    if (node.a != kNoNode) {
      // This reference is valid only up to the add below. A parenthesised object is neither of the
      // two kinds, so in `(a?.b).c` the mark stops at the parentheses and `.c` stays outside the
      // chain.
      const JsNode &object = tree_.nodes_[node.a];
      if ((object.kind == JsKind::MemberExpression || object.kind == JsKind::CallExpression) &&
          object.has(kOptionalBelow))
        node.flags |= kOptionalBelow;
    }
    // Read now, because the node is moved away on the next line.
    const bool optional_chain = node.has(kOptionalBelow);
    const std::uint32_t id = add(std::move(node));
    if (inner || !optional_chain)
      return id;
    JsNode chain = tree_.nodes_[id];
    JsNode wrapper;
    wrapper.kind = JsKind::ChainExpression;
    wrapper.start = chain.start;
    wrapper.end = chain.end;
    wrapper.a = id;
    return add(std::move(wrapper));
  }
  std::uint32_t link_object(TSNode n, std::uint32_t depth) {
    if (ts_node_is_null(n))
      return kNoNode;
    const Ts k = kind_of(n);
    // Links call each other without passing through convert, so the depth is checked here as well.
    // Beyond the limit convert takes over and produces the node for code that nests too deeply.
    if (depth <= kMaxTreeDepth &&
        (k == Ts::call_expression || k == Ts::member_expression || k == Ts::subscript_expression))
      return chain_link(n, depth + 1, true);
    return convert(n, depth);
  }

  // Text pieces and expressions alternate, starting and ending with a piece, so n substitutions
  // give n + 1 pieces, some of them perhaps empty. For `a${x}b` with its backticks at 0 and 7, the
  // pieces are the bytes 1 to 2 and 6 to 7, with x between them.
  std::uint32_t template_literal(TSNode n, std::uint32_t depth) {
    JsNode node = base(JsKind::TemplateLiteral, n);
    std::vector<std::uint32_t> ids;
    std::uint32_t pos = node.start + 1;
    auto piece = [&](std::uint32_t from, std::uint32_t to) {
      JsNode element;
      element.kind = JsKind::TemplateElement;
      element.start = from;
      element.end = to;
      if (to > from && to <= text_.size())
        element.text = cook_string_body(text_.substr(from, to - from));
      ids.push_back(add(std::move(element)));
    };
    for (TSNode c : named_children(n)) {
      // Other named children are parts of the literal text. Their bytes are not lost, since the
      // pieces are cut from the source between one substitution and the next.
      if (kind_of(c) != Ts::template_substitution)
        continue;
      piece(pos, ts_node_start_byte(c));
      const TSNode inner = first_named(c);
      ids.push_back(ts_node_is_null(inner) ? unsupported(c) : convert(inner, depth));
      pos = ts_node_end_byte(c);
    }
    // An unfinished template has no closing backtick to leave out. Requiring end > pos keeps the
    // opening backtick of a lone one from being taken for the closing one.
    const std::uint32_t close =
        node.end > pos && text_[node.end - 1] == '`' ? node.end - 1 : node.end;
    piece(pos, close);
    set_list(node, ids);
    return add(std::move(node));
  }

  std::uint32_t string_literal(TSNode n) {
    JsNode node = base(JsKind::StringLiteral, n);
    const std::string_view raw = src(n);
    // An unterminated string loses only its opening quote. The size test matters for a lone quote,
    // whose first and last character are the same byte.
    if (raw.size() >= 2 && (raw.back() == raw.front()))
      node.text = cook_string_body(raw.substr(1, raw.size() - 2));
    else if (!raw.empty())
      node.text = cook_string_body(raw.substr(1));
    return add(std::move(node));
  }

  std::uint32_t class_like(JsKind kind, TSNode n, std::uint32_t depth) {
    JsNode node = base(kind, n);
    node.a = opt(field(n, g_.f_name), depth);
    // The superclass has no field here, so it is searched for among the children: a is the name, b
    // the superclass and c the body.
    for (TSNode c : named_children(n))
      if (kind_of(c) == Ts::class_heritage) {
        const TSNode e = first_named(c);
        node.b = opt(e, depth);
      }
    const TSNode body = field(n, g_.f_body);
    if (!ts_node_is_null(body)) {
      JsNode cb = base(JsKind::ClassBody, body);
      std::vector<std::uint32_t> members;
      for (TSNode m : named_children(body)) {
        const Ts mk = kind_of(m);
        if (mk == Ts::method_definition) {
          JsNode md = base(JsKind::MethodDefinition, m);
          if (has_token(m, "static"))
            md.flags |= flag::is_static;
          md.a = key(field(m, g_.f_name), depth, md.flags);
          // Valid only until function_like adds nodes below; text2 has to be settled before that.
          const JsNode &k = tree_.nodes_[md.a];
          // Only a plain member named `constructor`, as a name or as a string, is the constructor.
          // With `static`, a computed key, or `get` or `set` in front, the same name makes it
          // something else.
          md.text2 = has_token(m, "get")   ? "get"
                     : has_token(m, "set") ? "set"
                     : (!md.has(flag::is_static) && !md.has(flag::computed) &&
                        ((k.kind == JsKind::Identifier && k.text == "constructor") ||
                         (k.kind == JsKind::StringLiteral && k.text == "constructor")))
                         ? "constructor"
                         : "method";
          // The method node doubles as its function: function_like finds parameters, body, `async`
          // and `*` on it. It also converts the name, which is why the link to it is cut
          // afterwards.
          md.b = function_like(JsKind::FunctionExpression, m, depth);
          // The method's own name is not a name of its function value.
          tree_.nodes_[md.b].a = kNoNode;
          members.push_back(add(std::move(md)));
        } else if (mk == Ts::field_definition) {
          JsNode pd = base(JsKind::PropertyDefinition, m);
          if (has_token(m, "static"))
            pd.flags |= flag::is_static;
          pd.a = key(field(m, g_.f_property), depth, pd.flags);
          pd.b = opt(field(m, g_.f_value), depth);
          members.push_back(add(std::move(pd)));
        } else if (mk == Ts::class_static_block) {
          JsNode sb = base(JsKind::StaticBlock, m);
          const TSNode sbody = field(m, g_.f_body);
          if (!ts_node_is_null(sbody))
            set_list(sb, statements(sbody, depth));
          members.push_back(add(std::move(sb)));
        }
      }
      set_list(cb, members);
      node.c = add(std::move(cb));
    }
    return add(std::move(node));
  }

  // Reads one entry of an object literal or pattern into a key in a and a value in b, with the
  // kind of entry in text2 and the flags.
  std::uint32_t property(TSNode n, std::uint32_t depth) {
    const Ts k = kind_of(n);
    JsNode node = base(JsKind::Property, n);
    node.text2 = "init";
    switch (k) {
    case Ts::pair:
    case Ts::pair_pattern:
      node.a = key(field(n, g_.f_key), depth, node.flags);
      node.b = opt(field(n, g_.f_value), depth);
      break;
    case Ts::shorthand_property_identifier:
    case Ts::shorthand_property_identifier_pattern: {
      node.flags |= flag::shorthand;
      JsNode id = base(JsKind::Identifier, n);
      id.text = std::string(src(n));
      // `{a}` means `{a: a}`, so key and value become two nodes over the same bytes and never
      // share an index.
      node.a = add(id);
      node.b = add(std::move(id));
      break;
    }
    case Ts::object_assignment_pattern: {
      node.flags |= flag::shorthand;
      const TSNode left = field(n, g_.f_left);
      node.a = convert(left, depth);
      // `{a = 1}` in a pattern has the key a and, as its value, an assignment pattern with a on
      // the left and 1 on the right. The name is converted twice to give each side its own node.
      JsNode ap = base(JsKind::AssignmentPattern, n);
      ap.a = convert(left, depth);
      ap.b = opt(field(n, g_.f_right), depth);
      node.b = add(std::move(ap));
      break;
    }
    case Ts::method_definition: {
      node.flags |= flag::method;
      node.text2 = has_token(n, "get") ? "get" : has_token(n, "set") ? "set" : "init";
      node.a = key(field(n, g_.f_name), depth, node.flags);
      node.b = function_like(JsKind::FunctionExpression, n, depth);
      tree_.nodes_[node.b].a = kNoNode;
      break;
    }
    default:
      // Spread and rest entries land here. convert sends four node types back to this method, and
      // each of them must have a case above, or the two would call each other until the depth
      // limit stops them.
      return convert(n, depth);
    }
    return add(std::move(node));
  }

  // The centre of the recursion: every node type has one place here, and what the switch does not
  // know becomes an unsupported node over the same source range, so the tree keeps its shape and
  // later passes can point at the spot. The result is always an index into nodes_, or kNoNode for
  // a null node.
  std::uint32_t convert(TSNode n, std::uint32_t depth) {
    if (ts_node_is_null(n))
      return kNoNode;
    if (depth > kMaxTreeDepth) {
      JsNode node = base(JsKind::Unsupported, n);
      node.text = "nested too deeply";
      // What lies deeper is not read: the script cannot run as written.
      if (!depth_reported_) {
        depth_reported_ = true;
        errors_.push_back({"Syntax error at " + position(node.start) +
                               ": the script nests more than " + std::to_string(kMaxTreeDepth) +
                               " levels deep",
                           node.start});
      }
      return add(std::move(node));
    }
    // Raised once here for all branches, so the depth handed to children is already one more than
    // this node's own.
    ++depth;
    const Ts k = kind_of(n);
    JsNode node;
    switch (k) {
    case Ts::program:
      node = base(JsKind::Program, n);
      set_list(node, statements(n, depth));
      return add(std::move(node));
    case Ts::statement_block:
      node = base(JsKind::BlockStatement, n);
      set_list(node, statements(n, depth));
      return add(std::move(node));
    case Ts::expression_statement:
      // Both must start at the same byte, so that the brace really opens the statement. `({a: 1})`
      // opens with a parenthesis and keeps its object.
      if (const TSNode e = first_named(n); !ts_node_is_null(e) && kind_of(e) == Ts::object &&
                                           ts_node_start_byte(e) == ts_node_start_byte(n))
        return braced_block(n, e, depth);
      node = base(JsKind::ExpressionStatement, n);
      node.a = opt(first_named(n), depth);
      // Nothing convertible was inside, so the statement is kept as an empty one instead of an
      // expression statement without an expression.
      if (node.a == kNoNode)
        node.kind = JsKind::EmptyStatement;
      return add(std::move(node));
    case Ts::empty_statement:
      return add(base(JsKind::EmptyStatement, n));
    case Ts::variable_declaration:
    case Ts::lexical_declaration: {
      node = base(JsKind::VariableDeclaration, n);
      if (k == Ts::variable_declaration) {
        node.text = "var";
      } else {
        const TSNode kind = field(n, g_.f_kind);
        node.text = ts_node_is_null(kind) ? "let" : std::string(src(kind));
      }
      std::vector<std::uint32_t> ids;
      for (TSNode d : named_children(n))
        if (kind_of(d) == Ts::variable_declarator) {
          JsNode vd = base(JsKind::VariableDeclarator, d);
          vd.a = opt(field(d, g_.f_name), depth);
          vd.b = opt(field(d, g_.f_value), depth);
          ids.push_back(add(std::move(vd)));
        }
      set_list(node, ids);
      return add(std::move(node));
    }
    case Ts::function_declaration:
    case Ts::generator_function_declaration:
      return function_like(JsKind::FunctionDeclaration, n, depth);
    case Ts::function_expression:
    case Ts::generator_function:
      return function_like(JsKind::FunctionExpression, n, depth);
    case Ts::arrow_function:
      return function_like(JsKind::ArrowFunctionExpression, n, depth);
    case Ts::class_declaration:
      return class_like(JsKind::ClassDeclaration, n, depth);
    case Ts::class_:
      return class_like(JsKind::ClassExpression, n, depth);
    case Ts::if_statement: {
      node = base(JsKind::IfStatement, n);
      node.a = unparenthesised(field(n, g_.f_condition), depth);
      node.b = opt(field(n, g_.f_consequence), depth);
      const TSNode alt = field(n, g_.f_alternative);
      if (!ts_node_is_null(alt))
        node.c = opt(first_named(alt), depth);
      return add(std::move(node));
    }
    case Ts::return_statement:
    case Ts::throw_statement:
      node = base(k == Ts::return_statement ? JsKind::ReturnStatement : JsKind::ThrowStatement, n);
      node.a = opt(first_named(n), depth);
      return add(std::move(node));
    case Ts::try_statement: {
      node = base(JsKind::TryStatement, n);
      node.a = opt(field(n, g_.f_body), depth);
      const TSNode handler = field(n, g_.f_handler);
      if (!ts_node_is_null(handler)) {
        JsNode cc = base(JsKind::CatchClause, handler);
        // `catch {}` without a parameter leaves a at kNoNode.
        cc.a = opt(field(handler, g_.f_parameter), depth);
        cc.b = opt(field(handler, g_.f_body), depth);
        node.b = add(std::move(cc));
      }
      const TSNode fin = field(n, g_.f_finalizer);
      if (!ts_node_is_null(fin))
        node.c = opt(field(fin, g_.f_body), depth);
      return add(std::move(node));
    }
    case Ts::switch_statement: {
      node = base(JsKind::SwitchStatement, n);
      node.a = unparenthesised(field(n, g_.f_value), depth);
      std::vector<std::uint32_t> cases;
      const TSNode body = field(n, g_.f_body);
      if (!ts_node_is_null(body))
        for (TSNode c : named_children(body)) {
          const Ts ck = kind_of(c);
          if (ck != Ts::switch_case && ck != Ts::switch_default)
            continue;
          JsNode sc = base(JsKind::SwitchCase, c);
          const TSNode value = field(c, g_.f_value);
          if (ck == Ts::switch_case)
            sc.a = opt(value, depth);
          std::vector<std::uint32_t> body_ids;
          // The test value and the statements are siblings under the case node, so the value has
          // to be left out by comparison. `case 1: f(); break;` gives a = 1 and a list of two
          // statements; `default` has no value and leaves a unset.
          for (TSNode s : named_only(c)) {
            if (ts_node_eq(s, value))
              continue;
            const Ts sk = kind_of(s);
            if (sk == Ts::comment || sk == Ts::error || ts_node_is_missing(s))
              continue;
            body_ids.push_back(convert(s, depth));
          }
          set_list(sc, body_ids);
          cases.push_back(add(std::move(sc)));
        }
      set_list(node, cases);
      return add(std::move(node));
    }
    case Ts::break_statement:
    case Ts::continue_statement:
      node = base(k == Ts::break_statement ? JsKind::BreakStatement : JsKind::ContinueStatement, n);
      node.a = opt(field(n, g_.f_label), depth);
      return add(std::move(node));
    case Ts::labeled_statement:
      node = base(JsKind::LabeledStatement, n);
      node.a = opt(field(n, g_.f_label), depth);
      node.b = opt(field(n, g_.f_body), depth);
      return add(std::move(node));
    case Ts::while_statement:
      node = base(JsKind::WhileStatement, n);
      node.a = unparenthesised(field(n, g_.f_condition), depth);
      node.b = opt(field(n, g_.f_body), depth);
      return add(std::move(node));
    case Ts::do_statement:
      node = base(JsKind::DoWhileStatement, n);
      node.a = unparenthesised(field(n, g_.f_condition), depth);
      node.b = opt(field(n, g_.f_body), depth);
      return add(std::move(node));
    case Ts::for_statement:
      return for_statement(n, depth);
    case Ts::for_in_statement: {
      const TSNode op = field(n, g_.f_operator);
      // `for…in` and `for…of` share one node type; only the operator's text tells them apart.
      const bool of = !ts_node_is_null(op) && src(op) == "of";
      node = base(of ? JsKind::ForOfStatement : JsKind::ForInStatement, n);
      if (has_token(n, "await"))
        node.flags |= flag::await;
      const TSNode kind = field(n, g_.f_kind);
      const TSNode left = field(n, g_.f_left);
      // With `const`, `let` or `var` the grammar gives keyword and name as separate children, so a
      // declaration with one declarator is built around them, starting at the keyword. `for (x of
      // xs)` has no keyword, and a is then x itself. The body goes to d, the same slot as in a
      // plain for loop.
      if (!ts_node_is_null(kind)) {
        JsNode decl = base(JsKind::VariableDeclaration, left);
        decl.start = ts_node_start_byte(kind);
        decl.text = std::string(src(kind));
        JsNode vd = base(JsKind::VariableDeclarator, left);
        vd.a = opt(left, depth);
        const std::vector<std::uint32_t> ids{add(std::move(vd))};
        set_list(decl, ids);
        node.a = add(std::move(decl));
      } else {
        node.a = opt(left, depth);
      }
      node.b = opt(field(n, g_.f_right), depth);
      node.d = opt(field(n, g_.f_body), depth);
      return add(std::move(node));
    }
    case Ts::debugger_statement:
      return add(base(JsKind::DebuggerStatement, n));
    case Ts::with_statement:
      return add(base(JsKind::WithStatement, n));
    case Ts::import_statement:
      return add(base(JsKind::ImportDeclaration, n));
    case Ts::export_statement:
      return add(base(JsKind::ExportDeclaration, n));
    case Ts::identifier:
    case Ts::property_identifier:
    case Ts::shorthand_property_identifier:
    case Ts::shorthand_property_identifier_pattern:
    case Ts::statement_identifier:
    case Ts::undefined:
      node = base(JsKind::Identifier, n);
      node.text = std::string(src(n));
      return add(std::move(node));
    case Ts::private_property_identifier: {
      node = base(JsKind::PrivateIdentifier, n);
      const std::string_view raw = src(n);
      // The leading # is dropped from the text; the node's kind keeps a private name distinct from
      // an ordinary one.
      node.text = std::string(raw.empty() ? raw : raw.substr(1));
      return add(std::move(node));
    }
    case Ts::string:
      return string_literal(n);
    case Ts::number: {
      const std::string_view raw = src(n);
      // No digit, not even a hexadecimal one, is an `n`, so the last character decides. The text
      // keeps the number as written, suffix included.
      node = base(!raw.empty() && raw.back() == 'n' ? JsKind::BigIntLiteral : JsKind::NumberLiteral,
                  n);
      node.text = std::string(raw);
      return add(std::move(node));
    }
    case Ts::regex: {
      node = base(JsKind::RegExpLiteral, n);
      const TSNode pattern = field(n, g_.f_pattern);
      const TSNode flags = field(n, g_.f_flags);
      if (!ts_node_is_null(pattern))
        node.text = std::string(src(pattern));
      if (!ts_node_is_null(flags))
        node.text2 = std::string(src(flags));
      return add(std::move(node));
    }
    case Ts::template_string:
      return template_literal(n, depth);
    case Ts::true_:
    case Ts::false_:
      node = base(JsKind::BooleanLiteral, n);
      node.text = k == Ts::true_ ? "true" : "false";
      return add(std::move(node));
    case Ts::null_:
      return add(base(JsKind::NullLiteral, n));
    case Ts::this_:
      return add(base(JsKind::ThisExpression, n));
    case Ts::super_:
      return add(base(JsKind::Super, n));
    case Ts::array:
      return elements(JsKind::ArrayExpression, n, depth);
    case Ts::array_pattern:
      return elements(JsKind::ArrayPattern, n, depth);
    case Ts::object:
    case Ts::object_pattern: {
      node = base(k == Ts::object ? JsKind::ObjectExpression : JsKind::ObjectPattern, n);
      std::vector<std::uint32_t> ids;
      for (TSNode c : named_children(n)) {
        if (kind_of(c) == Ts::error)
          continue;
        ids.push_back(property(c, depth));
      }
      set_list(node, ids);
      return add(std::move(node));
    }
    // Normally read by property() on behalf of their object; sent there as well if they are met
    // anywhere else.
    case Ts::pair:
    case Ts::pair_pattern:
    case Ts::object_assignment_pattern:
    case Ts::method_definition:
      return property(n, depth);
    case Ts::spread_element:
    case Ts::rest_pattern:
      node = base(k == Ts::spread_element ? JsKind::SpreadElement : JsKind::RestElement, n);
      node.a = opt(first_named(n), depth);
      return add(std::move(node));
    case Ts::assignment_expression:
    case Ts::augmented_assignment_expression: {
      node = base(JsKind::AssignmentExpression, n);
      if (k == Ts::assignment_expression) {
        node.text = "=";
      } else {
        const TSNode op = field(n, g_.f_operator);
        node.text = ts_node_is_null(op) ? "=" : std::string(src(op));
      }
      node.a = opt(field(n, g_.f_left), depth);
      node.b = opt(field(n, g_.f_right), depth);
      return add(std::move(node));
    }
    case Ts::assignment_pattern:
      node = base(JsKind::AssignmentPattern, n);
      node.a = opt(field(n, g_.f_left), depth);
      node.b = opt(field(n, g_.f_right), depth);
      return add(std::move(node));
    case Ts::await_expression:
      node = base(JsKind::AwaitExpression, n);
      node.a = opt(first_named(n), depth);
      return add(std::move(node));
    case Ts::yield_expression:
      node = base(JsKind::YieldExpression, n);
      if (has_token(n, "*"))
        node.flags |= flag::delegate;
      node.a = opt(first_named(n), depth);
      return add(std::move(node));
    case Ts::binary_expression: {
      const TSNode op = field(n, g_.f_operator);
      const std::string_view o = ts_node_is_null(op) ? std::string_view{} : src(op);
      // These three evaluate their right side only when needed, so they get a kind apart from the
      // other binary operators.
      node = base(o == "&&" || o == "||" || o == "??" ? JsKind::LogicalExpression
                                                      : JsKind::BinaryExpression,
                  n);
      node.text = std::string(o);
      node.a = opt(field(n, g_.f_left), depth);
      node.b = opt(field(n, g_.f_right), depth);
      return add(std::move(node));
    }
    case Ts::ternary_expression:
      node = base(JsKind::ConditionalExpression, n);
      node.a = opt(field(n, g_.f_condition), depth);
      node.b = opt(field(n, g_.f_consequence), depth);
      node.c = opt(field(n, g_.f_alternative), depth);
      return add(std::move(node));
    case Ts::call_expression:
    case Ts::member_expression:
    case Ts::subscript_expression:
      return chain_link(n, depth, false);
    case Ts::new_expression: {
      node = base(JsKind::NewExpression, n);
      node.a = opt(field(n, g_.f_constructor), depth);
      std::vector<std::uint32_t> ids;
      const TSNode args = field(n, g_.f_arguments);
      if (!ts_node_is_null(args))
        for (TSNode a : named_children(args))
          ids.push_back(convert(a, depth));
      set_list(node, ids);
      return add(std::move(node));
    }
    case Ts::parenthesized_expression:
      node = base(JsKind::ParenthesizedExpression, n);
      node.a = opt(first_named(n), depth);
      if (node.a == kNoNode)
        node.kind = JsKind::Unsupported;
      return add(std::move(node));
    case Ts::sequence_expression: {
      node = base(JsKind::SequenceExpression, n);
      std::vector<std::uint32_t> ids;
      for (TSNode c : named_children(n))
        ids.push_back(convert(c, depth));
      set_list(node, ids);
      return add(std::move(node));
    }
    case Ts::unary_expression:
    case Ts::update_expression: {
      node =
          base(k == Ts::unary_expression ? JsKind::UnaryExpression : JsKind::UpdateExpression, n);
      const TSNode op = field(n, g_.f_operator);
      node.text = ts_node_is_null(op) ? std::string{} : std::string(src(op));
      const TSNode arg = field(n, g_.f_argument);
      node.a = opt(arg, depth);
      // Order in the source decides: in `++i` the operator starts before its operand, in `i++`
      // after it.
      if (!ts_node_is_null(op) && !ts_node_is_null(arg) &&
          ts_node_start_byte(op) < ts_node_start_byte(arg))
        node.flags |= flag::prefix;
      return add(std::move(node));
    }
    case Ts::meta_property:
      return add(base(JsKind::MetaProperty, n));
    case Ts::jsx:
      if (!jsx_reported_) {
        jsx_reported_ = true;
        errors_.push_back(
            {"Syntax error at " + position(ts_node_start_byte(n)) + ": JSX is not supported",
             ts_node_start_byte(n)});
      }
      return unsupported(n);
    default:
      return unsupported(n);
    }
  }

  std::uint32_t for_statement(TSNode n, std::uint32_t depth) {
    JsNode node = base(JsKind::ForStatement, n);
    const std::uint32_t count = ts_node_child_count(n);
    // Goes over the children by index because each part of the header is recognised by its field
    // name. A part left out, as in `for (;;)`, leaves its slot unset.
    for (std::uint32_t i = 0; i < count; ++i) {
      const char *name = ts_node_field_name_for_child(n, i);
      if (name == nullptr)
        continue;
      const std::string_view f(name);
      TSNode c = ts_node_child(n, i);
      if (!ts_node_is_named(c))
        continue;
      const Ts ck = kind_of(c);
      if (ck == Ts::empty_statement || ck == Ts::comment)
        continue;
      // The header's parts come as expression statements; a body stays a statement, or a
      // body without braces would be read as a bare expression and dropped.
      if (ck == Ts::expression_statement && f != "body") {
        c = first_named(c);
        if (ts_node_is_null(c))
          continue;
      }
      if (f == "initializer")
        node.a = convert(c, depth);
      else if (f == "condition")
        node.b = convert(c, depth);
      else if (f == "increment")
        node.c = convert(c, depth);
      else if (f == "body")
        node.d = convert(c, depth);
    }
    return add(std::move(node));
  }

  // "LINE:COLUMN", both from 1, the column in characters; errors arrive in text order, so the
  // scan goes on from the last error (a long line is not counted again for each).
  std::string position(std::size_t offset) {
    // An earlier offset than the last one starts the scan again from the top. That happens when
    // errors from the final walk follow ones found during conversion.
    if (offset < scan_offset_) {
      scan_offset_ = 0;
      scan_line_ = 1;
      scan_column_ = 1;
    }
    offset = std::min(offset, text_.size());
    for (; scan_offset_ < offset; ++scan_offset_) {
      const auto ch = static_cast<unsigned char>(text_[scan_offset_]);
      if (ch == '\n') {
        ++scan_line_;
        scan_column_ = 1;
      } else if ((ch & 0xC0) != 0x80) {
        ++scan_column_;
      }
    }
    return std::to_string(scan_line_) + ":" + std::to_string(scan_column_);
  }

  // The first 40 bytes of a snippet's first line, whole characters only; bytes that are not
  // UTF-8 become U+FFFD, so that a message stays valid text wherever it is written.
  static std::string brief(std::string_view s) {
    const std::size_t cut = s.find_first_of("\r\n");
    if (cut != std::string_view::npos)
      s = s.substr(0, cut);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
      s.remove_suffix(1);
    constexpr std::size_t limit = 40;
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
      const auto c = static_cast<unsigned char>(s[i]);
      const std::size_t length = c < 0x80 ? 1 : utf8_sequence_length(s.substr(i));
      // The limit is tested before a character is taken, so none is cut in half: after 39 single
      // bytes, a three-byte character would reach 42 and is left out.
      if (i + std::max<std::size_t>(length, 1) > limit)
        break;
      if (length == 0) {
        out += "\xEF\xBF\xBD";
        ++i;
      } else {
        out.append(s.substr(i, length));
        i += length;
      }
    }
    // The ellipsis shows that the line was longer than the limit; text dropped after the first
    // line is not marked.
    return s.size() > limit ? out + "…" : out;
  }

  // Walks the tree without recursion: an ERROR node is reported once, a missing token by name.
  void report_errors(TSNode root) {
    // Most trees end here: the parser keeps this flag for whole subtrees, so a script without
    // errors costs no walk.
    if (!ts_node_has_error(root))
      return;
    TSTreeCursor cursor = ts_tree_cursor_new(root);
    for (;;) {
      // A script broken everywhere is told by its first errors, not by thousands of them.
      if (errors_.size() >= kMaxReportedErrors) {
        errors_.push_back({"Syntax error: more errors follow; the first " +
                               std::to_string(kMaxReportedErrors) + " are shown",
                           errors_.back().offset});
        ts_tree_cursor_delete(&cursor);
        return;
      }
      const TSNode n = ts_tree_cursor_current_node(&cursor);
      // Only subtrees that contain an error are entered. Below a missing token or an ERROR node
      // the walk stops, so the fragments inside one do not add messages of their own.
      bool descend = ts_node_has_error(n);
      if (ts_node_is_missing(n)) {
        const std::uint32_t at = ts_node_start_byte(n);
        errors_.push_back(
            {"Syntax error at " + position(at) + ": missing '" + std::string(ts_node_type(n)) + "'",
             at});
        descend = false;
      } else if (kind_of(n) == Ts::error) {
        const std::uint32_t at = ts_node_start_byte(n);
        const std::string what = brief(src(n));
        errors_.push_back({"Syntax error at " + position(at) +
                               (what.empty() ? std::string(": unexpected end of script")
                                             : ": unexpected '" + what + "'"),
                           at});
        descend = false;
      }
      if (descend && ts_tree_cursor_goto_first_child(&cursor))
        continue;
      // Climbs until some ancestor has a next sibling. Failing to reach a parent means the walk is
      // back at its root, and the cursor is freed on this way out as on the one above.
      while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
        if (!ts_tree_cursor_goto_parent(&cursor)) {
          ts_tree_cursor_delete(&cursor);
          return;
        }
      }
    }
  }
};

} // namespace

namespace {

bool word_start(unsigned char c) {
  // A backslash may open a Unicode escape in a name, and bytes from 0x80 up belong to UTF-8
  // characters, so such names stay one word.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c == '\\' ||
         c >= 0x80;
}
bool word_char(unsigned char c) { return word_start(c) || (c >= '0' && c <= '9'); }

bool one_of(std::string_view w, std::initializer_list<std::string_view> words) {
  for (std::string_view x : words)
    if (w == x)
      return true;
  return false;
}

// Words that are not names: after one, a line break does not end the statement unless it
// is one of the values below.
bool reserved_word(std::string_view w) {
  return one_of(w, {"await",    "break",   "case",     "catch",  "class",  "const",  "continue",
                    "debugger", "default", "delete",   "do",     "else",   "export", "extends",
                    "finally",  "for",     "function", "if",     "import", "in",     "instanceof",
                    "let",      "new",     "return",   "switch", "throw",  "try",    "typeof",
                    "var",      "void",    "while",    "with",   "yield",  "async",  "of",
                    "static",   "get",     "set",      "this",   "super",  "true",   "false",
                    "null"});
}
// "LINE:COLUMN" of an offset, both from 1, the column in characters.
std::string line_column(std::string_view text, std::size_t offset) {
  // Counts from the start of the text on each call, which is enough for its use: it places the
  // single error with which parsing is refused.
  offset = std::min(offset, text.size());
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  std::size_t column = 1;
  for (std::size_t i = line_start; i < offset; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
      ++column;
  return std::to_string(line) + ":" + std::to_string(column);
}

bool value_word(std::string_view w) {
  // Keywords that are complete expressions, so a line break after them may end the statement.
  return one_of(w, {"this", "super", "true", "false", "null"});
}
// Words a new statement begins with. Not else, catch, finally or while: those carry on the
// statement before them.
bool statement_word(std::string_view w) {
  return one_of(w, {"var", "let", "const", "function", "class", "return", "throw", "try", "switch",
                    "break", "continue", "import", "export", "debugger", "if", "for", "this",
                    "async"});
}

} // namespace

namespace {

// The total number of tokens, and the offset of the first token at which the estimate of open
// entries went over the limit, if it did.
struct NestingCount {
  std::uint32_t tokens = 0;
  std::optional<std::uint32_t> first_over;
};

// Read with the text's strings, templates, comments and regular expressions (contextual), or
// with every character taken as code: where the two readings part (a slash read as a regular
// expression by one and as division by the other), the parser may follow either.
NestingCount count_open_tokens(std::string_view t, bool contextual) {
  struct Level {
    // Tokens at this level that nothing has let the parser reduce yet.
    std::uint32_t pending = 0;
    // Each ? waits for its : whatever separators come between.
    std::uint32_t questions = 0;
    // The parentheses of if (...), while (...): closing them leaves the statement open.
    bool header = false;
    // ${ of a template: its } goes back to the template's text.
    bool in_template = false;
  };
  // The first level is the script itself and is never popped, so levels.back() is valid
  // throughout.
  std::vector<Level> levels(1);
  std::uint64_t open = 1;
  std::uint32_t tokens = 0;
  std::optional<std::uint32_t> first_over;
  bool prev_ends = false, newline = false;
  std::string_view prev_word;
  const std::size_t n = t.size();

  // One token at `at`: counted as open until a separator at its level, or a line break
  // between a finished expression and a statement's first word, lets the parser reduce it.
  auto token = [&](bool ends, bool starts_statement) {
    // All three are needed: `a` and `b` on two lines are two statements, but `a` followed by a
    // line with `+ b` goes on, because an operator starts no statement.
    if (newline && prev_ends && starts_statement) {
      open -= levels.back().pending;
      levels.back().pending = 0;
    }
    newline = false;
    ++levels.back().pending;
    ++open;
    ++tokens;
    prev_ends = ends;
  };
  auto push = [&](bool header, bool in_template) {
    levels.push_back({0, 0, header, in_template});
    ++open;
  };
  // Closes the innermost level. A group left unfinished inside stays open with its parent.
  auto pop = [&]() {
    const Level top = levels.back();
    levels.pop_back();
    open -= 1 + top.pending + top.questions;
    // `(a + )` ends without a finished expression, so its tokens are charged to the level outside
    // instead of being released.
    if (!prev_ends || top.questions > 0) {
      levels.back().pending += top.pending + top.questions;
      open += top.pending + top.questions;
    }
    return top;
  };
  // Template text from j: past the closing backtick (closed), or past "${".
  auto template_text = [&](std::size_t j, bool &closed) {
    while (j < n) {
      if (t[j] == '\\') {
        // May step past the end when the text ends in a backslash; the loop then stops and n is
        // returned, not j.
        j += 2;
        continue;
      }
      if (t[j] == '`') {
        closed = true;
        return j + 1;
      }
      if (t[j] == '$' && j + 1 < n && t[j + 1] == '{') {
        closed = false;
        return j + 2;
      }
      if (t[j] == '\n')
        newline = false;
      ++j;
    }
    closed = true;
    return n;
  };

  std::size_t i = 0;
  while (i < n) {
    const std::size_t at = i;
    const unsigned char c = static_cast<unsigned char>(t[i]);
    std::string_view word;
    if (c == '\n') {
      newline = true;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
      continue;
    }
    if (contextual && c == '/' && i + 1 < n && t[i + 1] == '/') {
      while (i < n && t[i] != '\n')
        ++i;
      continue;
    }
    if (contextual && c == '/' && i + 1 < n && t[i + 1] == '*') {
      const std::size_t end = t.find("*/", i + 2);
      const std::size_t stop = end == std::string_view::npos ? n : end + 2;
      // A block comment that spans lines counts as a line break, as the language has it for ending
      // statements.
      if (t.substr(i, stop - i).find('\n') != std::string_view::npos)
        newline = true;
      i = stop;
      continue;
    }
    // In the plain reading a quote is just one more token, and what follows it is counted as code.
    if (!contextual && (c == '"' || c == '\'' || c == '`')) {
      ++i;
      token(true, true);
    } else if (c == '"' || c == '\'') {
      ++i;
      const char quote = t[at];
      // Stops at the line's end as well, so one unclosed quote does not swallow the rest of the
      // script. An escaped character is skipped together with its backslash.
      while (i < n && t[i] != quote && t[i] != '\n')
        i += t[i] == '\\' ? 2 : 1;
      i = std::min(i + 1, n);
      token(true, true);
    } else if (c == '`') {
      bool closed = false;
      i = template_text(i + 1, closed);
      token(closed, true);
      if (!closed)
        push(false, true);
    } else if (contextual && c == '/' && !prev_ends) {
      // A regular expression literal.
      bool in_class = false;
      ++i;
      // Within a character class a slash is ordinary, so `/[/]/` ends at the third slash, not the
      // second.
      while (i < n && t[i] != '\n' && (in_class || t[i] != '/')) {
        if (t[i] == '\\')
          ++i;
        else if (t[i] == '[')
          in_class = true;
        else if (t[i] == ']')
          in_class = false;
        ++i;
      }
      while (i < n && word_char(static_cast<unsigned char>(t[i])))
        ++i;
      token(true, true);
    } else if ((c >= '0' && c <= '9') ||
               (c == '.' && i + 1 < n && t[i + 1] >= '0' && t[i + 1] <= '9')) {
      while (i < n && (word_char(static_cast<unsigned char>(t[i])) || t[i] == '.'))
        ++i;
      token(true, true);
    } else if (word_start(c)) {
      while (i < n && word_char(static_cast<unsigned char>(t[i])))
        i += t[i] == '\\' ? 2 : 1;
      i = std::min(i, n);
      word = t.substr(at, i - at);
      const bool reserved = reserved_word(word);
      // An ordinary name both ends an expression and may start a statement. Reserved words do
      // either only if they are on the matching list.
      token(!reserved || value_word(word), !reserved || statement_word(word));
    } else if (c == ';' || c == ',') {
      // A separator lets the parser reduce what stands before it at this level; outer levels stay
      // as they are.
      open -= levels.back().pending;
      levels.back().pending = 0;
      prev_ends = false;
      newline = false;
      ++i;
    } else if (c == '(' || c == '[' || c == '{') {
      const bool header =
          c == '(' && one_of(prev_word, {"if", "while", "for", "with", "switch", "catch"});
      // The bracket itself counts at the outer level, before its own level is pushed on top.
      token(false, c == '{');
      push(header, false);
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      ++i;
      // A closing bracket without an opening one is passed over, which keeps the base level in
      // place.
      if (levels.size() > 1) {
        // This brace ends a substitution, so what follows is template text again, up to the
        // closing backtick or the next `${`, which opens a new level.
        if (c == '}' && levels.back().in_template) {
          pop();
          bool closed = false;
          i = template_text(i, closed);
          prev_ends = closed;
          if (!closed)
            push(false, true);
        } else {
          // After a header the statement still lacks its body, so a line break there must not
          // release its tokens.
          prev_ends = !pop().header;
        }
      }
      newline = false;
    } else if ((c == '+' || c == '-') && i + 1 < n && t[i + 1] == static_cast<char>(c)) {
      // ++ and --: after a value they end it.
      i += 2;
      token(prev_ends, false);
    } else if (c == '?' && !(i + 1 < n && (t[i + 1] == '.' || t[i + 1] == '?'))) {
      ++i;
      ++levels.back().questions;
      ++open;
      ++tokens;
      prev_ends = false;
      newline = false;
    } else if (c == ':' && levels.back().questions > 0) {
      ++i;
      --levels.back().questions;
      token(false, false);
    } else {
      ++i;
      token(false, false);
    }
    // Blanks and comments jump back to the loop's start before this line, so `if` is still the
    // previous word when a comment stands between it and its parenthesis.
    prev_word = word;
    // Only the first crossing is kept, for the message. The scan goes on, since the caller also
    // needs the total.
    if (open > kMaxOpenTokens && !first_over)
      first_over = static_cast<std::uint32_t>(at);
  }
  return {tokens, first_over};
}

} // namespace

std::optional<std::uint32_t> deep_nesting_offset(std::string_view t) {
  // With fewer tokens than this in all, the parser's stack cannot reach the depth that breaks
  // it (each token gives at most two entries: itself and a missing one put before it). The
  // reading that takes every character as code counts at least as many tokens as there are.
  constexpr std::uint32_t always_safe = 30000;
  // The plain reading runs first because its total alone can settle the matter: 29,999 tokens at
  // two entries each make 59,998, fewer than the 65,536 at which the parser fails.
  const NestingCount plain = count_open_tokens(t, false);
  if (plain.tokens < always_safe)
    return std::nullopt;
  const NestingCount read = count_open_tokens(t, true);
  // One reading over the limit is enough to refuse the script; when both are, the earlier place is
  // reported.
  if (read.first_over && plain.first_over)
    return std::min(*read.first_over, *plain.first_over);
  return read.first_over ? read.first_over : plain.first_over;
}

// The checks run from cheap to costly: size, then nesting, then the parse itself. An early refusal
// sets gave_up and leaves a single error, whereas ordinary syntax errors leave gave_up alone and
// come with the tree that could be read.
JsParseResult parse_javascript(std::string_view text) {
  JsParseResult result;
  auto give_up = [&](std::string message, std::uint32_t offset) {
    result.errors.push_back({std::move(message), offset});
    result.gave_up = true;
    // The result is moved out, so a call to this helper has to be returned at once and nothing may
    // touch the result afterwards.
    return std::move(result);
  };
  if (text.size() > kMaxScriptBytes)
    return give_up("The script is too large to read: " + std::to_string(text.size() / 1024) +
                       " KB, at most " + std::to_string(kMaxScriptBytes / 1024) + " KB",
                   0);
  // The parser's error recovery breaks its own memory once its stack holds 65,536 entries, so
  // a script that could take it there is refused before it is parsed.
  if (const auto deep = deep_nesting_offset(text))
    return give_up("Syntax error at " + line_column(text, *deep) +
                       ": the script nests too deeply to read (more than " +
                       std::to_string(kMaxOpenTokens) + " open tokens)",
                   *deep);
  TSParser *parser = thread_parser();
  // The limit stays on the thread's parser, so it also applies, for each parse anew, to the blocks
  // that the reader parses again.
  ts_parser_set_timeout_micros(parser, kParseTimeoutMicros);
  std::unique_ptr<TSTree, TreeDeleter> tree(ts_parser_parse_string(
      parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size())));
  if (!tree) {
    // Drops the halted parse. Otherwise the next script on this thread would continue from this
    // one's state.
    ts_parser_reset(parser);
    return give_up("The script took too long to read (over " +
                       std::to_string(kParseTimeoutMicros / 1'000'000) +
                       " s); it is broken in too many places",
                   0);
  }
  // The parser's nodes point into `tree`, which therefore has to live until read() returns. The
  // result keeps offsets and strings of its own and does not need it afterwards.
  Reader reader(text, result);
  reader.read(ts_tree_root_node(tree.get()));
  return result;
}

} // namespace selvor::js
