/*
 * Turns chai assertions in a JavaScript syntax tree into Scrivel text built around chai_expect. An
 * expect chain goes through flatten, which lists its names and calls from the innermost outwards,
 * and then render_chai_chain, which checks the opening call and writes the steps back as text. The
 * assert methods take another path: a table of chain templates, filled in for a single call or
 * turned into a map of functions when chai itself is used as a value. A chain that cannot be
 * rendered leaves a diagnostic, and lower_assertion_statement records the diagnostics mark before
 * it lowers anything, so that this one can replace those of the chain's parts.
 */
#include "script/translate/lowering/chai.h"

#include "script/translate/lowering/emitters.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace selvor::bruno_script {
namespace {

using js::kNoNode;

// One assert method as an expect chain: the text that follows chai_expect(...) and how many values
// it takes. In equal(a, b, "msg") only b counts as a value; a is the subject and the message is
// extra.
struct AssertRow {
  // One or two names; an unused second name is empty.
  std::array<std::string_view, 2> methods;
  // %0 and %1 stand for the first and second value. The placeholders used have to agree with
  // `values`, which decides how many are filled in.
  std::string_view chain;
  int values;
};

// ok has to stay the first row, because chai_object_value makes the function for a bare
// assert(...) from whichever row comes first. `values` may not go past 2, as
// lower_chai_assert_call fills no placeholder after %1.
const std::vector<AssertRow> &assert_rows() {
  static const std::vector<AssertRow> rows = {
      {{"ok", "isOk"}, "to.be.ok", 0},
      {{"notOk", "isNotOk"}, "to.not.be.ok", 0},
      {{"equal"}, "to.assert_equal_loose(%0, false)", 1},
      {{"notEqual"}, "to.assert_equal_loose(%0, true)", 1},
      {{"strictEqual"}, "to.equal(%0)", 1},
      {{"notStrictEqual"}, "to.not.equal(%0)", 1},
      {{"deepEqual", "deepStrictEqual"}, "to.eql(%0)", 1},
      {{"notDeepEqual", "notDeepStrictEqual"}, "to.not.eql(%0)", 1},
      {{"isTrue"}, "to.be.true_", 0},
      {{"isNotTrue"}, "to.not.be.true_", 0},
      {{"isFalse"}, "to.be.false_", 0},
      {{"isNotFalse"}, "to.not.be.false_", 0},
      // chai's assert words these as equal(null): "expected 1 to equal null".
      {{"isNull"}, "to.equal(js_null())", 0},
      {{"isNotNull"}, "to.not.equal(js_null())", 0},
      {{"isUndefined"}, "to.equal(())", 0},
      {{"isDefined"}, "to.not.equal(())", 0},
      {{"exists"}, "to.exist", 0},
      {{"notExists"}, "to.not.exist", 0},
      {{"isNaN"}, "to.be.NaN", 0},
      {{"isNotNaN"}, "to.not.be.NaN", 0},
      {{"isFinite"}, "to.be.finite", 0},
      {{"isObject"}, "to.be.a(\"object\")", 0},
      {{"isNotObject"}, "to.not.be.a(\"object\")", 0},
      {{"isString"}, "to.be.a(\"string\")", 0},
      {{"isNotString"}, "to.not.be.a(\"string\")", 0},
      {{"isNumber"}, "to.be.a(\"number\")", 0},
      {{"isNotNumber"}, "to.not.be.a(\"number\")", 0},
      {{"isBoolean"}, "to.be.a(\"boolean\")", 0},
      {{"isNotBoolean"}, "to.not.be.a(\"boolean\")", 0},
      {{"isFunction"}, "to.be.a(\"function\")", 0},
      {{"isNotFunction"}, "to.not.be.a(\"function\")", 0},
      {{"isArray"}, "to.be.an(\"array\")", 0},
      {{"isNotArray"}, "to.not.be.an(\"array\")", 0},
      {{"typeOf"}, "to.be.a(%0)", 1},
      {{"notTypeOf"}, "to.not.be.a(%0)", 1},
      {{"instanceOf"}, "to.be.instanceOf(%0)", 1},
      {{"notInstanceOf"}, "to.not.be.instanceOf(%0)", 1},
      {{"isAbove"}, "to.be.above(%0)", 1},
      {{"isBelow"}, "to.be.below(%0)", 1},
      {{"isAtLeast"}, "to.be.least(%0)", 1},
      {{"isAtMost"}, "to.be.most(%0)", 1},
      {{"closeTo", "approximately"}, "to.be.closeTo(%0, %1)", 2},
      {{"match"}, "to.match_(%0)", 1},
      {{"notMatch"}, "to.not.match_(%0)", 1},
      {{"include"}, "to.include(%0)", 1},
      {{"notInclude"}, "to.not.include(%0)", 1},
      {{"deepInclude"}, "to.deep.include(%0)", 1},
      {{"notDeepInclude"}, "to.not.deep.include(%0)", 1},
      {{"property"}, "to.have.property(%0)", 1},
      {{"notProperty"}, "to.not.have.property(%0)", 1},
      {{"propertyVal"}, "to.have.property(%0, %1)", 2},
      {{"propertyNotVal"}, "to.not.have.property(%0, %1)", 2},
      {{"lengthOf"}, "to.have.lengthOf(%0)", 1},
      {{"empty", "isEmpty"}, "to.be.empty", 0},
      {{"notEmpty", "isNotEmpty"}, "to.not.be.empty", 0},
      {{"sameMembers"}, "to.have.same.members(%0)", 1},
      {{"includeMembers"}, "to.include.members(%0)", 1},
      {{"notIncludeMembers"}, "to.not.include.members(%0)", 1},
  };
  return rows;
}

// The search goes on after the inserted text, so a replacement that contains `what` is not
// replaced again: %0 with "a%0" gives "a%0" and stops there. `what` must not be empty: an empty
// text is found at every position and the loop would not end.
std::string replace_all(std::string text, std::string_view what, const std::string &with) {
  std::size_t at = 0;
  while ((at = text.find(what, at)) != std::string::npos) {
    text.replace(at, what.size(), with);
    at += with.size();
  }
  return text;
}

// An empty list gives empty text, so a call without arguments comes out as ().
std::string chai_join(const std::vector<std::string> &items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i == 0 ? "" : ", ") + items[i];
  return out;
}

