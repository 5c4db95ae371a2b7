// xml2js's parseString and xml_to_json over one small reader: no DTD, no entities beyond the
// five named ones and character references, nothing fetched.
#include "script/node/node_modules.h"

#include "base/try.h"
#include "domain/text/ascii.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/native_flags.h"
#include "script/run/value_text.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <algorithm>
#include <charconv>

namespace selvor::script::node {

using scrivel::Array;
using scrivel::Dynamic;
using scrivel::ImmutableString;
using scrivel::Kind;
using scrivel::ScriptMap;

namespace {

struct Options {
  // These defaults hold when an option is not given. With explicit_array, "<r><a>1</a></r>" reads
  // as {r: {a: ["1"]}}; without it, as {r: {a: "1"}}.
  bool explicit_array = true, explicit_root = true, merge_attrs = false, ignore_attrs = false,
       trim = false, normalize = false, explicit_charkey = false;
  std::string attrkey = "$", charkey = "_";
  std::optional<Dynamic> empty_tag;
};

// An element whose end tag has not come yet. Text from before, between and behind its children
// runs together in text, while children holds values that build_value has already finished, in
// document order.
struct OpenElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;
  std::vector<std::pair<std::string, Dynamic>> children;
  // Makes blank text count when it came from a CDATA section. Otherwise blank text is dropped
  // beside attributes or children and gives way to emptyTag.
  bool cdata = false;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool blank(std::string_view s) {
  for (char c : s)
    if (!is_space(c))
      return false;
  return true;
}

// XML's white space.
std::string_view trim(std::string_view s) { return trim_ascii(s, " \t\n\r"); }

// A value that is no map leaves the defaults in place. Flags are taken over when they are real
// booleans, so explicitArray = 0 changes nothing, while the two key names accept the text of
// whatever value they are given.
Options xml_read_options(const Dynamic &value) {
  Options o;
  const ScriptMap *m = map_of(value);
  if (!m)
    return o;
  auto flag = [&](std::string_view key, bool &into) {
    if (const Dynamic *v = m->find(key); v && read_through(*v).is_bool())
      into = read_through(*v).as_bool();
  };
  flag("explicitArray", o.explicit_array);
  flag("explicitRoot", o.explicit_root);
  flag("mergeAttrs", o.merge_attrs);
  flag("ignoreAttrs", o.ignore_attrs);
  flag("trim", o.trim);
  flag("normalize", o.normalize);
  flag("explicitCharkey", o.explicit_charkey);
  if (const Dynamic *v = m->find("attrkey"))
    o.attrkey = script_value_to_text(read_through(*v));
  if (const Dynamic *v = m->find("charkey"))
    o.charkey = script_value_to_text(read_through(*v));
  if (const Dynamic *v = m->find("emptyTag"))
    o.empty_tag = read_through(*v).clone();
  return o;
}

// Takes what stands between "&" and ";", so "lt", "#65" and "#x41" are known. The hex mark must be
// a lower-case "x". None tells decode_xml_entities to leave the reference as it is written.
std::optional<char32_t> reference_value(std::string_view name) {
  if (name == "lt")
    return U'<';
  if (name == "gt")
    return U'>';
  if (name == "amp")
    return U'&';
  if (name == "quot")
    return U'"';
  if (name == "apos")
    return U'\'';
  if (!name.starts_with('#'))
    return std::nullopt;
  name.remove_prefix(1);
  int base = 10;
  if (name.starts_with('x')) {
    base = 16;
    name.remove_prefix(1);
  }
  if (name.empty())
    return std::nullopt;
  std::uint32_t v = 0;
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), v, base);
  // from_chars stops quietly at the first foreign character, so the end must be checked too, or
  // "#12a" would pass as 12. Surrogates and values above 0x10FFFF are no characters that UTF-8 can
  // hold.
  if (ec != std::errc() || end != name.data() + name.size() || v > 0x10FFFF ||
      (v >= 0xD800 && v <= 0xDFFF))
    return std::nullopt;
  return static_cast<char32_t>(v);
}

