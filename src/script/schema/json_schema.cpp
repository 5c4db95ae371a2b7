/*
 * Checks a value against a JSON Schema and gathers errors worded and placed as the libraries ajv
 * and tv4 give them. validate starts a Validator at the root; node follows a reference, checks the
 * type, hands the value to the checks for its kind, and recurses through descend for inner values
 * and apart for branches that may fail without being an error. One error list serves both
 * libraries, each entry flagged for those that report it. Beside this, schema_check finds
 * malformed schemas, schema_coerce_types converts scalars to declared types, and
 * ajv_strict_type_warnings walks a schema without data.
 */
#include "script/schema/json_schema.h"

#include "domain/text/ascii.h"
#include "domain/text/regex.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/run/run_handles.h"
#include "script/run/value_text.h"
#include "script/schema/schema_formats.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fmt/format.h>

namespace selvor::script::schema {

using scrivel::Array;
using scrivel::Dynamic;
using scrivel::ImmutableString;
using scrivel::Kind;
using scrivel::ScriptMap;
using Path = std::vector<std::string>;

namespace {

// Deeper than any schema a person writes; it also ends a reference that leads to itself.
constexpr int most_levels = 256;

// Gives the map behind a value, or null for any other kind. JsNull is ruled out explicitly, so
// callers may treat a non-null result as a real object. The pointer is borrowed from the value.
const ScriptMap *object_of(const Dynamic &v) {
  const Dynamic &r = read_through(v);
  return r.is(Kind::map) && !is_js_null(r) ? &r.as_map() : nullptr;
}

// Null means the key is absent. A key that holds unit still gives a pointer, unlike
// StrictTypes::given, which treats it as absent.
const Dynamic *member(const ScriptMap &m, std::string_view key) {
  const Dynamic *v = m.find(key);
  return v ? &read_through(*v) : nullptr;
}

bool is_number(const Dynamic &v) { return v.is_int() || v.is_float(); }
// Call it only after is_number. Integers beyond 2^53 may be rounded on the way to double, so
// comparisons made through it have the precision of a JavaScript number.
double number(const Dynamic &v) {
  return v.is_int() ? static_cast<double>(v.as_int()) : v.as_float();
}

// Reads the limit of a keyword such as maxLength. A missing, negative or non-integer limit gives
// nothing, and the callers then skip the keyword without an error.
std::optional<std::uint64_t> unsigned_form(const Dynamic *v) {
  if (!v || !v->is_int() || v->as_int() < 0)
    return std::nullopt;
  return static_cast<std::uint64_t>(v->as_int());
}

// Names the JSON type of a value that was already read through. Unit and JsNull are both "null",
// tested first; whatever matches no earlier case is "object".
std::string kind_name(const Dynamic &v) {
  if (is_js_null(v) || v.is_unit())
    return "null";
  if (v.is_bool())
    return "boolean";
  if (is_number(v))
    return "number";
  if (string_of(v))
    return "string";
  if (v.is(Kind::array))
    return "array";
  return "object";
}

// "integer" goes by value, not by storage: 2.0 passes and 2.5 does not. The finite test is needed
// because the floor of infinity equals infinity. A name that is no JSON type matches nothing.
bool type_matches(const Dynamic &v, std::string_view name) {
  if (name == "number")
    return is_number(v);
  if (name == "integer")
    return is_number(v) && std::isfinite(number(v)) && std::floor(number(v)) == number(v);
  return kind_name(v) == name;
}

// Compact JSON; a floating number keeps a fraction (10.0).
std::string json_text(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (v.is_float() && std::isfinite(v.as_float())) {
    // The shortest form of a double that reads back the same takes at most 24 characters, so
    // to_chars cannot run out of room here.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v.as_float());
    std::string t(buf, end);
    // to_chars writes 10.0 as "10", so ".0" is added to it; "2.5" and "1e+21" already show that
    // they are floating and stay as they are.
    if (t.find_first_of(".e") == std::string::npos)
      t += ".0";
    return t;
  }
  if (v.is_unit())
    return "null";
  return script_value_to_json_text(v);
}

// Counts the bytes that do not continue a UTF-8 sequence (those not of the form 10xxxxxx). "é" is
// two bytes and counts once; a character of four bytes also counts once, where JavaScript's length
// would give 2.
std::size_t code_points(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    n += (c & 0xc0) != 0x80;
  return n;
}

// Equality as enum, const and uniqueItems use it. Comparing the kind names first lets the later
// steps look at one side to know the kind of both. NaN equals nothing, not even itself.
bool json_equal(const Dynamic &ax, const Dynamic &bx) {
  const Dynamic &a = read_through(ax);
  const Dynamic &b = read_through(bx);
  if (kind_name(a) != kind_name(b))
    return false;
  // JavaScript has one kind of number: 1 equals 1.0.
  if (is_number(a))
    return number(a) == number(b);
  if (a.is(Kind::array)) {
    const Array &p = a.as_array(), &q = b.as_array();
    if (p.size() != q.size())
      return false;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (!json_equal(p[i], q[i]))
        return false;
    return true;
  }
  if (const ScriptMap *p = object_of(a)) {
    const ScriptMap &q = *object_of(b);
    // Keys within a map are unique, so equal sizes and finding each key of one in the other prove
    // the key sets equal. The order of the keys does not matter.
    if (p->size() != q.size())
      return false;
    for (const auto &e : p->entries()) {
      const Dynamic *other = q.find(e.key.view());
      if (!other || !json_equal(e.value, *other))
        return false;
    }
    return true;
  }
  return script_values_deep_equal(a, b);
}

// Builds the params object of an error. The elements of an initializer_list are const, so each
// value is cloned into the map and cannot be moved.
Dynamic params(std::initializer_list<std::pair<const char *, Dynamic>> rows) {
  ScriptMap m;
  for (const auto &[k, v] : rows)
    m.set(k, v.clone());
  return Dynamic::from_map(std::move(m));
}

// A false result has two causes, and compiled tells them apart: a pattern that does not compile,
// or one that finds nothing. The pattern keyword reports only the second.
bool regex_finds(std::string_view pattern, std::string_view text, bool &compiled) {
  auto re = Regex::javascript(pattern, "u");
  compiled = re.has_value();
  return compiled && re->search(text);
}

// Where an error sits in the schema, as each library writes it: ajv follows a reference to its
// target (a target with references of its own is compiled apart and starts again at "#"),
// tv4 keeps the place that refers.
struct SchemaPaths {
  // Both paths grow together through with(). They part at a reference, which replaces the ajv path
  // only, and at a pattern property, whose segment is escaped only for ajv.
  Path ajv, tv4;
  // Works on a copy, so sibling keywords can extend the same parent path and nothing has to be
  // popped afterwards.
  SchemaPaths with(const std::string &seg) const {
    SchemaPaths p = *this;
    p.ajv.push_back(seg);
    p.tv4.push_back(seg);
    return p;
  }
  SchemaPaths with(const std::string &a, const std::string &b) const { return with(a).with(b); }
};

// Looks for a key "$ref" at any depth, whatever its value and wherever it stands, even as a
// property name. It does not follow references, so schemas that refer to each other cannot make it
// loop.
bool contains_ref(const Dynamic &value) {
  const Dynamic &v = read_through(value);
  if (const ScriptMap *m = object_of(v)) {
    for (const auto &e : m->entries())
      if (e.key.view() == "$ref" || contains_ref(e.value))
        return true;
  } else if (v.is(Kind::array)) {
    for (const Dynamic &e : v.as_array())
      if (contains_ref(e))
        return true;
  }
  return false;
}

// Escapes each byte outside the set that encodeURIComponent leaves alone. "^a b" becomes
// "%5Ea%20b", and "é" becomes "%C3%A9", one escape for each UTF-8 byte.
std::string uri_escaped(std::string_view seg) {
  std::string out;
  for (unsigned char c : seg) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      append_hex_byte(out, c, HexCase::upper);
    }
  }
  return out;
}

