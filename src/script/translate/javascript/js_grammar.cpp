/*
 * Connects the JavaScript grammar of tree-sitter with the reader's own enum and field ids. The
 * constructor walks the grammar's symbols and stores one enum value for each symbol id, then
 * resolves the field names to ids. After that, classifying a node is an array lookup instead of a
 * string comparison. grammar() hands out a single constant instance, so the name lookups run once
 * per process.
 */
#include "script/translate/javascript/js_grammar.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace selvor::js {

// The language pointer has its value before this body runs, since default member initializers come
// first, and both the symbol loop and the field lookups depend on it.
Grammar::Grammar() {
  // Several names may share one value, as the JSX nodes and the two comment forms do. The keys are
  // views of string literals, so they stay valid for as long as the static table lives.
  static const std::unordered_map<std::string_view, Ts> names = {
      {"comment", Ts::comment},
      {"html_comment", Ts::comment},
      {"ERROR", Ts::error},
      {"program", Ts::program},
      {"expression_statement", Ts::expression_statement},
      {"statement_block", Ts::statement_block},
      {"empty_statement", Ts::empty_statement},
      {"variable_declaration", Ts::variable_declaration},
      {"lexical_declaration", Ts::lexical_declaration},
      {"variable_declarator", Ts::variable_declarator},
      {"function_declaration", Ts::function_declaration},
      {"generator_function_declaration", Ts::generator_function_declaration},
      {"class_declaration", Ts::class_declaration},
      {"if_statement", Ts::if_statement},
      {"else_clause", Ts::else_clause},
      {"return_statement", Ts::return_statement},
      {"throw_statement", Ts::throw_statement},
      {"try_statement", Ts::try_statement},
      {"catch_clause", Ts::catch_clause},
      {"finally_clause", Ts::finally_clause},
      {"switch_statement", Ts::switch_statement},
      {"switch_body", Ts::switch_body},
      {"switch_case", Ts::switch_case},
      {"switch_default", Ts::switch_default},
      {"break_statement", Ts::break_statement},
      {"continue_statement", Ts::continue_statement},
      {"labeled_statement", Ts::labeled_statement},
      {"while_statement", Ts::while_statement},
      {"do_statement", Ts::do_statement},
      {"for_statement", Ts::for_statement},
      {"for_in_statement", Ts::for_in_statement},
      {"debugger_statement", Ts::debugger_statement},
      {"with_statement", Ts::with_statement},
      {"import_statement", Ts::import_statement},
      {"export_statement", Ts::export_statement},
      {"identifier", Ts::identifier},
      {"property_identifier", Ts::property_identifier},
      {"shorthand_property_identifier", Ts::shorthand_property_identifier},
      {"shorthand_property_identifier_pattern", Ts::shorthand_property_identifier_pattern},
      {"statement_identifier", Ts::statement_identifier},
      {"private_property_identifier", Ts::private_property_identifier},
      {"undefined", Ts::undefined},
      {"string", Ts::string},
      {"number", Ts::number},
      {"regex", Ts::regex},
      {"template_string", Ts::template_string},
      {"template_substitution", Ts::template_substitution},
      {"true", Ts::true_},
      {"false", Ts::false_},
      {"null", Ts::null_},
      {"this", Ts::this_},
      {"super", Ts::super_},
      {"array", Ts::array},
      {"object", Ts::object},
      {"pair", Ts::pair},
      {"spread_element", Ts::spread_element},
      {"method_definition", Ts::method_definition},
      {"function_expression", Ts::function_expression},
      {"generator_function", Ts::generator_function},
      {"arrow_function", Ts::arrow_function},
      {"class", Ts::class_},
      {"class_heritage", Ts::class_heritage},
      {"class_body", Ts::class_body},
      {"field_definition", Ts::field_definition},
      {"class_static_block", Ts::class_static_block},
      {"computed_property_name", Ts::computed_property_name},
      {"formal_parameters", Ts::formal_parameters},
      {"assignment_expression", Ts::assignment_expression},
      {"augmented_assignment_expression", Ts::augmented_assignment_expression},
      {"await_expression", Ts::await_expression},
      {"binary_expression", Ts::binary_expression},
      {"ternary_expression", Ts::ternary_expression},
      {"call_expression", Ts::call_expression},
      {"new_expression", Ts::new_expression},
      {"member_expression", Ts::member_expression},
      {"subscript_expression", Ts::subscript_expression},
      {"parenthesized_expression", Ts::parenthesized_expression},
      {"sequence_expression", Ts::sequence_expression},
      {"unary_expression", Ts::unary_expression},
      {"update_expression", Ts::update_expression},
      {"yield_expression", Ts::yield_expression},
      {"import", Ts::import_},
      {"meta_property", Ts::meta_property},
      {"object_pattern", Ts::object_pattern},
      {"array_pattern", Ts::array_pattern},
      {"assignment_pattern", Ts::assignment_pattern},
      {"object_assignment_pattern", Ts::object_assignment_pattern},
      {"pair_pattern", Ts::pair_pattern},
      {"rest_pattern", Ts::rest_pattern},
      {"hash_bang_line", Ts::hash_bang_line},
      {"jsx_element", Ts::jsx},
      {"jsx_self_closing_element", Ts::jsx},
      {"jsx_opening_element", Ts::jsx},
      {"jsx_closing_element", Ts::jsx},
      {"jsx_expression", Ts::jsx},
      {"jsx_text", Ts::jsx},
  };
  const std::uint32_t count = ts_language_symbol_count(language);
  // Sized to the grammar's symbol count, so a symbol id is itself the index. Symbols without a row
  // in the table stay `other`, which the reader turns into an unsupported node.
  kinds.assign(count, Ts::other);
  // Going through the symbols, rather than asking for one id per name, also catches a name that
  // the grammar gives to more than one symbol: each of them gets the same value.
  for (std::uint32_t s = 0; s < count; ++s) {
    const auto sym = static_cast<TSSymbol>(s);
    // Only named nodes are classified. The keyword token `class` and the class expression node
    // bear the same name, and without this test the bare token would be taken for the expression.
    if (ts_language_symbol_type(language, sym) != TSSymbolTypeRegular)
      continue;
    const auto it = names.find(ts_language_symbol_name(language, sym));
    if (it != names.end())
      kinds[s] = it->second;
  }
  // The library takes the length apart from the pointer. A name the grammar does not know gives 0,
  // which is no valid field id, so a misspelled name here raises no error: the reader just finds
  // no such child.
  auto field = [this](const char *name) {
    return ts_language_field_id_for_name(language, name,
                                         static_cast<std::uint32_t>(std::strlen(name)));
  };
  // These names have to be spelled as the grammar spells its fields; each id is then used to fetch
  // a child by its role instead of by its position.
  f_left = field("left");
  f_right = field("right");
  f_operator = field("operator");
  f_body = field("body");
  f_name = field("name");
  f_value = field("value");
  f_parameters = field("parameters");
  f_parameter = field("parameter");
  f_condition = field("condition");
  f_consequence = field("consequence");
  f_alternative = field("alternative");
  f_object = field("object");
  f_property = field("property");
  f_index = field("index");
  f_function = field("function");
  f_arguments = field("arguments");
  f_constructor = field("constructor");
  f_key = field("key");
  f_label = field("label");
  f_handler = field("handler");
  f_finalizer = field("finalizer");
  f_initializer = field("initializer");
  f_increment = field("increment");
  f_kind = field("kind");
  f_argument = field("argument");
  f_pattern = field("pattern");
  f_flags = field("flags");
  f_optional_chain = field("optional_chain");
}

const Grammar &grammar() {
  // A function-local static: it is built on the first call, and the language guarantees that
  // threads arriving together wait for that one construction. It is constant afterwards, so
  // parsers on different threads can read it together.
  static const Grammar g;
  return g;
}

} // namespace selvor::js