// A run of white space is remembered and written as one space when the next character arrives, so
// "a \n b" gives "a b". Trimming first keeps a space from being written at the front.
std::string normalize_space(std::string_view s) {
  std::string out;
  bool gap = false;
  for (char c : trim(s)) {
    if (is_space(c)) {
      gap = true;
      continue;
    }
    if (gap)
      out += ' ';
    gap = false;
    out += c;
  }
  return out;
}

// Gathers attributes, grouped children and text, then picks the shape: plain text when there is
// nothing else, a map otherwise, and emptyTag or the blank text when nothing counts. The children
// are moved out, so an element can be built once.
Dynamic build_value(OpenElement &e, const Options &o) {
  ScriptMap m;
  if (!o.ignore_attrs && !e.attributes.empty()) {
    // An attribute id="1" becomes {id: ["1"]} when merged, in an array as a child would be under
    // explicit_array. Not merged, it sits under attrkey, as {$: {id: "1"}}.
    if (o.merge_attrs) {
      for (auto &[k, v] : e.attributes) {
        if (o.explicit_array) {
          Array one;
          one.push_back(Dynamic::from_text(v));
          m.set(ImmutableString(k), Dynamic::from_array(std::move(one)));
        } else {
          m.set(ImmutableString(k), Dynamic::from_text(v));
        }
      }
    } else {
      ScriptMap attrs;
      for (auto &[k, v] : e.attributes)
        attrs.set(ImmutableString(k), Dynamic::from_text(v));
      m.set(ImmutableString(o.attrkey), Dynamic::from_map(std::move(attrs)));
    }
  }
  // A vector searched by name keeps the order of first appearance: children a, b, a give the group
  // a with two values, then b.
  std::vector<std::pair<std::string, Array>> groups;
  for (auto &[name, value] : e.children) {
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == name; });
    if (it == groups.end()) {
      groups.emplace_back(name, Array());
      // emplace_back may move the vector's storage, so the iterator has to be taken anew.
      it = groups.end() - 1;
    }
    it->second.push_back(std::move(value));
  }
  for (auto &[name, values] : groups) {
    // Without explicit_array the shape depends on the count: one child gives its bare value, two
    // of the same name give an array.
    if (!o.explicit_array && values.size() == 1)
      m.set(ImmutableString(name), std::move(values.front()));
    else
      m.set(ImmutableString(name), Dynamic::from_array(std::move(values)));
  }
  // The test runs on the raw text, before trimming, so line breaks and indentation between
  // children do not produce a text entry.
  if (!blank(e.text) || e.cdata) {
    std::string text = e.text;
    if (o.trim)
      text = std::string(trim(text));
    if (o.normalize)
      text = normalize_space(text);
    // Text beside attributes or children needs a key of its own: <a x="1">t</a> gives {_: "t", $:
    // {x: "1"}}, while <a>t</a> is just "t".
    if (!m.empty() || o.explicit_charkey) {
      // xml2js puts the text first, before attributes and children.
      ScriptMap with_text;
      with_text.set(ImmutableString(o.charkey), Dynamic::from_text(text));
      // An attribute or child named like charkey is left out here, so the element's own text keeps
      // that key.
      for (auto &entry : m.entries())
        if (entry.key.view() != o.charkey)
          with_text.set(entry.key, std::move(entry.value));
      return Dynamic::from_map(std::move(with_text));
    }
    return Dynamic::from_text(text);
  }
  if (!m.empty())
    return Dynamic::from_map(std::move(m));
  // Each empty element gets its own clone, as the same option value serves the whole document.
  if (o.empty_tag)
    return o.empty_tag->clone();
  // What arrives here is blank: "" for <a/>, and the white space as written, not trimmed, for <a>
  // </a>.
  return Dynamic::from_text(e.text);
}

} // namespace

// Goes through the text once and does not read its own output again, so "&amp;lt;" gives "&lt;"
// and not "<".
std::string decode_xml_entities(std::string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    const std::size_t semi = s.find(';', i);
    // The limit counts "&" and ";" as well; "&#x10FFFF;" has 10 bytes. A semicolon farther off
    // does not belong to this "&".
    if (semi != std::string_view::npos && semi - i + 1 <= 11)
      if (auto c = reference_value(s.substr(i + 1, semi - i - 1))) {
        append_utf8(out, *c);
        i = semi + 1;
        continue;
      }
    // An unknown reference keeps its "&" and reading resumes at the next byte, so "a & b" and
    // "&foo;" come out unchanged.
    out += '&';
    ++i;
  }
  return out;
}