// The state of one validation run. It holds the root schema by reference, so that schema must
// outlive it. node and the checks it calls append to errors and pass the paths and the depth down
// as arguments.
struct Validator {
  const Dynamic &root;
  std::vector<SchemaError> errors;
  // Holds the first reference that could not be resolved. Validation goes on past it, so a caller
  // has to look at this as well as at the errors.
  std::optional<std::string> unresolved;
  bool formats = false;
  // Which library still takes errors at this point. add clears to_tv4 after tv4's error for a
  // schema object, and node puts the old value back when it leaves, so siblings and parents are
  // still checked for tv4.
  bool to_ajv = true, to_tv4 = true;
  // Schemas a script registered by their URI (tv4.addSchema), for references to them.
  const SchemaRegistry *schemas = nullptr;
  // For each segment of the instance path: a key of the data the schema does not name.
  std::vector<bool> data_keys = {};

  // tv4 reports one error of its own per schema object and then leaves that object (the
  // required, additionalProperties and uniqueItems errors aside, which it collects); its path
  // names the keyword, but for multipleOf (no keyword) and enum ("type").
  void add(const Path &ip, const SchemaPaths &sp, std::string keyword, Dynamic p,
           std::string message, std::string tv4, std::int64_t code, bool ajv = true,
           bool tv4_too = true) {
    SchemaError e;
    e.instance_path = ip;
    e.data_keys = data_keys;
    e.schema_path = sp.ajv;
    e.tv4_schema_path = sp.tv4;
    e.schema_path.push_back(keyword);
    // An enum failure under properties/a thus has the ajv path properties/a/enum and the tv4 path
    // properties/a/type.
    if (keyword == "enum")
      e.tv4_schema_path.push_back("type");
    else if (keyword != "false schema" && keyword != "multipleOf")
      e.tv4_schema_path.push_back(keyword);
    // This and the following line compare keyword, so they must come before it is moved into the
    // error further down.
    const bool collected =
        keyword == "required" || keyword == "additionalProperties" || keyword == "uniqueItems";
    e.additional_property = keyword == "additionalProperties";
    e.in_ajv = to_ajv && ajv;
    e.in_tv4 = to_tv4 && tv4_too;
    // An error that neither library would report is dropped, so a call to add need not grow the
    // list. Code that wants to change the new entry must check the size first.
    if (!e.in_ajv && !e.in_tv4)
      return;
    e.keyword = std::move(keyword);
    e.params = std::move(p);
    e.message = std::move(message);
    e.tv4_message = std::move(tv4);
    e.tv4_code = code;
    // An error for ajv alone leaves the flag set, so tv4 can still report a later keyword of the
    // same object.
    if (e.in_tv4 && !collected)
      to_tv4 = false;
    errors.push_back(std::move(e));
  }

  // The schema a local reference names, and its path from the root.
  const Dynamic *resolve(std::string_view ref, Path &path) {
    const Dynamic *at = &read_through(root);
    // A reference that does not start with "#" names a registered schema.
    // "other.json#/definitions/a" looks up "other.json" and then walks "#/definitions/a" within
    // it; without a "#" the whole text is the key and the result is that schema's root.
    if (!ref.starts_with('#')) {
      const std::size_t hash = ref.find('#');
      // The default iterator only fills the other branch of the conditional; the next test looks
      // at schemas first and so does not compare it.
      const auto found =
          schemas ? schemas->find(ref.substr(0, hash)) : SchemaRegistry::const_iterator();
      if (!schemas || found == schemas->end())
        return nullptr;
      at = &read_through(found->second);
      ref = hash == std::string_view::npos ? std::string_view("#") : ref.substr(hash);
    }
    std::string_view pointer = ref.substr(1);
    path.clear();
    // Takes one segment each round: "#/definitions/a" gives "definitions", then "a". Plain "#"
    // skips the loop and yields the root, while "#name" has no leading slash and is not resolved.
    // On failure, path may be partly filled.
    while (!pointer.empty()) {
      if (pointer.front() != '/')
        return nullptr;
      pointer.remove_prefix(1);
      const std::size_t slash = pointer.find('/');
      std::string seg(pointer.substr(0, slash));
      pointer = slash == std::string_view::npos ? std::string_view() : pointer.substr(slash);
      std::string decoded;
      // Escapes are decoded in a single pass, so decoded characters are not decoded again. "a~1b"
      // gives "a/b", "~01" gives "~1" and not "/", and "%25" gives "%". An incomplete escape is
      // kept as written.
      for (std::size_t i = 0; i < seg.size(); ++i) {
        if (seg[i] == '~' && i + 1 < seg.size() && (seg[i + 1] == '0' || seg[i + 1] == '1')) {
          decoded += seg[i + 1] == '0' ? '~' : '/';
          ++i;
        } else if (seg[i] == '%' && i + 2 < seg.size() && hex_digit_value(seg[i + 1]) >= 0 &&
                   hex_digit_value(seg[i + 2]) >= 0) {
          decoded +=
              static_cast<char>(hex_digit_value(seg[i + 1]) * 16 + hex_digit_value(seg[i + 2]));
          i += 2;
        } else {
          decoded += seg[i];
        }
      }
      if (const ScriptMap *m = object_of(*at)) {
        at = member(*m, decoded);
      } else if (at->is(Kind::array)) {
        // An array index must be digits to the end and within range; "1x", "-1" and an empty
        // segment do not resolve.
        std::size_t index = 0;
        auto [end, ec] = std::from_chars(decoded.data(), decoded.data() + decoded.size(), index);
        if (ec != std::errc() || end != decoded.data() + decoded.size() ||
            index >= at->as_array().size())
          return nullptr;
        at = &read_through(at->as_array()[index]);
      } else {
        return nullptr;
      }
      // member gives null for a key that is not there. This has to be caught before the next round
      // reads through the pointer.
      if (!at)
        return nullptr;
      path.push_back(std::move(decoded));
    }
    // The result points into the root or a registered schema and owns nothing, so it is good only
    // as long as they are.
    return at;
  }

  // The errors of the instance against a sub-schema, apart.
  std::vector<SchemaError> apart(const Dynamic &instance, const Dynamic &schema, const Path &ip,
                                 const SchemaPaths &sp, int depth) {
    // A separate Validator keeps a branch's errors and its changes to to_tv4 away from this one.
    // The registry, data_keys and the flags are handed over, so the inner errors carry the same
    // context as errors found here.
    Validator inner{root, {}, {}, formats, to_ajv, to_tv4};
    inner.schemas = schemas;
    inner.data_keys = data_keys;
    inner.node(instance, schema, ip, sp, depth + 1);
    // Errors of a branch may be dropped by the caller, but a failed reference in it is kept,
    // unless an earlier one was already noted.
    if (inner.unresolved && !unresolved)
      unresolved = inner.unresolved;
    return std::move(inner.errors);
  }

  // The same list can mean failure for one library and success for the other: a branch that breaks
  // only const fails for ajv and passes for tv4.
  static bool fails(const std::vector<SchemaError> &errors, bool ajv) {
    for (const auto &e : errors)
      if (ajv ? e.in_ajv : e.in_tv4)
        return true;
    return false;
  }

