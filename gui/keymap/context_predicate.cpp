/*
 * Parses a textual condition over a path of key contexts into a constant tree, then evaluates,
 * prints and compares that tree. The parser splits the text into tokens and descends from `>`, the
 * loosest operator, through `||` and `&&` to `!`, parentheses and comparisons. Evaluation tests
 * names and values against the last context of the path it is given, and only `>` looks at shorter
 * paths. Printing relies on binding_power() ranking operators as the parser does, so the two must
 * change together.
 */
#include "gui/keymap/context_predicate.h"

#include "base/try.h"

#include <fmt/format.h>

namespace gui {

// eval_node() and print() follow children without a null check, so a node must have those its kind
// uses: `left` for `negate`, two for `both`, `either` and `descendant`, none for the rest.
struct ContextPredicate::Node {
  enum class Kind { identifier, equal, not_equal, negate, both, either, descendant };
  Kind kind;
  std::string name;  // identifier, or the entry key
  std::string value; // entry value
  std::shared_ptr<const Node> left;
  std::shared_ptr<const Node> right;
};

namespace {

using Node = ContextPredicate::Node;
using NodePtr = std::shared_ptr<const Node>;

struct Token {
  enum class Kind {
    identifier,
    equal,
    not_equal,
    bang,
    both,
    either,
    descendant,
    open,
    close,
    end
  };
  Kind kind;
  std::string_view text;
  size_t offset;
};

bool identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

class Parser {
public:
  // The text is not copied and the tokens are views into it, so it must outlive the parser. Nodes
  // copy their names and values, so the tree does not depend on it.
  explicit Parser(std::string_view text) : text_(text) {}

  std::expected<NodePtr, Error> parse() {
    SELVOR_TRY(lex());
    auto node = descendant();
    if (!node)
      return node;
    // Tokens left after a whole expression are an error: `a b` gives "unexpected 'b' at offset 2".
    if (peek().kind != Token::Kind::end)
      return fail("unexpected '" + std::string(peek().text) + "'");
    return node;
  }

private:
  std::expected<void, Error> lex() {
    size_t i = 0;
    while (i < text_.size()) {
      const char c = text_[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        ++i;
        continue;
      }
      auto two = text_.substr(i, 2);
      auto push = [&](Token::Kind kind, size_t len) {
        tokens_.push_back({kind, text_.substr(i, len), i});
        i += len;
      };
      // Two-character operators come first, or `!=` would split into `!` and a lone `=`, which no
      // branch accepts.
      if (two == "==")
        push(Token::Kind::equal, 2);
      else if (two == "!=")
        push(Token::Kind::not_equal, 2);
      else if (two == "&&")
        push(Token::Kind::both, 2);
      else if (two == "||")
        push(Token::Kind::either, 2);
      else if (c == '!')
        push(Token::Kind::bang, 1);
      else if (c == '>')
        push(Token::Kind::descendant, 1);
      else if (c == '(')
        push(Token::Kind::open, 1);
      else if (c == ')')
        push(Token::Kind::close, 1);
      else if (identifier_char(c)) {
        size_t len = 1;
        while (i + len < text_.size() && identifier_char(text_[i + len]))
          ++len;
        push(Token::Kind::identifier, len);
      } else {
        return std::unexpected(fmt::format("unexpected character '{}' at offset {}", c, i));
      }
    }
    // This last token lets peek() index without a bounds check, as next() stays on it instead of
    // moving past.
    tokens_.push_back({Token::Kind::end, {}, text_.size()});
    return {};
  }

  const Token &peek() const { return tokens_[at_]; }
  const Token &next() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }

  std::unexpected<Error> fail(std::string what) const {
    // Here `what` is dropped: `a ==` reports the end of text after offset 4, not the value it
    // lacks.
    if (peek().kind == Token::Kind::end)
      return std::unexpected(
          Error("unexpected end of text after offset " + std::to_string(text_.size())));
    return std::unexpected(Error(fmt::format("{} at offset {}", what, peek().offset)));
  }

  static NodePtr make(Node::Kind kind, NodePtr left, NodePtr right) {
    return std::make_shared<const Node>(Node{kind, {}, {}, std::move(left), std::move(right)});
  }

  using Level = std::expected<NodePtr, Error> (Parser::*)();

  // Parses one precedence level. `operand` is the next tighter level, so tighter operators are
  // already grouped when `op` is met. The loop nests to the left: `a && b && c` becomes `(a && b)
  // && c`.
  std::expected<NodePtr, Error> binary(Level operand, Token::Kind op, Node::Kind kind) {
    auto left = (this->*operand)();
    if (!left)
      return left;
    while (peek().kind == op) {
      next();
      auto right = (this->*operand)();
      if (!right)
        return right;
      left = make(kind, std::move(*left), std::move(*right));
    }
    return left;
  }

  std::expected<NodePtr, Error> descendant() {
    return binary(&Parser::either, Token::Kind::descendant, Node::Kind::descendant);
  }
  std::expected<NodePtr, Error> either() {
    return binary(&Parser::both, Token::Kind::either, Node::Kind::either);
  }
  std::expected<NodePtr, Error> both() {
    return binary(&Parser::unary, Token::Kind::both, Node::Kind::both);
  }

