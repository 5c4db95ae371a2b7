/*
 * Declares the vocabulary in which the reader speaks about tree-sitter nodes: an enum of node
 * types, and a table that maps the grammar's symbol and field ids to it. The reader indexes
 * `kinds` with a node's symbol and passes the `f_` ids to the library to fetch children by role.
 */
#pragma once

#include <tree_sitter/api.h>

#include <cstdint>
#include <vector>

// Defined by the generated grammar in C, hence the C linkage; a mangled name would not link.
extern "C" const TSLanguage *tree_sitter_javascript(void);

namespace selvor::js {

// The grammar's node types that the reader tells apart.
enum class Ts : std::uint8_t {
  // The value of each symbol that has no row in the name table.
  other,
  comment,
  // Also given to the parser's own error symbol, which has no place in `kinds`.
  error,
  program,
  expression_statement,
  statement_block,
  empty_statement,
  variable_declaration,
  lexical_declaration,
  variable_declarator,
  function_declaration,
  generator_function_declaration,
  class_declaration,
  if_statement,
  else_clause,
  return_statement,
  throw_statement,
  try_statement,
  catch_clause,
  finally_clause,
  switch_statement,
  switch_body,
  switch_case,
  switch_default,
  break_statement,
  continue_statement,
  labeled_statement,
  while_statement,
  do_statement,
  for_statement,
  for_in_statement,
  debugger_statement,
  with_statement,
  import_statement,
  export_statement,
  identifier,
  property_identifier,
  shorthand_property_identifier,
  shorthand_property_identifier_pattern,
  statement_identifier,
  private_property_identifier,
  undefined,
  string,
  number,
  regex,
  template_string,
  template_substitution,
  // The trailing underscore keeps these names apart from C++ keywords.
  true_,
  false_,
  null_,
  this_,
  super_,
  array,
  object,
  pair,
  spread_element,
  method_definition,
  function_expression,
  generator_function,
  arrow_function,
  class_,
  class_heritage,
  class_body,
  field_definition,
  class_static_block,
  computed_property_name,
  formal_parameters,
  assignment_expression,
  augmented_assignment_expression,
  await_expression,
  binary_expression,
  ternary_expression,
  call_expression,
  new_expression,
  member_expression,
  subscript_expression,
  parenthesized_expression,
  sequence_expression,
  unary_expression,
  update_expression,
  yield_expression,
  import_,
  meta_property,
  object_pattern,
  array_pattern,
  assignment_pattern,
  object_assignment_pattern,
  pair_pattern,
  rest_pattern,
  // Stands for the JSX node types together, since the reader refuses them alike.
  jsx,
  hash_bang_line,
};

// The grammar's symbols and fields, looked up once by name.
struct Grammar {
  const TSLanguage *language = tree_sitter_javascript();
  // Indexed by TSSymbol; an id from outside the grammar needs a bounds check first.
  std::vector<Ts> kinds;
  // 0 means that the grammar has no such field.
  TSFieldId f_left = 0, f_right = 0, f_operator = 0, f_body = 0, f_name = 0, f_value = 0,
            f_parameters = 0, f_parameter = 0, f_condition = 0, f_consequence = 0,
            f_alternative = 0, f_object = 0, f_property = 0, f_index = 0, f_function = 0,
            f_arguments = 0, f_constructor = 0, f_key = 0, f_label = 0, f_handler = 0,
            f_finalizer = 0, f_initializer = 0, f_increment = 0, f_kind = 0, f_argument = 0,
            f_pattern = 0, f_flags = 0, f_optional_chain = 0;

  Grammar();
};

// The one grammar of the process, made on first use.
const Grammar &grammar();

} // namespace selvor::js