  void node(const Dynamic &inst_value, const Dynamic &schema_value, const Path &ip,
            const SchemaPaths &sp, int depth) {
    // Past the limit nothing is reported, so whatever lies deeper counts as matching. A schema
    // that is just a reference to "#" ends this way.
    if (depth > most_levels)
      return;
    const Dynamic &inst = read_through(inst_value);
    const Dynamic &schema = read_through(schema_value);
    // Of the schemas that are no objects, only false reports an error; true and values of other
    // kinds accept every instance.
    const ScriptMap *s = object_of(schema);
    if (!s) {
      // Boolean schemas are newer than tv4's draft.
      if (schema.is_bool() && !schema.as_bool())
        add(ip, sp, "false schema", params({}), "boolean schema is false",
            "Schema does not allow any value", 0, true, false);
      return;
    }
    // There is no return after the reference: keywords beside "$ref" are checked too, and their
    // errors come after those of the target.
    if (const Dynamic *ref = member(*s, "$ref"); ref && string_of(*ref)) {
      Path target;
      const Dynamic *to = resolve(string_of(*ref)->view(), target);
      if (!to) {
        if (!unresolved)
          unresolved = "can't resolve reference " + string_of(*ref)->str() + " from id #";
      } else {
        // A target without references gives ajv its own path: "#/definitions/a" makes a type error
        // sit at definitions/a/type. A target that holds references starts from an empty path. The
        // tv4 path goes on from the referring place.
        SchemaPaths next{contains_ref(*to) ? Path{} : target, sp.tv4};
        node(inst, *to, ip, next, depth + 1);
      }
    }
    // Saved after the reference was followed. That call restores the flag itself, so an error in
    // the target does not silence tv4 for the keywords beside the reference.
    const bool saved_tv4 = to_tv4;
    if (const Dynamic *t = member(*s, "type")) {
      // The type may be one name or a list. List items that are no strings are passed over, and
      // with no names left the keyword has no effect.
      std::vector<std::string> names;
      if (string_of(*t))
        names.push_back(string_of(*t)->str());
      else if (t->is(Kind::array))
        for (const Dynamic &n : t->as_array())
          if (string_of(read_through(n)))
            names.push_back(string_of(read_through(n))->str());
      if (!names.empty()) {
        bool any = false;
        for (const auto &n : names)
          any = any || type_matches(inst, n);
        if (!any) {
          // The two libraries join the names differently: ["string","null"] gives "must be
          // string,null" for ajv and "(expected string/null)" for tv4.
          std::string comma, slash;
          for (std::size_t i = 0; i < names.size(); ++i) {
            comma += (i ? "," : "") + names[i];
            slash += (i ? "/" : "") + names[i];
          }
          // ajv goes on past a wrong type with the other keywords; tv4 leaves the object.
          add(ip, sp, "type", params({{"type", t->clone()}}), "must be " + comma,
              "Invalid type: " + kind_name(inst) + " (expected " + slash + ")", 0);
        }
      }
    }
    // Keywords for one kind of data ignore the others, so "maximum" says nothing about a string.
    // This holds for the string, array and object checks below as well.
    if (is_number(inst))
      numbers(inst, *s, ip, sp);
    if (const auto *text = string_of(inst))
      strings(text->view(), *s, ip, sp);
    if (const Dynamic *f = member(*s, "format");
        formats && f && string_of(*f) && !schema_format_ok(inst, string_of(*f)->view()))
      add(ip, sp, "format", params({{"format", f->clone()}}),
          "must match format \"" + string_of(*f)->str() + "\"",
          "Format validation failed (" + string_of(*f)->str() + ")", 500, true, false);
    if (inst.is(Kind::array))
      arrays(inst.as_array(), *s, ip, sp, depth);
    if (const ScriptMap *o = object_of(inst))
      objects(*o, *s, ip, sp, depth);
    combinations(inst, *s, ip, sp, depth);
    // Undoes what add did within this schema object. Without it, an error in one property would
    // hide tv4's errors for the properties after it.
    to_tv4 = saved_tv4;
  }

  void numbers(const Dynamic &inst, const ScriptMap &s, const Path &ip, const SchemaPaths &sp) {
    const double x = number(inst);
    // One row for each limit keyword; fails returns true when the value breaks the limit. For the
    // value 5 and "maximum": 3 the row gives "must be <= 3" for ajv and "Value 5 is greater than
    // maximum 3" with code 103 for tv4.
    struct Limit {
      const char *key, *cmp, *tv4;
      std::int64_t code;
      bool (*fails)(double, double);
      bool in_tv4;
    };
    // tv4's draft takes exclusiveMaximum and exclusiveMinimum as flags, never as numbers.
    static const Limit limits[] = {
        {"maximum", "<=", "is greater than maximum", 103, [](double v, double l) { return v > l; },
         true},
        {"minimum", ">=", "is less than minimum", 101, [](double v, double l) { return v < l; },
         true},
        {"exclusiveMaximum", "<", "is equal to exclusive maximum", 104,
         [](double v, double l) { return v >= l; }, false},
        {"exclusiveMinimum", ">", "is equal to exclusive minimum", 102,
         [](double v, double l) { return v <= l; }, false},
    };
    for (const Limit &l : limits) {
      const Dynamic *limit = member(s, l.key);
      // A limit that is no number is skipped, which includes exclusiveMaximum or exclusiveMinimum
      // given as a flag.
      if (!limit || !is_number(*limit) || !l.fails(x, number(*limit)))
        continue;
      add(ip, sp, l.key,
          params({{"comparison", Dynamic::from_text(l.cmp)}, {"limit", limit->clone()}}),
          std::string("must be ") + l.cmp + " " + json_text(*limit),
          "Value " + json_text(inst) + " " + l.tv4 + " " + json_text(*limit), l.code, true,
          l.in_tv4);
    }
    // A divisor of 0 is left out because the quotient would be infinite or NaN.
    if (const Dynamic *m = member(s, "multipleOf"); m && is_number(*m) && number(*m) != 0) {
      const double q = x / number(*m);
      // ajv wants an exact quotient; tv4 forgives the last bits of a float.
      const bool ajv_fails = q != std::trunc(q);
      // 0.3 by 0.1 gives 2.9999999999999996, so ajv fails. Its fraction is exactly 1 - 2^-51,
      // which is not below the upper bound, so tv4 accepts it. 7 by 2 gives 3.5 and fails for
      // both.
      const double frac = std::fabs(std::fmod(q, 1.0));
      const double close = std::ldexp(1.0, -51);
      const bool tv4_fails = frac > close && frac < 1 - close;
      if (ajv_fails || tv4_fails)
        add(ip, sp, "multipleOf", params({{"multipleOf", m->clone()}}),
            "must be multiple of " + json_text(*m),
            "Value " + json_text(inst) + " is not a multiple of " + json_text(*m), 100, ajv_fails,
            tv4_fails);
    }
  }

  void strings(std::string_view text, const ScriptMap &s, const Path &ip, const SchemaPaths &sp) {
    // Length is counted in code points, not in bytes or UTF-16 units, for both limits and for the
    // number shown in tv4's message.
    const std::size_t n = code_points(text);
    if (auto limit = unsigned_form(member(s, "maxLength")); limit && n > *limit)
      add(ip, sp, "maxLength",
          params({{"limit", Dynamic::from_int(static_cast<std::int64_t>(*limit))}}),
          "must NOT have more than " + std::to_string(*limit) + " characters",
          "String is too long (" + std::to_string(n) + " chars), maximum " + std::to_string(*limit),
          201);
    if (auto limit = unsigned_form(member(s, "minLength")); limit && n < *limit)
      add(ip, sp, "minLength",
          params({{"limit", Dynamic::from_int(static_cast<std::int64_t>(*limit))}}),
          "must NOT have fewer than " + std::to_string(*limit) + " characters",
          "String is too short (" + std::to_string(n) + " chars), minimum " +
              std::to_string(*limit),
          200);
    if (const Dynamic *p = member(s, "pattern"); p && string_of(*p)) {
      // A pattern that does not compile is passed over without an error, so it accepts every
      // string.
      bool compiled = false;
      const bool found = regex_finds(string_of(*p)->view(), text, compiled);
      if (compiled && !found)
        add(ip, sp, "pattern", params({{"pattern", p->clone()}}),
            "must match pattern \"" + string_of(*p)->str() + "\"",
            "String does not match pattern: " + string_of(*p)->str(), 202);
    }
  }

