/*
 * Ties the script names of the string operations, with their argument types, to the bodies in
 * string_fns. The table is constant data; the one routine passes it to the module, and from then
 * on a call by name and argument types can lead to a body. One script name may have many rows: "+"
 * joins strings with characters, blobs, unit or values of another type, each through its own body.
 * The reverse occurs too, where one body serves several rows.
 */
#include "scrivel/module/script_module.h"
#include "scrivel/packages/package_support.h"
#include "scrivel/packages/standard.h"
#include "scrivel/packages/string_fns.h"

namespace scrivel {

// Inside string_fns: its bodies are found before another package's of the same name.
namespace string_fns {
namespace {

using namespace type_ids;
using pkg::chr;
using pkg::G;
using pkg::i64;
using pkg::ir;
using pkg::M;
using pkg::P;
using pkg::str;
using pkg::xr;

// Rows with P return a result, while rows with M alone change their first argument in place and
// mostly return unit; the two pop rows also hand back what they removed. Rows with str or chr as
// second type can share a body such as contains because it reads either through TextArg. The unit
// rows of "+" and "+=" do without the text conversion that the any rows make. The get$ rows offer
// len, is_empty and bytes again under G. The argument count must agree with the types listed.
constexpr NativeFnDesc string_more_natives[] = {
    {"+", add_any, M | P, 2, {str, any}, str},
    {"+=", append_any, M, 2, {str, any}, unit},
    {"append", append_any, M, 2, {str, any}, unit},
    {"+", any_add, M | P, 2, {any, str}, str},
    {"+", add_text, P, 2, {str, str}, str},
    {"+", add_char, P, 2, {str, chr}, str},
    {"+", char_add, P, 2, {chr, str}, str},
    {"+", first_itself, P, 2, {str, unit}, str},
    {"+", second_itself, P, 2, {unit, str}, str},
    {"+=", append_text, M, 2, {str, str}, unit},
    {"+=", append_char, M, 2, {str, chr}, unit},
    {"+=", no_change, M, 2, {str, unit}, unit},
    {"len", len, P, 1, {str}, i64},
    {"get$len", len, P | G, 1, {str}, i64},
    {"is_empty", is_empty, P, 1, {str}, boolean},
    {"get$is_empty", is_empty, P | G, 1, {str}, boolean},
    {"bytes", bytes, P, 1, {str}, i64},
    {"get$bytes", bytes, P | G, 1, {str}, i64},
    {"remove", remove_text, M, 2, {str, str}, unit},
    {"remove", remove_char, M, 2, {str, chr}, unit},
    {"clear", clear, M, 1, {str}, unit},
    {"truncate", truncate, M, 2, {str, i64}, unit},
    {"trim", trim, M, 1, {str}, unit},
    {"pop", pop_char, M, 1, {str}, any},
    {"pop", pop_chars, M, 2, {str, i64}, str},
    {"to_upper", to_upper, P, 1, {str}, str},
    {"make_upper", make_upper, M, 1, {str}, unit},
    {"to_lower", to_lower, P, 1, {str}, str},
    {"make_lower", make_lower, M, 1, {str}, unit},
    {"to_upper", char_to_upper_fn, P, 1, {chr}, chr},
    {"make_upper", char_make_upper, M, 1, {chr}, unit},
    {"to_lower", char_to_lower_fn, P, 1, {chr}, chr},
    {"make_lower", char_make_lower, M, 1, {chr}, unit},
    {"contains", contains, P, 2, {str, str}, boolean},
    {"contains", contains, P, 2, {str, chr}, boolean},
    {"starts_with", starts_with, P, 2, {str, str}, boolean},
    {"starts_with", starts_with, P, 2, {str, chr}, boolean},
    {"ends_with", ends_with, P, 2, {str, str}, boolean},
    {"ends_with", ends_with, P, 2, {str, chr}, boolean},
    {"index_of", index_of_from, P, 3, {str, chr, i64}, i64},
    {"index_of", index_of, P, 2, {str, chr}, i64},
    {"index_of", index_of_from, P, 3, {str, str, i64}, i64},
    {"index_of", index_of, P, 2, {str, str}, i64},
    {"get", get, P, 2, {str, i64}, any},
    {"set", set, M, 3, {str, i64, chr}, unit},
    {"sub_string", sub_string, P, 2, {str, xr}, str},
    {"sub_string", sub_string, P, 2, {str, ir}, str},
    {"sub_string", sub_string, P, 3, {str, i64, i64}, str},
    {"sub_string", sub_string, P, 2, {str, i64}, str},
    {"crop", crop, M, 2, {str, xr}, unit},
    {"crop", crop, M, 2, {str, ir}, unit},
    {"crop", crop, M, 3, {str, i64, i64}, unit},
    {"crop", crop, M, 2, {str, i64}, unit},
    {"replace", replace, M, 3, {str, str, str}, unit},
    {"replace", replace, M, 3, {str, str, chr}, unit},
    {"replace", replace, M, 3, {str, chr, str}, unit},
    {"replace", replace, M, 3, {str, chr, chr}, unit},
    {"pad", pad, M, 3, {str, i64, chr}, unit},
    {"pad", pad, M, 3, {str, i64, str}, unit},
    {"max", max_text, P, 2, {str, str}, str},
    {"min", min_text, P, 2, {str, str}, str},
    {"max", max_char, P, 2, {chr, chr}, chr},
    {"min", min_char, P, 2, {chr, chr}, chr},
    {"+", add_blob, P, 2, {str, blob}, str},
    {"+=", append_blob, M, 2, {str, blob}, unit},
    {"append", append_blob, M, 2, {str, blob}, unit},
    {"+", blob_add, P, 2, {blob, str}, str},
    {"to_blob", to_blob, P, 1, {str}, blob},
    {"split", split_at, M | P, 2, {str, i64}, array},
    {"to_chars", to_chars, P, 1, {str}, array},
    {"split", split_white, M | P, 1, {str}, array},
    {"split", split, M | P, 2, {str, str}, array},
    {"split", split_n, M | P, 3, {str, str, i64}, array},
    {"split", split, M | P, 2, {str, chr}, array},
    {"split", split_n, M | P, 3, {str, chr, i64}, array},
    {"split_rev", split_rev, M | P, 2, {str, str}, array},
    {"split_rev", split_rev_n, M | P, 3, {str, str, i64}, array},
    {"split_rev", split_rev, M | P, 2, {str, chr}, array},
    {"split_rev", split_rev_n, M | P, 3, {str, chr, i64}, array},
};

} // namespace
} // namespace string_fns

// The table has static storage, so its rows and their names stay valid for the whole run of the
// program, however long the module keeps hold of them.
void register_string_more(ScriptModule &m) { m.register_natives(string_fns::string_more_natives); }

} // namespace scrivel