  std::expected<NodePtr, Error> unary() {
    if (peek().kind == Token::Kind::bang) {
      next();
      // Recursing here rather than into a looser level makes `!a && b` negate only `a`. A
      // comparison is read as one operand, so `!a == b` negates all of `a == b`.
      auto operand = unary();
      if (!operand)
        return operand;
      return make(Node::Kind::negate, std::move(*operand), nullptr);
    }
    if (peek().kind == Token::Kind::open) {
      next();
      // Parentheses start again at the loosest level, so they can hold `>` as well.
      auto inner = descendant();
      if (!inner)
        return inner;
      if (peek().kind != Token::Kind::close)
        return fail("expected ')'");
      next();
      return inner;
    }
    if (peek().kind != Token::Kind::identifier)
      return fail("expected an identifier, found '" + std::string(peek().text) + "'");
    const std::string name(next().text);
    if (peek().kind == Token::Kind::equal || peek().kind == Token::Kind::not_equal) {
      const auto kind =
          next().kind == Token::Kind::equal ? Node::Kind::equal : Node::Kind::not_equal;
      // The value is a single identifier token, so `mode == 1.5` parses, while a quoted value
      // already fails in lex().
      if (peek().kind != Token::Kind::identifier)
        return fail("expected a value, found '" + std::string(peek().text) + "'");
      const std::string value(next().text);
      return std::make_shared<const Node>(Node{kind, name, value, nullptr, nullptr});
    }
    return std::make_shared<const Node>(Node{Node::Kind::identifier, name, {}, nullptr, nullptr});
  }

  std::string_view text_;
  std::vector<Token> tokens_;
  size_t at_ = 0;
};

bool eval_node(const Node &n, std::span<const KeyContext> path) {
  // Tested before the kind, so an empty path fails even a negated predicate.
  if (path.empty())
    return false;
  const KeyContext &inner = path.back();
  switch (n.kind) {
  case Node::Kind::identifier:
    return inner.contains(n.name);
  case Node::Kind::equal: {
    const std::string *v = inner.get(n.name);
    return v && *v == n.value;
  }
  // An absent entry counts as different: `mode != insert` holds in a context without `mode`.
  case Node::Kind::not_equal: {
    const std::string *v = inner.get(n.name);
    return !v || *v != n.value;
  }
  case Node::Kind::negate:
    return !eval_node(*n.left, path);
  case Node::Kind::both:
    return eval_node(*n.left, path) && eval_node(*n.right, path);
  case Node::Kind::either:
    return eval_node(*n.left, path) || eval_node(*n.right, path);
  case Node::Kind::descendant:
    if (!eval_node(*n.right, path))
      return false;
    // The right side has matched the last context; the left side must match a path ending at some
    // context outside it, nearest first. A path of 3 tries lengths 2 and 1, and a path of 1 has
    // nothing outside and fails.
    for (size_t outer = path.size() - 1; outer > 0; --outer)
      if (eval_node(*n.left, path.first(outer)))
        return true;
    return false;
  }
  return false;
}

// Compares structure, not meaning: `a && b` differs from `b && a`, but extra parentheses leave no
// node and so do not matter. Two null children are equal by the first test, which ends the
// recursion at the leaves.
bool same(const NodePtr &a, const NodePtr &b) {
  if (a == b)
    return true;
  if (!a || !b)
    return false;
  return a->kind == b->kind && a->name == b->name && a->value == b->value &&
         same(a->left, b->left) && same(a->right, b->right);
}

int binding_power(Node::Kind kind) {
  switch (kind) {
  case Node::Kind::descendant:
    return 1;
  case Node::Kind::either:
    return 2;
  case Node::Kind::both:
    return 3;
  case Node::Kind::negate:
    return 4;
  default:
    return 5;
  }
}

std::string print(const Node &n, int outer_power) {
  std::string out;
  switch (n.kind) {
  case Node::Kind::identifier:
    out = n.name;
    break;
  case Node::Kind::equal:
    out = n.name + " == " + n.value;
    break;
  case Node::Kind::not_equal:
    out = n.name + " != " + n.value;
    break;
  case Node::Kind::negate:
    out = "!" + print(*n.left, binding_power(n.kind));
    break;
  case Node::Kind::both:
  case Node::Kind::either:
  case Node::Kind::descendant: {
    const int power = binding_power(n.kind);
    const char *op = n.kind == Node::Kind::both     ? " && "
                     : n.kind == Node::Kind::either ? " || "
                                                    : " > ";
    // The right side asks for one power more because the parser nests to the left. `a && (b && c)`
    // keeps its parentheses, as 3 is below 4, while `(a && b) && c` loses them, and both parse
    // back to the same tree.
    out = print(*n.left, power) + op + print(*n.right, power + 1);
    break;
  }
  }
  if (binding_power(n.kind) < outer_power)
    return "(" + out + ")";
  return out;
}

} // namespace

std::expected<ContextPredicate, Error> ContextPredicate::parse(std::string_view text) {
  Parser parser(text);
  auto root = SELVOR_TRY(parser.parse());
  return ContextPredicate(std::move(root));
}

bool ContextPredicate::eval(std::span<const KeyContext> path) const {
  return eval_node(*root_, path);
}

std::optional<size_t> ContextPredicate::match_depth(std::span<const KeyContext> path) const {
  // Tries the whole path, then drops the innermost context each time, so the longest matching
  // prefix wins. If only the outer of two contexts contains `a`, the predicate `a` gives 1.
  for (size_t depth = path.size(); depth > 0; --depth)
    if (eval_node(*root_, path.first(depth)))
      return depth;
  return std::nullopt;
}

std::string ContextPredicate::to_string() const { return print(*root_, 0); }

bool operator==(const ContextPredicate &a, const ContextPredicate &b) {
  return same(a.root_, b.root_);
}

} // namespace gui