  void arrays(const Array &items, const ScriptMap &s, const Path &ip, const SchemaPaths &sp,
              int depth) {
    const std::size_t n = items.size();
    if (auto limit = unsigned_form(member(s, "maxItems")); limit && n > *limit)
      add(ip, sp, "maxItems",
          params({{"limit", Dynamic::from_int(static_cast<std::int64_t>(*limit))}}),
          "must NOT have more than " + std::to_string(*limit) + " items",
          "Array is too long (" + std::to_string(n) + "), maximum " + std::to_string(*limit), 401);
    if (auto limit = unsigned_form(member(s, "minItems")); limit && n < *limit)
      add(ip, sp, "minItems",
          params({{"limit", Dynamic::from_int(static_cast<std::int64_t>(*limit))}}),
          "must NOT have fewer than " + std::to_string(*limit) + " items",
          "Array is too short (" + std::to_string(n) + "), minimum " + std::to_string(*limit), 400);
    if (const Dynamic *it = member(s, "items")) {
      // A list of schemas is matched by position, up to the shorter of the two lists: [1,2,3]
      // against two schemas has only its first two items checked here.
      if (it->is(Kind::array)) {
        const Array &list = it->as_array();
        for (std::size_t i = 0; i < std::min(n, list.size()); ++i)
          descend(items[i], list[i], ip, std::to_string(i), sp.with("items", std::to_string(i)),
                  depth);
      } else {
        for (std::size_t i = 0; i < n; ++i)
          descend(items[i], *it, ip, std::to_string(i), sp.with("items"), depth);
      }
    }
    if (const Dynamic *u = member(s, "uniqueItems"); u && u->is_bool() && u->as_bool()) {
      // ajv reports the last duplicate pair it meets walking back; tv4 every pair. Items of
      // scalar types only ("items": {"type": "number"}) ajv walks back once, remembering
      // where it met each value, so the pair is (the earlier index, the nearest later one).
      std::vector<std::string> scalar_types;
      if (const Dynamic *is = member(s, "items"); is && read_through(*is).is(Kind::map))
        if (const Dynamic *t = member(read_through(*is).as_map(), "type")) {
          const Dynamic &tv = read_through(*t);
          if (tv.is_string())
            scalar_types.push_back(tv.as_string().str());
          else if (tv.is(Kind::array))
            for (const Dynamic &e : tv.as_array())
              if (read_through(e).is_string())
                scalar_types.push_back(read_through(e).as_string().str());
        }
      // Needs at least one named type and neither "object" nor "array" among them. Without a
      // declared item type the pairwise comparison further down is used.
      const bool scalar =
          !scalar_types.empty() &&
          std::none_of(scalar_types.begin(), scalar_types.end(),
                       [](const std::string &t) { return t == "object" || t == "array"; });
      bool found = false;
      // The order of the arguments differs between the two walks. For ["a","b","a"] the scalar
      // walk reports i=0, j=2, and the pairwise one i=2, j=0. found ends the walk after the first
      // pair.
      auto report = [&](std::size_t i, std::size_t j) {
        add(ip, sp, "uniqueItems",
            params({{"i", Dynamic::from_int(static_cast<std::int64_t>(i))},
                    {"j", Dynamic::from_int(static_cast<std::int64_t>(j))}}),
            "must NOT have duplicate items (items ## " + std::to_string(j) + " and " +
                std::to_string(i) + " are identical)",
            "", 402, true, false);
        found = true;
      };
      if (scalar && n > 1) {
        // The value's property key, as ajv's index object keys it: a number by its value.
        auto key = [](const Dynamic &v) {
          const Dynamic &r = read_through(v);
          // Numbers go through double, so 1 and 1.0 get the same key, and -0.0 is turned into 0.0.
          // The prefixes keep the number 1 apart from the string "1".
          if (is_number(r))
            return "n" + js_string_of(Dynamic::from_float(number(r) == 0 ? 0.0 : number(r)));
          return kind_name(r) + ":" + script_value_to_text(r);
        };
        std::vector<std::pair<std::string, std::size_t>> seen;
        // The decrement sits in the condition, so the body sees n-1 down to 0 and never a wrapped
        // unsigned index.
        for (std::size_t i = n; !found && i-- > 0;) {
          // An item of none of the declared types takes no part in the search for duplicates; the
          // items schema reports its type.
          if (std::none_of(scalar_types.begin(), scalar_types.end(),
                           [&](const std::string &t) { return type_matches(items[i], t); }))
            continue;
          const std::string k = key(items[i]);
          auto at =
              std::find_if(seen.begin(), seen.end(), [&](const auto &e) { return e.first == k; });
          if (at != seen.end())
            report(i, at->second);
          else
            seen.emplace_back(k, i);
        }
      }
      // Walks from the last item back and compares each with those before it, nearest first. It
      // compares with json_equal, so objects and nested arrays work too.
      for (std::size_t i = n; !scalar && !found && i-- > 1;)
        for (std::size_t j = i; j-- > 0;)
          if (json_equal(items[i], items[j])) {
            report(i, j);
            break;
          }
      // For tv4 alone, hence the empty ajv text. Three equal items give three errors, (0,1), (0,2)
      // and (1,2), since uniqueItems errors do not clear to_tv4.
      for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
          if (json_equal(items[i], items[j]))
            add(ip, sp, "uniqueItems", params({}), "",
                "Array items are not unique (indices " + std::to_string(i) + " and " +
                    std::to_string(j) + ")",
                402, false, true);
    }
  }

