#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace selvor::js {

// Node kinds after ESTree; literals are split by type so that callers switch on one value.
enum class JsKind : std::uint8_t {
  Program,
  ExpressionStatement,
  BlockStatement,
  EmptyStatement,
  VariableDeclaration,
  VariableDeclarator,
  FunctionDeclaration,
  ClassDeclaration,
  IfStatement,
  ReturnStatement,
  ThrowStatement,
  TryStatement,
  CatchClause,
  SwitchStatement,
  SwitchCase,
  BreakStatement,
  ContinueStatement,
  LabeledStatement,
  WhileStatement,
  DoWhileStatement,
  ForStatement,
  ForInStatement,
  ForOfStatement,
  DebuggerStatement,
  WithStatement,
  ImportDeclaration,
  ExportDeclaration,
  Identifier,
  PrivateIdentifier,
  StringLiteral,
  NumberLiteral,
  BigIntLiteral,
  BooleanLiteral,
  NullLiteral,
  RegExpLiteral,
  TemplateLiteral,
  TemplateElement,
  TaggedTemplateExpression,
  ArrayExpression,
  ObjectExpression,
  Property,
  SpreadElement,
  Elision,
  FunctionExpression,
  ArrowFunctionExpression,
  ClassExpression,
  ClassBody,
  MethodDefinition,
  PropertyDefinition,
  StaticBlock,
  AssignmentExpression,
  AwaitExpression,
  BinaryExpression,
  LogicalExpression,
  ConditionalExpression,
  CallExpression,
  NewExpression,
  MemberExpression,
  ChainExpression,
  ParenthesizedExpression,
  SequenceExpression,
  ThisExpression,
  Super,
  UnaryExpression,
  UpdateExpression,
  YieldExpression,
  ImportExpression,
  MetaProperty,
  ObjectPattern,
  ArrayPattern,
  AssignmentPattern,
  RestElement,
  // A part the parser could not read, or nested deeper than the reader follows.
  Unsupported,
};

inline constexpr std::uint32_t kNoNode = 0xFFFFFFFF;

namespace flag {
inline constexpr std::uint16_t computed = 1 << 0;
inline constexpr std::uint16_t optional = 1 << 1;
inline constexpr std::uint16_t async = 1 << 2;
inline constexpr std::uint16_t generator = 1 << 3;
inline constexpr std::uint16_t prefix = 1 << 4;
inline constexpr std::uint16_t shorthand = 1 << 5;
inline constexpr std::uint16_t is_static = 1 << 6;
inline constexpr std::uint16_t delegate = 1 << 7;
inline constexpr std::uint16_t await = 1 << 8;
inline constexpr std::uint16_t method = 1 << 9;
inline constexpr std::uint16_t expression_body = 1 << 10;
} // namespace flag

// One node. The slots a to d and the list hold child node ids; which child sits where:
//   Program, BlockStatement, StaticBlock, ClassBody: list = body
//   ExpressionStatement, Return/Throw, Await, Yield, Spread, Rest, Chain, Parenthesized,
//     Unary, Update: a = the operand (text = operator for Unary and Update)
//   VariableDeclaration: text = var | let | const, list = declarators; VariableDeclarator: a = id,
//     b = init
//   Function*/Arrow: a = id, list = params, b = body (an expression when expression_body)
//   Class*: a = id, b = superclass, c = ClassBody; MethodDefinition: a = key, b = value,
//     text2 = constructor | method | get | set; PropertyDefinition: a = key, b = value
//   If: a = test, b = consequent, c = alternate; Conditional likewise
//   Try: a = block, b = CatchClause, c = finalizer; CatchClause: a = param, b = body
//   Switch: a = discriminant, list = cases; SwitchCase: a = test (none for default), list = body
//   Break/Continue: a = label; Labeled: a = label, b = body
//   While/DoWhile: a = test, b = body; For: a = init, b = test, c = update, d = body;
//     ForIn/ForOf: a = left, b = right, d = body
//   Identifier, PrivateIdentifier: text = name; StringLiteral, TemplateElement: text = cooked
//     value; NumberLiteral, BigIntLiteral: text = source; BooleanLiteral: text = true | false;
//     RegExpLiteral: text = pattern, text2 = flags
//   TemplateLiteral: list = TemplateElement and expression nodes in source order
//   TaggedTemplate: a = tag, b = quasi; Array*: list = elements (Elision for a hole)
//   Object*: list = Property, SpreadElement or RestElement; Property: a = key, b = value,
//     text2 = init | get | set
//   Assignment, Binary, Logical: text = operator, a = left, b = right; AssignmentPattern: a, b
//   Call, New: a = callee, list = arguments; Member: a = object, b = property
//   ImportExpression: list = arguments
struct JsNode {
  JsKind kind = JsKind::Unsupported;
  std::uint16_t flags = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t a = kNoNode;
  std::uint32_t b = kNoNode;
  std::uint32_t c = kNoNode;
  std::uint32_t d = kNoNode;
  std::uint32_t list_begin = 0;
  std::uint32_t list_size = 0;
  std::string text;
  std::string text2;

  bool has(std::uint16_t f) const { return (flags & f) != 0; }
};

// A whole parsed script: nodes live in one array and refer to each other by index, so that a
// deep tree is freed without recursion.
class JsTree {
public:
  const JsNode &node(std::uint32_t id) const { return nodes_[id]; }
  std::span<const std::uint32_t> list(const JsNode &n) const {
    return {lists_.data() + n.list_begin, n.list_size};
  }
  std::uint32_t root() const { return root_; }
  bool empty() const { return nodes_.empty(); }

  std::vector<JsNode> nodes_;
  std::vector<std::uint32_t> lists_;
  std::uint32_t root_ = kNoNode;
};

} // namespace selvor::js