// Recurses into the receiver before adding its own step, so `out` ends up in source order.
// `patterns` chooses how call arguments and computed keys are lowered. A root that is neither a
// name, a member nor a call adds no segment.
void flatten(LoweringContext &ctx, NodeId id, bool patterns, std::vector<ChainSegment> &out) {
  if (id == kNoNode)
    return;
  const NestingGuard guard(ctx);
  const JsNode &n = ctx.node(id);
  if (guard.too_deep())
    return;
  auto lower = [&](NodeId e) {
    return patterns ? lower_regexp_argument(ctx, e) : lower_expression(ctx, e);
  };
  switch (n.kind) {
  case JsKind::Identifier:
    out.push_back({false, n.text, {}});
    return;
  case JsKind::MemberExpression:
    // Returns before the receiver is walked, so a member without a property adds nothing at all.
    if (n.b == kNoNode)
      return;
    flatten(ctx, n.a, patterns, out);
    // The leading bracket is what read_segments and render_chai_chain later go by to tell a
    // computed step from a plain name: a[i] gives "a" and then "[i]".
    if (n.has(js::flag::computed))
      out.push_back({false, "[" + lower(n.b) + "]", {}});
    else
      out.push_back({false, ctx.node(n.b).text, {}});
    return;
  case JsKind::CallExpression: {
    // The callee gets a list of its own because its last segment is looked at, and then turned
    // into the call, before anything reaches `out`.
    std::vector<ChainSegment> callee;
    flatten(ctx, n.a, patterns, callee);
    // instanceOf(Array): a built-in class is named, as the instanceof operator names it.
    const bool instance_word = !callee.empty() && (callee.back().name == "instanceOf" ||
                                                   callee.back().name == "instanceof");
    std::vector<std::string> args;
    for (NodeId a : ctx.list(n)) {
      const JsNode &arg = ctx.node(a);
      if (arg.kind == JsKind::SpreadElement)
        continue;
      // Only the first argument is treated this way, and only while the script declares no such
      // name itself: a user's own Array is lowered as an ordinary expression.
      if (instance_word && args.empty() && arg.kind == JsKind::Identifier &&
          !scope_declares_name(ctx, arg.text) && is_builtin_class_name(arg.text))
        args.push_back(quote_script_string(arg.text));
      else
        args.push_back(lower(a));
    }
    // throw("Error"): chai reads a text as the message to find, whatever class it names; the
    // name Error lowers to that same text, so the text goes in the message's place.
    const bool throw_word =
        !callee.empty() && (callee.back().name == "throw" || callee.back().name == "throws" ||
                            callee.back().name == "Throw");
    // The kind is checked on the syntax node, since `args` holds lowered text by now.
    // throw("boom") becomes throw((), "boom"); the braces copy args[0] before the assignment
    // replaces the list.
    if (throw_word && !args.empty() && n.list_size > 0 &&
        ctx.node(ctx.list(n)[0]).kind == JsKind::StringLiteral)
      args = {"()", args[0]};
    // The called expression gave no segment, so the call gets a stand-alone name. As the first
    // segment it is not "expect", and render_chai_chain turns such a chain down.
    if (callee.empty()) {
      out.push_back({true, "call", std::move(args)});
      return;
    }
    // f(a)(b): the second call has no name of its own.
    if (callee.back().call) {
      out.insert(out.end(), std::make_move_iterator(callee.begin()),
                 std::make_move_iterator(callee.end()));
      out.push_back({true, "", std::move(args)});
      return;
    }
    // The last name and the call merge into one segment: to.equal(1) arrives as to, equal and
    // leaves as to, equal(1).
    ChainSegment last = std::move(callee.back());
    callee.pop_back();
    last.call = true;
    last.args = std::move(args);
    out.insert(out.end(), std::make_move_iterator(callee.begin()),
               std::make_move_iterator(callee.end()));
    out.push_back(std::move(last));
    return;
  }
  default:
    return;
  }
}