  void objects(const ScriptMap &o, const ScriptMap &s, const Path &ip, const SchemaPaths &sp,
               int depth) {
    const std::size_t n = o.size();
    if (auto limit = unsigned_form(member(s, "maxProperties")); limit && n > *limit)
      add(ip, sp, "maxProperties",
          params({{"limit", Dynamic::from_int(static_cast<std::int64_t>(*limit))}}),
          "must NOT have more than " + std::to_string(*limit) + " properties",
          "Too many properties defined (" + std::to_string(n) + "), maximum " +
              std::to_string(*limit),
          301);
    if (auto limit = unsigned_form(member(s, "minProperties")); limit && n < *limit)
      add(ip, sp, "minProperties",
          params({{"limit", Dynamic::from_int(static_cast<std::int64_t>(*limit))}}),
          "must NOT have fewer than " + std::to_string(*limit) + " properties",
          "Too few properties defined (" + std::to_string(n) + "), minimum " +
              std::to_string(*limit),
          300);
    if (const Dynamic *req = member(s, "required"); req && req->is(Kind::array)) {
      std::int64_t index = 0;
      for (const Dynamic &r : req->as_array()) {
        const auto *name = string_of(read_through(r));
        if (!name)
          continue;
        if (!o.find(name->view())) {
          // add may drop the error. Without this size, errors.back() below could change an
          // unrelated error or read an empty list.
          const std::size_t before = errors.size();
          add(ip, sp, "required",
              params({{"missingProperty", Dynamic::from_text(name->view())},
                      {"tv4Index", Dynamic::from_int(index)}}),
              "must have required property '" + name->str() + "'",
              "Missing required property: " + name->str(), 302);
          // The mark is set only when the missing name is also declared under properties and
          // ajv6_has_rules accepts the schema given for it there.
          const Dynamic *declared = member(s, "properties");
          const ScriptMap *declared_map = declared ? object_of(*declared) : nullptr;
          const Dynamic *own = declared_map ? declared_map->find(name->view()) : nullptr;
          if (errors.size() > before && own)
            errors.back().in_properties_pass = ajv6_has_rules(read_through(*own));
        }
        ++index;
      }
    }
    // Stays null when properties is absent or is no object; every key is then undeclared unless a
    // pattern matches it.
    const ScriptMap *props = nullptr;
    if (const Dynamic *p = member(s, "properties"))
      props = object_of(*p);
    const ScriptMap *patterns = nullptr;
    if (const Dynamic *p = member(s, "patternProperties"))
      patterns = object_of(*p);
    // Tells whether some key of patternProperties finds a match in the name. A pattern that does
    // not compile matches nothing, so it does not exempt a name from additionalProperties.
    auto pattern_matches = [&](std::string_view key) {
      if (!patterns)
        return false;
      for (const auto &e : patterns->entries()) {
        bool compiled = false;
        if (regex_finds(e.key.view(), key, compiled))
          return true;
      }
      return false;
    };
    if (const Dynamic *add_props = member(s, "additionalProperties"))
      for (const auto &e : o.entries()) {
        // With "a" under properties and "^x" as a pattern, the data keys a and x1 are skipped here
        // and only a key such as b counts as additional.
        if ((props && props->find(e.key.view())) || pattern_matches(e.key.view()))
          continue;
        // false makes each additional key an error, and a schema object is applied to its value;
        // true allows the key without a check.
        if (add_props->is_bool() && !add_props->as_bool())
          add(ip, sp, "additionalProperties",
              params({{"additionalProperty", Dynamic::from_text(e.key.view())},
                      {"tv4Path", Dynamic::from_text(e.key.view())}}),
              "must NOT have additional properties", "Additional properties not allowed", 303);
        else if (object_of(*add_props))
          descend(e.value, *add_props, ip, e.key.str(), sp.with("additionalProperties"), depth,
                  true);
      }
    // Walks the schema's properties, so errors follow the schema's order and not the data's. A
    // property missing from the data is skipped; reporting it is left to required.
    if (props)
      for (const auto &e : props->entries())
        if (const Dynamic *v = o.find(e.key.view()))
          descend(*v, e.value, ip, e.key.str(), sp.with("properties", e.key.str()), depth);
    // Each matching pattern applies, also to a key that properties already covered, so one value
    // may be checked several times.
    if (patterns)
      for (const auto &p : patterns->entries())
        for (const auto &e : o.entries()) {
          bool compiled = false;
          if (!regex_finds(p.key.view(), e.key.view(), compiled))
            continue;
          // The segment is pushed onto the two paths separately because ajv writes the pattern
          // URI-escaped ("%5Ex") and tv4 writes it as it stands ("^x").
          SchemaPaths at = sp.with("patternProperties");
          at.ajv.push_back(uri_escaped(p.key.view()));
          at.tv4.push_back(p.key.str());
          descend(e.value, p.value, ip, e.key.str(), at, depth, true);
        }
  }

  void combinations(const Dynamic &inst, const ScriptMap &s, const Path &ip, const SchemaPaths &sp,
                    int depth) {
    if (const Dynamic *e = member(s, "enum"); e && e->is(Kind::array)) {
      // Stays false for an empty list, so an empty enum refuses every value.
      bool found = false;
      for (const Dynamic &v : e->as_array())
        found = found || json_equal(v, inst);
      if (!found)
        add(ip, sp, "enum", params({{"allowedValues", e->clone()}}),
            "must be equal to one of the allowed values", "No enum match for: " + json_text(inst),
            1);
    }
    // const is newer than tv4's draft.
    if (const Dynamic *c = member(s, "const"); c && !json_equal(*c, inst))
      add(ip, sp, "const", params({{"allowedValue", c->clone()}}), "must be equal to constant",
          "No enum match for: " + json_text(inst), 1, true, false);
    if (const Dynamic *n = member(s, "not")) {
      // The branch is run apart because its errors are what the keyword wants. Each library judges
      // for itself: for {"not": {"const": 1}} and the value 2, ajv sees the branch fail and is
      // content, while tv4 knows no const, sees it pass and reports.
      auto sub = apart(inst, *n, ip, sp.with("not"), depth);
      add(ip, sp, "not", params({}), "must NOT be valid", "Data matches schema from \"not\"", 13,
          !fails(sub, true), !fails(sub, false));
    }
    // Both keywords need to know which branches pass for each library, so they share the loop and
    // differ in when it may stop and in the final count.
    for (const char *key : {"anyOf", "oneOf"}) {
      const Dynamic *list = member(s, key);
      if (!list || !list->is(Kind::array))
        continue;
      const bool one = std::string_view(key) == "oneOf";
      std::vector<SchemaError> failed;
      std::vector<std::size_t> ajv_pass, tv4_pass;
      std::size_t i = 0;
      for (const Dynamic &sub : list->as_array()) {
        auto errs = apart(inst, sub, ip, sp.with(key, std::to_string(i)), depth);
        if (!fails(errs, true))
          ajv_pass.push_back(i);
        if (!fails(errs, false))
          tv4_pass.push_back(i);
        for (auto &e : errs)
          failed.push_back(std::move(e));
        ++i;
        // anyOf can stop once each library has a passing branch. oneOf has to run them all, since
        // a second passing branch is an error.
        if (!one && !ajv_pass.empty() && !tv4_pass.empty())
          break;
      }
      // ajv shows why each branch failed before the combined error.
      if (ajv_pass.empty() && to_ajv)
        for (auto &e : failed)
          if (e.in_ajv) {
            // tv4 shows only the combined error, so the branch errors stay with ajv. They are
            // pushed directly and not through add, which leaves to_tv4 set for the combined error
            // that follows.
            e.in_tv4 = false;
            errors.push_back(std::move(e));
          }
      // anyOf fails with no passing branch, oneOf with any number other than one.
      const bool ajv_fails = one ? ajv_pass.size() != 1 : ajv_pass.empty();
      const bool tv4_fails = one ? tv4_pass.size() != 1 : tv4_pass.empty();
      if (!one) {
        add(ip, sp, "anyOf", params({}), "must match a schema in anyOf",
            "Data does not match any schemas from \"anyOf\"", 10, ajv_fails, tv4_fails);
        continue;
      }
      // ajv's own null, not undefined: scripts test it with === null.
      Dynamic passing = js_null();
      // Only the first two are named: if branches 0, 2 and 3 pass, passingSchemas is [0,2].
      if (ajv_pass.size() > 1) {
        Array two;
        two.push_back(Dynamic::from_int(static_cast<std::int64_t>(ajv_pass[0])));
        two.push_back(Dynamic::from_int(static_cast<std::int64_t>(ajv_pass[1])));
        passing = Dynamic::from_array(std::move(two));
      }
      // The text and code are chosen even when one branch passed and tv4 is content; tv4_fails
      // then keeps them out. Code 11 stands for no passing branch, 12 for more than one.
      const std::string tv4_text =
          tv4_pass.empty() ? "Data does not match any schemas from \"oneOf\""
                           : "Data is valid against more than one schema from \"oneOf\"" +
                                 (tv4_pass.size() > 1 ? ": indices " + std::to_string(tv4_pass[0]) +
                                                            " and " + std::to_string(tv4_pass[1])
                                                      : std::string());
      add(ip, sp, "oneOf", params({{"passingSchemas", std::move(passing)}}),
          "must match exactly one schema in oneOf", tv4_text, tv4_pass.empty() ? 11 : 12, ajv_fails,
          tv4_fails);
    }
    if (const Dynamic *all = member(s, "allOf"); all && all->is(Kind::array)) {
      // Each part is checked by node directly, not apart, because its errors are errors of the
      // value itself. node restores to_tv4 after each part, so tv4 can report one error for each
      // of them.
      std::size_t i = 0;
      for (const Dynamic &sub : all->as_array())
        node(inst, sub, ip, sp.with("allOf", std::to_string(i++)), depth + 1);
    }
  }

