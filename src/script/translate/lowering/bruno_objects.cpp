/*
 * Rewrites JavaScript member and call chains that start at bru, req or res as text in the target
 * script language. call_segments flattens a call into segments, map_bruno_chain chooses a mapping
 * by the root name, and append_segments writes whatever follows the mapped part. An empty optional
 * means the chain has no mapping here, and the caller must handle it. chain_renders_as runs the
 * same mapping again to compare its result with a given text, so a change to the mapping changes
 * its answers too. lower_send_request stands apart and works on arguments that are already
 * lowered.
 */
#include "script/translate/lowering/bruno_objects.h"

#include "script/translate/lowering/emitters.h"

#include <algorithm>

namespace selvor::bruno_script {
namespace {

// One row of the bru table. Both argument limits are inclusive, and a call outside them is left
// unmapped instead of being padded or cut.
struct BruMethod {
  std::string_view name;
  std::size_t min_args;
  std::size_t max_args;
  // "%" stands for the arguments; a text without it takes none.
  std::string_view output;
};

// The first row with a matching name decides, even when its argument count does not fit, so a
// second row for the same name would never be reached.
constexpr BruMethod kBruMethods[] = {
    {"sleep", 1, 1, "sleep(%)"},
    {"getVar", 1, 1, "bru_get_var(%)"},
    {"setVar", 0, 2, "bru_set_var(%)"},
    {"hasVar", 1, 1, "bru_has_var(%)"},
    {"deleteVar", 1, 1, "unset_var(%)"},
    {"getEnvVar", 1, 1, "get_env_var(%)"},
    {"setEnvVar", 0, 3, "bru_set_env_var(%)"},
    {"hasEnvVar", 1, 1, "env_has(%)"},
    {"getAllVars", 0, 0, "bru_all_vars()"},
    // No environment: undefined, as the Bruno runner answers, not an empty name.
    {"getEnvName", 0, 0,
     "({ let __env_name = get_env_name(info.environmentName); if __env_name == \"\" { () } "
     "else { __env_name } })"},
    {"isSafeMode", 0, 0, "true"},
    {"interpolate", 1, 1, "replace_in(%)"},
    {"deleteEnvVar", 1, 1, "unset_env_var(%)"},
    {"getFolderVar", 1, 1, "get_folder_var(%)"},
    {"deleteAllVars", 0, 0, "clear_vars()"},
    {"getAllEnvVars", 0, 0, "env_vars_object()"},
    {"getRequestVar", 1, 1, "get_request_var(%)"},
    {"getProcessEnv", 1, 1, "()"},
    {"setNextRequest", 1, 1, "set_next_request(%)"},
    {"getGlobalEnvVar", 1, 1, "get_global_var(%)"},
    {"setGlobalEnvVar", 0, 3, "bru_set_global_var(%)"},
    {"hasGlobalEnvVar", 1, 1, "globals_has(%)"},
    {"deleteAllEnvVars", 0, 0, "clear_env_vars()"},
    {"getCollectionVar", 1, 1, "get_collection_var(%)"},
    {"setCollectionVar", 0, 3, "bru_set_collection_var(%)"},
    {"hasCollectionVar", 1, 1, "collection_has(%)"},
    {"getIterationData", 1, 1, "data_get(%)"},
    {"hasIterationData", 1, 1, "data_has(%)"},
    {"getCollectionName", 0, 0, "info.collectionName"},
    {"deleteGlobalEnvVar", 1, 1, "unset_global_var(%)"},
    {"getAllGlobalEnvVars", 0, 0, "global_vars_object()"},
    {"deleteCollectionVar", 1, 1, "unset_collection_var(%)"},
    {"getAllIterationData", 0, 0, "data_to_map()"},
    {"getAllCollectionVars", 0, 0, "collection_vars_object()"},
    {"deleteAllGlobalEnvVars", 0, 0, "clear_global_vars()"},
    {"deleteAllCollectionVars", 0, 0, "clear_collection_vars()"},
};

constexpr std::string_view kHeaderListMethods[] = {
    "get",        "one",      "all",    "count",       "toJSON", "has",       "indexOf",
    "toString",   "toObject", "each",   "filter",      "find",   "map",       "reduce",
    "add",        "append",   "upsert", "remove",      "clear",  "populate",  "repopulate",
    "assimilate", "prepend",  "insert", "insertAfter", "idx",    "eachParent"};

constexpr std::string_view kResponseProperties[] = {"status", "statusText",   "headers", "body",
                                                    "data",   "responseTime", "url",     "text"};
constexpr std::string_view kResponseMethods[] = {
    "getStatus",       "getStatusText", "getHeader", "getHeaders",    "getBody",
    "getResponseTime", "getUrl",        "getSize",   "getDataBuffer", "setBody"};
constexpr std::string_view kRequestProperties[] = {"url",  "method",     "headers", "timeout",
                                                   "name", "pathParams", "tags",    "body"};
constexpr std::string_view kRequestMethods[] = {
    "getUrl",         "setUrl",           "getHost",     "getPath",
    "getQueryString", "getMethod",        "setMethod",   "getHeaders",
    "setHeaders",     "deleteHeaders",    "getHeader",   "setHeader",
    "deleteHeader",   "getBody",          "setBody",     "setMaxRedirects",
    "getTimeout",     "setTimeout",       "getName",     "getTags",
    "getPathParams",  "getExecutionMode", "getAuthMode", "disableParsingResponseJson",
    "onFail"};

// N is deduced from the array, so a name added to a list above is found without a size to update.
template <std::size_t N> bool in(const std::string_view (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

std::string objects_join(const std::vector<std::string> &items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i)
    out += (i == 0 ? "" : ", ") + items[i];
  return out;
}

std::string call_text(const ChainSegment &s) { return s.name + "(" + objects_join(s.args) + ")"; }

// Clamping from to the size makes a start past the end give an empty list instead of an invalid
// range.
std::vector<ChainSegment> rest(const std::vector<ChainSegment> &segments, std::size_t from) {
  return {segments.begin() + static_cast<std::ptrdiff_t>(std::min(from, segments.size())),
          segments.end()};
}

} // namespace

// Members that end the chain are read the JavaScript way; those before a method call stay the
// receiver's path, which the method may change in place.
std::string append_segments(std::string head, const std::vector<ChainSegment> &segments) {
  // The size itself stands for "no call found", since no valid index can equal it.
  std::size_t last_call = segments.size();
  for (std::size_t i = segments.size(); i-- > 0;)
    if (segments[i].call) {
      last_call = i;
      break;
    }
  // Splits the chain just after its last call. For .a.foo().b the last call is at 1, so segments 0
  // and 1 are written by the loop and .b is left to read_segments. Without a call the split is at
  // 0 and the whole chain is read.
  const std::size_t reads_from = last_call == segments.size() ? 0 : last_call + 1;
  for (std::size_t i = 0; i < reads_from; ++i) {
    const ChainSegment &s = segments[i];
    if (s.call)
      head += "." + call_text(s);
    else if (s.name.starts_with('['))
      head += s.name;
    else if (s.name == "length")
      head += ".len()";
    else
      head += member_suffix(s.name);
  }
  return read_segments(std::move(head), segments.data() + reads_from,
                       segments.data() + segments.size());
}

// The segments exclude the root itself, so an empty list means the bare object and gives just its
// name. Any root other than "res" is checked against the request lists.
std::optional<std::string> map_request_response_chain(std::string_view root,
                                                      const std::vector<ChainSegment> &segments) {
  const std::string r(root);
  if (segments.empty())
    return r;
  const ChainSegment &first = segments[0];
  if (!first.call && first.name == "headerList") {
    // each with a context argument becomes an assignment: req.headerList.each(f, acc) gives acc =
    // req.headerList.each_ctx(f, acc), so the variable receives what the call returns. This needs
    // each to be the last segment, because nothing can be chained onto the assignment.
    if (segments.size() == 2 && segments[1].call && segments[1].name == "each" &&
        segments[1].args.size() == 2) {
      const std::string &c = segments[1].args[1];
      // The context is written on the left of an assignment, so it has to be a simple variable
      // name. An object literal or a member path fails this test and goes on to the ordinary each
      // call.
      const bool plain_name = !c.empty() && !(c[0] >= '0' && c[0] <= '9') &&
                              std::all_of(c.begin(), c.end(), [](char ch) {
                                return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                                       (ch >= '0' && ch <= '9') || ch == '_';
                              });
      if (plain_name)
        return c + " = " + r + ".headerList.each_ctx(" + segments[1].args[0] + ", " + c + ")";
    }
    if (segments.size() >= 2 && segments[1].call && in(kHeaderListMethods, segments[1].name))
      return append_segments(r + ".headerList." + call_text(segments[1]), rest(segments, 2));
    return append_segments(r + ".headerList", rest(segments, 1));
  }
  const bool response = root == "res";
  // A property name counts only when it is read and a method name only when it is called.
  // res.status maps here, while res.status() passes both tests and ends as unmapped.
  if (!first.call &&
      (response ? in(kResponseProperties, first.name) : in(kRequestProperties, first.name)))
    return append_segments(r + "." + first.name, rest(segments, 1));
  if (first.call && (response ? in(kResponseMethods, first.name) : in(kRequestMethods, first.name)))
    return append_segments(r + "." + call_text(first), rest(segments, 1));
  return std::nullopt;
}

// Expects the root name as segment 0, not as a call. For bru, segment 1 is either a method from
// the table or a group such as runner, whose member is then segment 2. For req and res the root is
// removed and the remainder is handed to map_request_response_chain.
std::optional<std::string> map_bruno_chain(const std::vector<ChainSegment> &segments,
                                           bool bruno_mode) {
  if (segments.empty() || segments[0].call)
    return std::nullopt;
  const std::string &root = segments[0].name;
  if (root == "bru") {
    if (segments.size() < 2)
      return std::nullopt;
    const ChainSegment &second = segments[1];
    if (second.call) {
      for (const BruMethod &m : kBruMethods) {
        if (m.name != second.name)
          continue;
        if (second.args.size() < m.min_args || second.args.size() > m.max_args)
          return std::nullopt;
        std::string out(m.output);
        // Just the first % is replaced, and the result is not scanned again, so a % inside an
        // argument's own text survives. bru.setVar("p", "5%") becomes bru_set_var("p", "5%").
        if (const std::size_t at = out.find('%'); at != std::string::npos)
          out.replace(at, 1, objects_join(second.args));
        return append_segments(out, rest(segments, 2));
      }
      return std::nullopt;
    }
    if (segments.size() < 3)
      return std::nullopt;
    const ChainSegment &third = segments[2];
    if (second.name == "runner") {
      // skipRequest is accepted both as a bare member and as a call without arguments, and both
      // give the same text. The other runner members must be calls.
      if (!third.call && third.name == "skipRequest")
        return append_segments("skip_request()", rest(segments, 3));
      if (!third.call)
        return std::nullopt;
      if (third.name == "skipRequest" && third.args.empty())
        return append_segments("skip_request()", rest(segments, 3));
      if (third.name == "stopExecution" && third.args.empty())
        return append_segments("stop_execution()", rest(segments, 3));
      if (third.name == "setNextRequest" && third.args.size() == 1)
        return append_segments("set_next_request(" + third.args[0] + ")", rest(segments, 3));
      return std::nullopt;
    }
    if (second.name == "iterationData" && third.call) {
      if (third.name == "get" && third.args.size() == 1)
        return append_segments("data_get(" + third.args[0] + ")", rest(segments, 3));
      if (third.name == "has" && third.args.size() == 1)
        return append_segments("data_has(" + third.args[0] + ")", rest(segments, 3));
      if ((third.name == "toJSON" || third.name == "toObject") && third.args.empty())
        return append_segments("data_to_map()", rest(segments, 3));
    }
    return std::nullopt;
  }
  if (root == "req")
    return map_request_response_chain("req", rest(segments, 1));
  if (root == "res") {
    // res(path) queries the body.
    if (bruno_mode && segments.size() >= 2 && segments[1].call && segments[1].name.empty() &&
        (segments[1].args.size() == 1 || segments[1].args.size() == 2))
      return append_segments("bruno_query(res.getBody(), " + objects_join(segments[1].args) + ")",
                             rest(segments, 2));
    return map_request_response_chain("res", rest(segments, 1));
  }
  return std::nullopt;
}

// Tells whether the first count segments, the last of them a call, would be written exactly as
// text. The receiver is mapped without that call and the call's text is added back, so a call that
// the mapping renames does not match.
bool chain_renders_as(const std::vector<ChainSegment> &segments, std::size_t count, bool bruno_mode,
                      const std::string &text) {
  if (count == 0 || count > segments.size() || !segments[count - 1].call)
    return false;
  // The mapping can turn a call directly on headerList into an assignment, which receiver plus
  // call text cannot reproduce, so such chains are answered with false.
  if (count >= 2 && !segments[count - 2].call && segments[count - 2].name == "headerList")
    return false;
  std::vector<ChainSegment> head(segments.begin(),
                                 segments.begin() + static_cast<std::ptrdiff_t>(count - 1));
  // Members before a method stay a path: map the head the way it is written before a call.
  constexpr std::string_view probe = ".__probe()";
  // The dummy call makes append_segments treat the members before it as a receiver path instead of
  // final reads. For res.body.length the mapped text is res.body.len().__probe(), and cutting the
  // suffix leaves the receiver.
  head.push_back({true, "__probe", {}});
  if (const auto before_call = map_bruno_chain(head, bruno_mode);
      before_call && before_call->ends_with(probe))
    return before_call->substr(0, before_call->size() - probe.size()) + "." +
               call_text(segments[count - 1]) ==
           text;
  // The probe fails where the method would sit directly on the root, because __probe is not a
  // known method name. For req.getUrl() the head is then req alone, which maps to req and gives
  // req.getUrl().
  head.pop_back();
  const auto mapped = map_bruno_chain(head, bruno_mode);
  return mapped && *mapped + "." + call_text(segments[count - 1]) == text;
}

// Gives both ways of writing a call one shape for the mappers: a leading name, then members and
// calls. It can return an empty list when the chain cannot be flattened, so callers must check
// before using segment 0.
std::vector<ChainSegment> call_segments(LoweringContext &ctx, NodeId call) {
  const JsNode &n = ctx.node(call);
  std::vector<ChainSegment> segments;
  if (n.a != js::kNoNode && ctx.node(n.a).kind == JsKind::Identifier) {
    std::vector<std::string> args;
    for (NodeId a : ctx.list(n))
      if (ctx.node(a).kind != JsKind::SpreadElement)
        args.push_back(lower_expression(ctx, a));
    // f(x) becomes the name f followed by a call with an empty name, which keeps it distinct from
    // a method call on f.
    segments.push_back({false, ctx.node(n.a).text, {}});
    segments.push_back({true, "", std::move(args)});
  } else {
    segments = flatten_call_chain(ctx, call);
  }
  if (segments.empty())
    return segments;
  const auto alias = ctx.aliases.find(segments[0].name);
  const std::string &tag = alias != ctx.aliases.end() ? alias->second : segments[0].name;
  // Stored as a flag before the rewriting below, because tag can refer to segments[0].name, which
  // is about to be overwritten.
  const bool moment = tag == "moment";
  if ((moment || tag == "_" || tag == "lodash") && segments[0].call) {
    // moment(...).add(...), _(...).map(...): the module called directly is a name and a call
    // without a name.
    ChainSegment direct{true, "", std::move(segments[0].args)};
    // The arguments were moved out first, since this assignment replaces the whole segment. With m
    // as an alias of moment, m(x).add(1) goes from two segments to three: moment, the call without
    // a name, and add. A lodash alias keeps the name used in the script.
    segments[0] = {false, moment ? "moment" : segments[0].name, {}};
    segments.insert(segments.begin() + 1, std::move(direct));
  } else if (moment) {
    segments[0].name = "moment";
  }
  return segments;
}

std::string lower_send_request(LoweringContext &ctx, NodeId call,
                               const std::vector<std::string> &args) {
  if (args.size() == 1)
    return args[0].starts_with('"') ? "http(#{ url: " + args[0] + " })" : "http(" + args[0] + ")";
  if (args.size() == 2)
    return args[0].starts_with('"') ? "js_send_request(#{ url: " + args[0] + " }, " + args[1] + ")"
                                    : "js_send_request(" + args[0] + ", " + args[1] + ")";
  // Reached with no arguments or more than two; the span ties the unsupported result to the whole
  // call in the source.
  return unsupported_expression(ctx, span_of(ctx.node(call)));
}

} // namespace selvor::bruno_script