// Reads in one pass with a stack of open elements. Text goes to the innermost one; an end tag pops
// its element, builds the value and hands it to the parent, or makes it the root when the stack is
// empty.
std::expected<Dynamic, Error> xml_to_js_object(std::string_view text, const Dynamic &options) {
  const Options o = xml_read_options(options);
  std::vector<OpenElement> stack;
  std::optional<std::pair<std::string, Dynamic>> root;
  // The element must already be off the stack, or never have been on it, because the top of the
  // stack is taken as its parent.
  auto attach = [&](OpenElement &e) {
    Dynamic value = build_value(e, o);
    if (stack.empty())
      root.emplace(e.name, std::move(value));
    else
      stack.back().children.emplace_back(e.name, std::move(value));
  };
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t lt = text.find('<', at);
    std::string_view before = text.substr(at, lt == std::string_view::npos ? lt : lt - at);
    if (!stack.empty())
      stack.back().text += decode_xml_entities(before);
    else if (!blank(before))
      // xml2js's words: which message depends on whether the root has closed yet.
      return std::unexpected(root ? "Text data outside of root node."
                                  : "Non-whitespace before first tag.");
    if (lt == std::string_view::npos)
      break;
    std::string_view rest = text.substr(lt);
    // CDATA and comments are tested before the general "<!" case, which would match them too and
    // end them at the first ">" in their content.
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t end = rest.find("]]>");
      if (end == std::string_view::npos)
        return std::unexpected("Unclosed CDATA section");
      if (stack.empty())
        return std::unexpected("CDATA outside of root node");
      // CDATA content is taken as it stands, without decoding references. The 9 is the length of
      // "<![CDATA[", and end counts from the start of rest.
      stack.back().text += rest.substr(9, end - 9);
      stack.back().cdata = true;
      at = lt + end + 3;
      continue;
    }
    if (rest.starts_with("<!--")) {
      // The search starts behind the opening mark, so the dashes in "<!-->" do not close the
      // comment they open.
      const std::size_t end = rest.find("-->", 4);
      if (end == std::string_view::npos)
        return std::unexpected("Unclosed comment");
      at = lt + end + 3;
      continue;
    }
    if (rest.starts_with("<?") || rest.starts_with("<!")) {
      const std::size_t end = rest.find('>');
      if (end == std::string_view::npos)
        return std::unexpected("Unclosed declaration");
      at = lt + end + 1;
      continue;
    }
    // Looks for the ">" that ends the tag and skips those inside quotes, as in <a t="x>y">.
    char quote = 0;
    std::size_t end = 1;
    for (; end < rest.size(); ++end) {
      const char c = rest[end];
      if (quote) {
        if (c == quote)
          quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
    }
    if (end >= rest.size())
      return std::unexpected("Unclosed tag");
    std::string_view content = rest.substr(1, end - 1);
    // Set before the tag is handled, so the branches below can continue and still resume behind
    // it.
    at = lt + end + 1;
    if (content.starts_with('/')) {
      if (stack.empty()) // xml2js's words for a close tag with nothing open
        return std::unexpected("Unmatched closing tag: " + std::string(trim(content.substr(1))));
      OpenElement e = std::move(stack.back());
      stack.pop_back();
      // White space around the name is ignored, so "</a >" closes a.
      if (e.name != trim(content.substr(1)))
        return std::unexpected("Unexpected close tag\nLine: 0\nColumn: 0\nChar: " +
                               std::string(content.substr(1)));
      attach(e);
      continue;
    }
    // Noted before the slash is removed, since "br/" must give the name "br".
    const bool self_closing = content.ends_with('/');
    while (content.ends_with('/'))
      content.remove_suffix(1);
    OpenElement e;
    std::size_t name_end = 0;
    while (name_end < content.size() && !is_space(content[name_end]))
      ++name_end;
    e.name = std::string(content.substr(0, name_end));
    std::string_view attrs = trim(content.substr(name_end));
    // Each round takes one name="value" pair off the front, with either kind of quote and with
    // white space allowed around the "=". What remains begins at the next name.
    while (!attrs.empty()) {
      const std::size_t eq = attrs.find('=');
      if (eq == std::string_view::npos)
        return std::unexpected("Attribute without value: " + std::string(attrs));
      std::string name(trim(attrs.substr(0, eq)));
      std::size_t v = eq + 1;
      while (v < attrs.size() && is_space(attrs[v]))
        ++v;
      if (v >= attrs.size() || (attrs[v] != '"' && attrs[v] != '\''))
        return std::unexpected("Unquoted attribute value");
      const std::size_t close = attrs.find(attrs[v], v + 1);
      if (close == std::string_view::npos)
        return std::unexpected("Unterminated attribute value");
      e.attributes.emplace_back(std::move(name),
                                decode_xml_entities(attrs.substr(v + 1, close - v - 1)));
      attrs = attrs.substr(close + 1);
      while (!attrs.empty() && is_space(attrs.front()))
        attrs.remove_prefix(1);
    }
    // xml2js keeps the first root and passes over what follows it.
    if (root && stack.empty())
      continue;
    // A self-closing element has no end tag to wait for, so it is built at once and does not enter
    // the stack.
    if (self_closing)
      attach(e);
    else
      stack.push_back(std::move(e));
  }
  if (!stack.empty())
    return std::unexpected("Unclosed root tag");
  // An empty document reads as null, as xml2js gives it.
  if (!root)
    return js_null();
  // <r>1</r> gives "1" here and {r: "1"} with explicit_root.
  if (!o.explicit_root)
    return std::move(root->second);
  ScriptMap out;
  out.set(ImmutableString(root->first), std::move(root->second));
  return Dynamic::from_map(std::move(out));
}