  // A value inside the instance, at `seg`; `data_key` where the schema names no such key
  // (additional and pattern properties).
  void descend(const Dynamic &inst, const Dynamic &schema, const Path &ip, std::string seg,
               const SchemaPaths &sp, int depth, bool data_key = false) {
    // The path is copied, while data_keys is one shared stack. Push and pop must surround node so
    // that data_keys keeps one flag for each segment of the instance path when add copies it.
    Path next = ip;
    next.push_back(std::move(seg));
    data_keys.push_back(data_key);
    node(inst, schema, next, sp, depth + 1);
    data_keys.pop_back();
  }
};

} // namespace

// Runs one check of the instance from the root, with empty paths and depth 0. An empty error list
// means a match only if no unresolved reference is returned beside it.
Validation validate(const Dynamic &instance, const Dynamic &schema, bool formats,
                    const SchemaRegistry *schemas) {
  Validator v{schema, {}, {}, formats};
  v.schemas = schemas;
  v.node(instance, schema, {}, {}, 0);
  return Validation{std::move(v.errors), std::move(v.unresolved)};
}

namespace {

// The keys that schema_check lets through in strict mode. Being listed only prevents the "unknown
// keyword" complaint; what Validator checks is settled by the keywords it looks up itself.
constexpr std::string_view known_keywords[] = {"$schema",
                                               "$id",
                                               "$ref",
                                               "$comment",
                                               "$defs",
                                               "definitions",
                                               "title",
                                               "description",
                                               "default",
                                               "examples",
                                               "example",
                                               "readOnly",
                                               "writeOnly",
                                               "deprecated",
                                               "type",
                                               "enum",
                                               "const",
                                               "properties",
                                               "patternProperties",
                                               "additionalProperties",
                                               "required",
                                               "propertyNames",
                                               "minProperties",
                                               "maxProperties",
                                               "dependencies",
                                               "dependentRequired",
                                               "dependentSchemas",
                                               "items",
                                               "additionalItems",
                                               "contains",
                                               "minItems",
                                               "maxItems",
                                               "uniqueItems",
                                               "minLength",
                                               "maxLength",
                                               "pattern",
                                               "format",
                                               "minimum",
                                               "maximum",
                                               "exclusiveMinimum",
                                               "exclusiveMaximum",
                                               "multipleOf",
                                               "allOf",
                                               "anyOf",
                                               "oneOf",
                                               "not",
                                               "if",
                                               "then",
                                               "else",
                                               "nullable",
                                               "contentMediaType",
                                               "contentEncoding",
                                               "discriminator",
                                               "unevaluatedProperties",
                                               "unevaluatedItems",
                                               "prefixItems",
                                               "minContains",
                                               "maxContains"};

// Accepts the seven JSON Schema type names, in exact lower case, and gives false for a value that
// is no string.
bool type_name_known(const Dynamic &v) {
  const ImmutableString *s = string_of(v);
  if (!s)
    return false;
  for (std::string_view n : {"null", "array", "string", "number", "object", "integer", "boolean"})
    if (s->view() == n)
      return true;
  return false;
}

// A decimal number read from a text: sign, digits, fraction, exponent; nothing else.
std::optional<double> decimal_number(std::string_view text) {
  text = trim_ascii(text);
  if (text.empty())
    return std::nullopt;
  // from_chars would also read "inf" and "nan", so a digit or point must follow the optional sign.
  // This also turns away "+-5".
  std::string_view body = text;
  if (body.front() == '+' || body.front() == '-')
    body.remove_prefix(1);
  if (body.empty() || !((body.front() >= '0' && body.front() <= '9') || body.front() == '.'))
    return std::nullopt;
  // from_chars takes a leading "-" but not a leading "+", so the plus is removed first.
  if (text.front() == '+')
    text.remove_prefix(1);
  double out = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // Trailing characters, as in "12px", refuse the text. A number out of range was still read to
  // its end and is dealt with next.
  if (end != text.data() + text.size() ||
      (ec != std::errc() && ec != std::errc::result_out_of_range))
    return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold is 0; too large is infinite, which the caller turns into null.
    const std::size_t e = text.find_first_of("eE");
    // The sign of the exponent tells the two cases apart: "1e-400" becomes 0, and "1e400" becomes
    // infinity with the sign of the text.
    const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
    out = tiny ? 0.0 : (text.front() == '-' ? -HUGE_VAL : HUGE_VAL);
  }
  return out;
}

Dynamic number_value(double v) {
  if (!std::isfinite(v))
    return js_null();
  // Below 9e15, which is less than 2^53, a whole double is exact and fits the integer type, so 3.0
  // becomes the integer 3. Larger whole numbers and fractions stay floating.
  if (std::floor(v) == v && std::fabs(v) < 9e15)
    return Dynamic::from_int(static_cast<std::int64_t>(v));
  return Dynamic::from_float(v);
}

// The value converted to the type, or nothing when ajv leaves it as it is.
std::optional<Dynamic> coerce_scalar(const Dynamic &v, std::string_view type) {
  // Through kind_name, unit is converted like JsNull here.
  const bool null = kind_name(v) == "null";
  const ImmutableString *text = string_of(v);
  if (type == "null") {
    // Only false, a zero number and the empty string turn into null.
    if ((v.is_bool() && !v.as_bool()) || (is_number(v) && number(v) == 0) ||
        (text && text->view().empty()))
      return js_null();
  } else if (type == "boolean") {
    if (null)
      return Dynamic::from_bool(false);
    // Numbers other than 0 and 1, and texts other than exactly "true" and "false", are left
    // unconverted.
    if (is_number(v) && (number(v) == 0 || number(v) == 1))
      return Dynamic::from_bool(number(v) == 1);
    if (text && (text->view() == "true" || text->view() == "false"))
      return Dynamic::from_bool(text->view() == "true");
  } else if (type == "string") {
    if (null)
      return Dynamic::from_text("");
    if (v.is_bool())
      return Dynamic::from_text(v.as_bool() ? "true" : "false");
    if (is_number(v))
      return Dynamic::from_text(json_text(v));
  } else if (type == "number" || type == "integer") {
    if (null)
      return Dynamic::from_int(0);
    if (v.is_bool())
      return Dynamic::from_int(v.as_bool() ? 1 : 0);
    // For "integer" the number must be whole: "3.0" gives 3 and "2.5" gives nothing. A text too
    // large for a double passes this test as infinity, and number_value makes it null.
    if (text)
      if (auto n = decimal_number(text->view());
          n && (type == "number" || !std::isfinite(*n) || std::floor(*n) == *n))
        return number_value(*n);
  }
  return std::nullopt;
}