void unsupported_chain(LoweringContext &ctx, std::uint32_t start, std::uint32_t end,
                       std::string_view what) {
  // Diagnostics reported for parts of the chain since the mark give way to the one for the whole
  // chain. With the mark at 3 and 5 recorded, the list is cut to 3 and ends up with 4.
  if (ctx.diagnostics->size() > ctx.diagnostics_mark)
    ctx.diagnostics->resize(ctx.diagnostics_mark);
  add_diagnostic(ctx, {start, end},
                 "unsupported " + std::string(what) + ": " +
                     source_snippet(ctx.source, {start, end}));
}

} // namespace

// Gathers keys into batches, each written as one read. For head a and the steps b, [i], length, c:
// b and i are read together with `bracketed` 2 (bit 1, for i), js_length wraps that, and c is read
// from the result. The range must hold no calls, because `call` is not looked at here.
std::string read_segments(std::string head, const ChainSegment *first, const ChainSegment *last) {
  std::string keys;
  std::uint64_t bracketed = 0;
  std::size_t count = 0;
  auto flush = [&] {
    // With no key waiting the head stays as it is, so an empty range returns it unchanged.
    if (count > 0)
      head = js_read_text(head, keys, bracketed);
    keys.clear();
    bracketed = 0;
    count = 0;
  };
  for (const ChainSegment *s = first; s != last; ++s) {
    // The keys gathered so far must be read first, as the length is that of their result. A
    // computed ["length"] carries its brackets in the name and is read as an ordinary key.
    if (s->name == "length") {
      flush();
      head = fmt::format("js_length({})", head);
      continue;
    }
    keys += count == 0 ? "" : ", ";
    if (s->name.starts_with('[')) {
      keys += s->name.substr(1, s->name.size() - 2);
      // The bit is the key's place within its batch, which is why flush clears the mask together
      // with the count.
      bracketed |= std::uint64_t{1} << count;
    } else {
      keys += quote_script_string(property_name(s->name));
    }
    // A full batch becomes the head of the next, so 40 keys give a read of 32 inside a read of 8.
    // The limit also keeps the shift above within the 64 bits of the mask.
    if (++count == 32)
      flush();
  }
  flush();
  return head;
}

std::vector<ChainSegment> flatten_call_chain(LoweringContext &ctx, NodeId id) {
  std::vector<ChainSegment> out;
  flatten(ctx, id, false, out);
  return out;
}

std::vector<ChainSegment> flatten_call_chain_patterns(LoweringContext &ctx, NodeId id) {
  std::vector<ChainSegment> out;
  flatten(ctx, id, true, out);
  return out;
}