namespace {

using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::NativeResult;

// xml_to_json(text): text that is no XML gives an empty map, the reader's message dropped.
NativeResult f_xml_to_json(const CallContext &, CallArgs a) {
  // Holds no map, so xml_read_options returns its defaults.
  static const Dynamic none;
  auto r = xml_to_js_object(a[0]->as_string().view(), none);
  return r ? std::move(*r) : Dynamic::from_map(ScriptMap());
}

// xml_to_json(text, options), what translated scripts call: text that is no XML is an error,
// in the words xml2js's callback receives, so a script's try/catch sees why.
NativeResult f_xml_to_json_options(const CallContext &, CallArgs a) {
  auto r = xml_to_js_object(a[0]->as_string().view(), *a[1]);
  if (!r)
    return std::unexpected(js_error("Error: " + r.error().message));
  return std::move(*r);
}

// A parse error does not fail this call: the callback gets ("Error: ...", undefined), or (null,
// result) when the text was read. It is called before this function returns, and its return value
// is not used.
NativeResult f_xml2js_parse(const CallContext &ctx, CallArgs a) {
  static const Dynamic none;
  const Dynamic &opts = read_through(*a[1]);
  auto r =
      xml_to_js_object(script_value_to_text(read_through(*a[0])), opts.is(Kind::map) ? opts : none);
  std::vector<Dynamic> args;
  // No error is null, as xml2js calls back.
  if (r) {
    args.push_back(js_null());
    args.push_back(std::move(*r));
  } else {
    args.push_back(Dynamic::from_text("Error: " + r.error().message));
    args.push_back(Dynamic());
  }
  SELVOR_TRY(call_with_this(ctx, read_through(*a[2]).as_fn_ptr(), nullptr, std::move(args)));
  return Dynamic();
}

namespace T = scrivel::type_ids;
using native_flags::V;
// The two xml_to_json entries differ in their parameter count, and with it in what they do on text
// that cannot be read.
const scrivel::NativeFnDesc node_xml_table[] = {
    {"xml_to_json", f_xml_to_json, V, 1, {T::string}},
    {"xml_to_json", f_xml_to_json_options, V, 2, {T::string, T::map}},
    {"xml2js_parse", f_xml2js_parse, V, 3, {T::any, T::any, T::fn_ptr}},
};

} // namespace

std::span<const scrivel::NativeFnDesc> node_xml_functions() { return node_xml_table; }

} // namespace selvor::script::node