// ajv 8's keywords that apply to data of some types, in the order its strict mode checks them.
constexpr std::pair<std::string_view, std::string_view> typed_keywords[] = {
    {"maximum", "number"},
    {"minimum", "number"},
    {"exclusiveMaximum", "number"},
    {"exclusiveMinimum", "number"},
    {"multipleOf", "number"},
    {"maxLength", "string"},
    {"minLength", "string"},
    {"pattern", "string"},
    {"maxProperties", "object"},
    {"minProperties", "object"},
    {"required", "object"},
    {"maxItems", "array"},
    {"minItems", "array"},
    {"uniqueItems", "array"},
    {"propertyNames", "object"},
    {"additionalProperties", "object"},
    {"dependencies", "object"},
    {"properties", "object"},
    {"patternProperties", "object"},
    {"additionalItems", "array"},
    {"items", "array"},
    {"contains", "array"},
    {"format", "number,string"},
};

// ajv 8's other rules (a reference beside one of them is not all of its schema).
constexpr std::string_view untyped_rules[] = {"$comment", "id",   "type",  "nullable", "const",
                                              "enum",     "not",  "anyOf", "oneOf",    "allOf",
                                              "if",       "then", "else"};

// A list with "number" also covers "integer", but not the reverse: "number" is not included in
// ["integer"].
bool includes_type(const std::vector<std::string> &types, std::string_view t) {
  return std::ranges::find(types, t) != types.end() ||
         (t == "integer" && std::ranges::find(types, "number") != types.end());
}

// ajv 8's strictTypes checks as it compiles a schema: the data types a schema names, and those
// its context (the same data, through allOf and the like) already named, against each other
// and against the keywords it uses. Each part is checked as ajv compiles it: a schema before
// its parts, a reference where it stands.
struct StrictTypes {
  // Used only to resolve references against the root schema; no data is validated with it.
  Validator refs;
  std::string base;
  std::vector<std::string> lines;
  // Schemas with references that were already visited, told apart by address. This gives each of
  // them one visit and ends cycles of references.
  std::vector<const Dynamic *> compiled;
  int depth = 0;

  // The place is base followed by a pointer that starts with "#", as in: strict mode: missing type
  // "number" for keyword "maximum" at "#/properties/a" (strictTypes).
  void warn(const std::string &at, const std::string &message) {
    lines.push_back("strict mode: " + message + " at \"" + base + at + "\" (strictTypes)");
  }

  const Dynamic *given(const ScriptMap &m, std::string_view key) {
    const Dynamic *v = member(m, key);
    return v && !v->is_unit() ? v : nullptr;
  }

  void reference(std::string_view ref) {
    Path target;
    // Only references within this schema are followed; one to another schema, or one that leads
    // nowhere, adds no warnings.
    const Dynamic *to = ref.starts_with('#') ? refs.resolve(ref, target) : nullptr;
    if (!to)
      return;
    // A schema holding no reference is compiled in place, each time; another once, on its own.
    if (!contains_ref(*to)) {
      // Starts with an empty context, so the types known at the referring place do not count for
      // the target. No cycle can arise here, since the target refers to nothing.
      visit(*to, std::string(ref), {});
    } else if (std::ranges::find(compiled, to) == compiled.end()) {
      // Noted before the visit, so that a schema which leads back to itself finds itself in the
      // list.
      compiled.push_back(to);
      visit(*to, "#", {});
    }
  }

  // context is passed by value because check narrows its own copy, and the siblings must still get
  // the parent's. Booleans and other values that are no objects are skipped.
  void visit(const Dynamic &schema, const std::string &at, std::vector<std::string> context) {
    const ScriptMap *m = object_of(schema);
    if (!m || depth >= most_levels)
      return;
    ++depth;
    check(*m, at, std::move(context));
    --depth;
  }

  void check(const ScriptMap &m, const std::string &at, std::vector<std::string> context) {
    const Dynamic *ref = given(m, "$ref");
    // A reference beside no other rule is all ajv compiles of the schema.
    const bool only_ref =
        ref && std::ranges::none_of(m.entries(), [&](const auto &e) {
          const std::string_view k = e.key.view();
          return std::ranges::find(untyped_rules, k) != std::end(untyped_rules) ||
                 std::ranges::any_of(typed_keywords, [&](const auto &t) { return t.first == k; });
        });
    if (only_ref) {
      if (string_of(*ref))
        reference(string_of(*ref)->view());
      return;
    }
    std::vector<std::string> types;
    if (const Dynamic *t = given(m, "type")) {
      if (const ImmutableString *one = string_of(*t))
        types.push_back(one->str());
      else if (t->is(Kind::array))
        for (const Dynamic &n : t->as_array())
          if (const ImmutableString *name = string_of(read_through(n)))
            types.push_back(name->str());
    }
    if (!types.empty()) {
      // With no inherited types the schema's own become the context. A schema that names none
      // keeps the inherited ones, which then serve its keywords.
      if (context.empty()) {
        context = types;
      } else {
        std::string named;
        for (const std::string &c : context)
          named += (named.empty() ? "" : ",") + c;
        for (const std::string &t : types)
          if (!includes_type(context, t))
            warn(at, fmt::format("type \"{}\" not allowed by context \"{}\"", t, named));
        // The context shrinks to what both sides allow. ["number","string"] with type "integer"
        // leaves ["integer"], since the branch for "number" puts the narrower name in. If nothing
        // is shared it ends up empty, and the keywords below are then reported.
        std::vector<std::string> narrowed;
        for (const std::string &c : context)
          if (includes_type(types, c))
            narrowed.push_back(c);
          else if (c == "number" && std::ranges::find(types, "integer") != types.end())
            narrowed.push_back("integer");
        context = std::move(narrowed);
      }
    }
    // ["string","null"] is accepted as a nullable type; ["string","number"], or any list of three,
    // gets the warning.
    if (types.size() > 1 && !(types.size() == 2 && std::ranges::find(types, "null") != types.end()))
      warn(at, "use allowUnionTypes to allow union type keyword");
    for (const auto &[keyword, wanted] : typed_keywords) {
      if (!given(m, keyword))
        continue;
      bool applies = false;
      // Splits the wanted types at commas. For "number,string", from goes 0, 7, 14, and 14 is past
      // the size of 13, which ends the loop. An "integer" in the context satisfies "number".
      for (std::size_t from = 0; from <= wanted.size();) {
        const std::size_t comma = std::min(wanted.find(',', from), wanted.size());
        const std::string_view t = wanted.substr(from, comma - from);
        applies = applies || std::ranges::find(context, t) != context.end() ||
                  (t == "number" && std::ranges::find(context, "integer") != context.end());
        from = comma + 1;
      }
      if (!applies)
        warn(at, "missing type \"" + std::string(wanted) + "\" for keyword \"" +
                     std::string(keyword) + "\"");
    }
    // Runs after the narrowing, so parts on the same data are checked against the reduced context.
    parts(m, at, context);
  }