// Takes the segments by value because it rewrites them: the opening is brought to the form
// expect(...), then each later step is appended as a member or a call. Each way out without a text
// goes through unsupported_chain first.
std::optional<std::string> render_chai_chain(LoweringContext &ctx,
                                             std::vector<ChainSegment> segments, NodeId node) {
  const JsNode &n = ctx.node(node);
  // Postman chains are brought to the common form. pm.response.to.have.status(200) loses pm and
  // response and gets expect(js_member_base(pm.response, "to")) in front; "to" itself stays as the
  // first word after it. pm.expect(x) merely loses pm.
  if (postman_mode_flag() && segments.size() >= 2 && !segments[0].call) {
    if (segments.size() >= 3 && !segments[1].call && !segments[2].call &&
        segments[0].name == "pm" &&
        (segments[1].name == "request" || segments[1].name == "response")) {
      ChainSegment subject{true,
                           "expect",
                           {"js_member_base(pm." + segments[1].name + ", " +
                            quote_script_string(segments[2].name) + ")"}};
      segments.erase(segments.begin(), segments.begin() + 2);
      segments.insert(segments.begin(), std::move(subject));
    } else if (segments[0].name == "pm" && segments[1].call && segments[1].name == "expect") {
      segments.erase(segments.begin());
    }
  }
  // expect() without an argument is turned down too, as there is no subject to write.
  if (segments.empty() || !segments[0].call || segments[0].name != "expect" ||
      segments[0].args.empty()) {
    unsupported_chain(ctx, n.start, n.end, "chai matcher");
    return std::nullopt;
  }
  // A pattern subject is a RegExp object, as chai shows and checks it.
  for (std::string &arg : segments[0].args)
    arg = materialize_regexp_marker(arg);
  std::string text = "chai_expect(" + chai_join(segments[0].args) + ")";
  // Scrivel evaluates a method's arguments before its receiver, JavaScript the value given to
  // expect first: a matcher argument that calls anything waits for the subject.
  std::string subject;
  // This looks at the lowered text, so a quoted text with a parenthesis in it counts as a call as
  // well; that costs an extra variable and changes nothing else.
  const bool calling_argument =
      std::any_of(segments.begin() + 1, segments.end(), [](const ChainSegment &s) {
        return s.call && std::any_of(s.args.begin(), s.args.end(), [](const std::string &a) {
                 return a.find('(') != std::string::npos;
               });
      });
  if (calling_argument) {
    subject = temp_name(ctx, "subject");
    // After the swap `text` holds the variable's name and `subject` the chai_expect call, so the
    // steps below are appended to the name. With T as that name, expect(x).to.equal(f()) ends as
    // ({ let T = chai_expect(x); T.to.equal(f()) }).
    text.swap(subject);
    subject = "let " + text + " = " + subject + "; ";
  }
  for (std::size_t i = 1; i < segments.size(); ++i) {
    ChainSegment &s = segments[i];
    if (!s.call && s.name.starts_with('[')) {
      unsupported_chain(ctx, n.start, n.end, "computed chai member");
      return std::nullopt;
    }
    // The escaped name is for the output only; the comparisons below use s.name, the spelling in
    // the source.
    const std::string name = escape_reserved_word(s.name);
    if (!s.call) {
      text += member_suffix(name);
      continue;
    }
    for (std::string &arg : s.args)
      arg = materialize_regexp_marker(arg);
    static constexpr std::string_view changers[] = {"change",    "changes",  "increase",
                                                    "increases", "decrease", "decreases"};
    // With two arguments the first is wrapped in a closure without parameters, so it is evaluated
    // when the matcher calls it and not when it is passed. A text that already starts with | is a
    // closure and stays.
    if (s.args.size() == 2 &&
        std::find(std::begin(changers), std::end(changers), s.name) != std::end(changers) &&
        !s.args[0].starts_with('|'))
      s.args[0] = "|| " + s.args[0];
    const std::string suffix = member_suffix(name);
    // A suffix in brackets means the name cannot be written as a plain .name, and a matcher call
    // is rendered only in that form.
    if (suffix.starts_with('[')) {
      unsupported_chain(ctx, n.start, n.end, "chai matcher");
      return std::nullopt;
    }
    // keys("a", ..., "z") past the four names a call can carry: one array, which chai reads
    // the same way.
    if ((s.name == "keys" || s.name == "key") && s.args.size() > 4) {
      text += suffix + "([" + chai_join(s.args) + "])";
      continue;
    }
    text += suffix + "(" + chai_join(s.args) + ")";
  }
  if (!subject.empty())
    return "({ " + subject + text + " })";
  return text;
}

// Writes the text of a map with one closure per assert name; two names of one row get the same
// closure text.
std::string chai_object_value() {
  // Each member takes the actual value, its own values and the message, which is left out of
  // chai_expect when it is not given.
  std::string assert_members;
  // assert itself is a function too, assert(value, message): the first row's, ok.
  std::string assert_call;
  for (const AssertRow &row : assert_rows()) {
    const std::size_t k = static_cast<std::size_t>(row.values);
    // For equal the list is __a, __v0 and the parameters are __a, __v0, __m.
    std::vector<std::string> args = {"__a"};
    for (std::size_t i = 0; i < k; ++i)
      args.push_back("__v" + std::to_string(i));
    const std::string params = chai_join(args) + ", __m";
    // Both results are used below without a check, so each row must be found by its first name and
    // accept its own number of values, with and without a message.
    const auto plain = lower_chai_assert_call(row.methods[0], args);
    args.push_back("__m");
    const auto with_message = lower_chai_assert_call(row.methods[0], args);
    // chai's assert gives nothing back, not the assertion it made.
    const std::string fn = "(|" + params + "| { if js_nullish(__m) { " + *plain + "; } else { " +
                           *with_message + "; } () })";
    if (assert_call.empty())
      assert_call = fn;
    for (std::string_view name : row.methods)
      if (!name.empty())
        assert_members +=
            (assert_members.empty() ? "" : ", ") + quote_script_string(name) + ": " + fn;
  }
  // use and should are closures over any arguments, so their unsupported_member text runs only
  // when a script calls them, not when it merely loads chai.
  return "#{ \"expect\": (|__a, __m| if js_nullish(__m) { chai_expect(__a) } else { "
         "chai_expect(__a, __m) }), \"assert\": library_value(" +
         assert_call + ", #{ " + assert_members +
         " }), \"config\": #{ \"includeStack\": false, \"showDiff\": true, "
         "\"truncateThreshold\": 40 }, \"use\": (|__rest_args| " +
         unsupported_member("chai.use") + "), \"should\": (|__rest_args| " +
         unsupported_member("chai.should") + ") }";
}

// args[0] is the subject, the row's values follow, and one further argument is the message.
std::optional<std::string> lower_chai_assert_call(std::string_view method,
                                                  const std::vector<std::string> &args) {
  const auto &rows = assert_rows();
  const auto row = std::find_if(rows.begin(), rows.end(), [&](const AssertRow &r) {
    // Unused second names are empty, so without this test an empty method would match the first
    // row that has a single name, equal.
    return !method.empty() &&
           std::find(r.methods.begin(), r.methods.end(), method) != r.methods.end();
  });
  if (row == rows.end())
    return std::nullopt;
  const std::size_t k = static_cast<std::size_t>(row->values);
  // closeTo has two values and so takes three or four arguments; isTrue has none and takes one or
  // two.
  if (args.size() < k + 1 || args.size() > k + 2)
    return std::nullopt;
  std::string chain(row->chain);
  if (k >= 1)
    chain = replace_all(chain, "%0", materialize_regexp_marker(args[1]));
  if (k == 2)
    chain = replace_all(chain, "%1", materialize_regexp_marker(args[2]));
  // The message goes to chai_expect and not to the matcher: equal(a, b, m) has its message at
  // args[2] and opens with chai_expect(a, m).
  const std::string message = args.size() > k + 1 ? ", " + args[k + 1] : std::string();
  return "chai_expect(" + materialize_regexp_marker(args[0]) + message + ")." + chain;
}

std::optional<std::string> render_chai_statement(LoweringContext &ctx, NodeId id) {
  return render_chai_chain(ctx, flatten_call_chain_patterns(ctx, id), id);
}

// An unknown method after expect(...) is rendered like any other, so expect(x).to.frobnicate()
// fails when it runs ("not a function", as chai's undefined member does); the throw below is
// for chains that do not render at all (no expect call first, a computed member).
std::string lower_assertion_statement(LoweringContext &ctx, NodeId id) {
  // Taken before the chain is lowered: a later mark would keep the diagnostics of its parts beside
  // the one for the whole.
  ctx.diagnostics_mark = ctx.diagnostics->size();
  if (auto text = render_chai_statement(ctx, id))
    return *text;
  // Reached only after render_chai_statement has recorded its diagnostic, so the user gets that as
  // well as the throw at run time.
  std::string snippet = source_snippet(ctx.source, span_of(ctx.node(id)));
  for (char &c : snippet)
    if (c == '"')
      c = '\'';
  // Through the one quoting function, so that backslashes in the chain stay text.
  return "throw " + quote_script_string("TypeError: unsupported chai assertion: " + snippet);
}

} // namespace selvor::bruno_script