  // The parts of a schema, in the order ajv compiles them: the reference and the parts on the
  // same data first (which keep the context), then those of items and of properties.
  void parts(const ScriptMap &m, const std::string &at, const std::vector<std::string> &context) {
    if (const Dynamic *ref = given(m, "$ref"); ref && string_of(*ref))
      reference(string_of(*ref)->view());
    const auto each = [&](std::string_view key, const std::vector<std::string> &ctx) {
      if (const Dynamic *list = given(m, key); list && list->is(Kind::array)) {
        std::size_t i = 0;
        for (const Dynamic &element : list->as_array())
          visit(element, at + "/" + std::string(key) + "/" + std::to_string(i++), ctx);
      }
    };
    const auto one = [&](std::string_view key, const std::vector<std::string> &ctx) {
      if (const Dynamic *v = given(m, key))
        visit(*v, at + "/" + std::string(key), ctx);
    };
    // The entries of dependencies describe the same object and keep the context, and those that
    // are lists of names are skipped. Entries of the other two keywords describe inner values and
    // start with no types.
    const auto named = [&](std::string_view key, bool same_data) {
      if (const Dynamic *v = given(m, key); v && object_of(*v))
        for (const auto &e : object_of(*v)->entries())
          if (!same_data || object_of(e.value))
            visit(e.value, at + "/" + std::string(key) + "/" + e.key.str(),
                  same_data ? context : std::vector<std::string>{});
    };
    one("not", context);
    each("anyOf", context);
    each("oneOf", context);
    each("allOf", context);
    // then and else are visited only beside an if.
    if (given(m, "if")) {
      one("if", context);
      one("then", context);
      one("else", context);
    }
    // additionalItems is visited only when items is a list. The order of the calls from here on
    // sets the order of the warnings.
    const Dynamic *items = given(m, "items");
    if (items && items->is(Kind::array))
      one("additionalItems", {});
    if (items && items->is(Kind::array))
      each("items", {});
    else
      one("items", {});
    one("contains", {});
    // Property names are always strings, so "minLength" and the like need no type of their own in
    // this schema.
    one("propertyNames", {"string"});
    one("additionalProperties", {});
    named("dependencies", true);
    named("properties", false);
    named("patternProperties", false);
  }
};

} // namespace

// Returns the first complaint about the schema's own form, or nothing. It checks the keys of a
// schema before it goes into its parts, and path grows with each level, so a nested fault reads
// "data/properties/a/type". The root has the empty path.
std::optional<std::string> schema_check(const Dynamic &schema_value, bool strict,
                                        const std::string &path) {
  const Dynamic &schema = read_through(schema_value);
  if (schema.is_bool())
    return std::nullopt;
  const ScriptMap *m = object_of(schema);
  // ajv's texts: its own check of the root, then its meta-schema's first complaint.
  if (!m && path.empty() && !schema.is(Kind::array))
    return std::string("schema must be object or boolean");
  if (!m)
    return "schema is invalid: data" + path + " must be object,boolean";
  // The keys are taken in the schema's own order, so with several faults the earliest key decides
  // the message. Unknown keywords matter only in strict mode, type names in both.
  for (const auto &e : m->entries()) {
    const std::string_view key = e.key.view();
    if (strict && std::ranges::find(known_keywords, key) == std::end(known_keywords))
      return "strict mode: unknown keyword: \"" + std::string(key) + "\"";
    if (key != "type")
      continue;
    const Dynamic &t = read_through(e.value);
    bool ok = true;
    if (t.is(Kind::array)) {
      // An empty list names no type: the ajv of both peers' sandboxes refuses it too.
      ok = !t.as_array().empty();
      for (const Dynamic &n : t.as_array())
        ok = ok && type_name_known(read_through(n));
    } else {
      ok = type_name_known(t);
    }
    if (!ok)
      return "schema is invalid: data" + path + "/type must be equal to one of the allowed values";
  }
  // A list of item schemas is left alone; any other value must be a schema, as ajv says.
  for (std::string_view k : {"items", "additionalProperties", "not"})
    if (const Dynamic *v = member(*m, k); v && !(k == "items" && v->is(Kind::array)))
      if (auto bad = schema_check(*v, strict, path + "/" + std::string(k)))
        return bad;
  // Each entry is a schema under a free name, so the name itself is not held against
  // known_keywords. A value that is no object is passed over without complaint.
  for (std::string_view k : {"properties", "patternProperties", "definitions", "$defs"})
    if (const Dynamic *v = member(*m, k); v && object_of(*v))
      for (const auto &e : object_of(*v)->entries())
        if (auto bad =
                schema_check(e.value, strict, path + "/" + std::string(k) + "/" + e.key.str()))
          return bad;
  for (std::string_view k : {"allOf", "anyOf", "oneOf"})
    if (const Dynamic *v = member(*m, k); v && v->is(Kind::array)) {
      // The counter becomes part of the path, so the second branch of anyOf is reported under
      // "/anyOf/1".
      std::size_t i = 0;
      for (const Dynamic &element : v->as_array())
        if (auto bad = schema_check(element, strict,
                                    path + "/" + std::string(k) + "/" + std::to_string(i++)))
          return bad;
    }
  return std::nullopt;
}

// Builds a converted copy and leaves its input alone. It goes into arrays through items and into
// objects through properties; arrays and objects themselves are not converted to another type. It
// follows no references.
Dynamic schema_coerce_types(const Dynamic &value_in, const Dynamic &schema_value) {
  const Dynamic &value = read_through(value_in);
  const ScriptMap *schema = object_of(schema_value);
  if (!schema)
    return value.clone();
  if (value.is(Kind::array)) {
    // A list of item schemas, or no items at all, leaves the array as it is.
    const Dynamic *items = member(*schema, "items");
    if (!items || !object_of(*items))
      return value.clone();
    Array out;
    for (const Dynamic &element : value.as_array())
      out.push_back(schema_coerce_types(element, *items));
    return Dynamic::from_array(std::move(out));
  }
  if (const ScriptMap *object = object_of(value)) {
    // Starts from a full copy, so keys the schema does not declare survive. Declared keys that the
    // object lacks are not added.
    ScriptMap out = object->clone();
    if (const Dynamic *props = member(*schema, "properties"); props && object_of(*props))
      for (const auto &p : object_of(*props)->entries())
        if (Dynamic *slot = out.find(p.key.view()))
          *slot = schema_coerce_types(*slot, p.value);
    return Dynamic::from_map(std::move(out));
  }
  // As ajv, a list of types is tried in its order when the value is none of them.
  const Dynamic *type = member(*schema, "type");
  // The views point into the schema's strings, which outlive this call.
  std::vector<std::string_view> names;
  if (const ImmutableString *name = type ? string_of(*type) : nullptr)
    names.push_back(name->view());
  else if (type && type->is(Kind::array))
    for (const Dynamic &n : type->as_array())
      if (const ImmutableString *name = string_of(read_through(n)))
        names.push_back(name->view());
  // This must come before any conversion: "5" with ["number","string"] already matches and stays a
  // string.
  if (std::ranges::any_of(names, [&](std::string_view n) { return type_matches(value, n); }))
    return value.clone();
  // The first type that can take the value wins: true with ["integer","string"] becomes 1. For
  // "integer", "12" becomes 12.
  for (std::string_view n : names)
    if (auto converted = coerce_scalar(value, n))
      return std::move(*converted);
  // A value that no type can take, such as "abc" for "number", comes back unchanged, so a later
  // validation can report it.
  return value.clone();
}

// Walks the schema from the root with an empty context and returns the warnings in the order they
// were found. No data is involved, and an empty list means no complaint.
std::vector<std::string> ajv_strict_type_warnings(const Dynamic &schema) {
  StrictTypes check{Validator{schema, {}, {}}, {}, {}, {}, 0};
  if (const ScriptMap *m = object_of(schema))
    if (const Dynamic *id = member(*m, "$id"); id && string_of(*id)) {
      check.base = string_of(*id)->str();
      // Each place already starts with "#", so a trailing one on the $id is taken off to keep it
      // from appearing twice.
      if (check.base.ends_with('#'))
        check.base.pop_back();
    }
  // The root counts as compiled from the start, so a reference to "#" does not check it again. The
  // address must be the one resolve returns, hence read_through.
  check.compiled.push_back(&read_through(schema));
  check.visit(schema, "#", {});
  return std::move(check.lines);
}

} // namespace selvor::script::schema
