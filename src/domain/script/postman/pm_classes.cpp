/*
 * Builds the object tree that a script knows as pm, together with the native functions behind
 * pm.test and the legacy sandbox. A member is read through get_property, which hands out data, a
 * nested object or a bound method; call_method then does the work, often through call_native to a
 * host function, and nullopt from it means that there is no such method. The objects are shared
 * handles, so headers and requests keep their state between reads. build_pm_root wires the tree
 * for one run, and test results leave through run_handles.
 */
#include "domain/script/postman/pm_classes.h"

#include "domain/script/chai/chai_runtime.h"
#include "domain/script/error_text.h"
#include "domain/script/js/js_object_model.h"
#include "domain/script/js/js_values.h"
#include "domain/script/js_null.h"
#include "domain/script/postman/pm_require.h"
#include "domain/script/postman/pm_send_request.h"
#include "domain/script/postman/pm_small_objects.h"
#include "domain/script/run_handles.h"
#include "domain/script/value_text.h"
#include "scrivel/func/script_function.h"
#include "scrivel/types/fn_ptr.h"
#include "scrivel/types/script_map.h"

#include <fmt/format.h>

#include <algorithm>

namespace selvor::domain::script::postman {

namespace {

using scrivel::Array;
using scrivel::CallArgs;
using scrivel::Kind;
using scrivel::ScriptMap;
namespace T = scrivel::type_ids;
constexpr std::uint8_t V = scrivel::fn_flags::volatile_;

using Args = std::vector<Dynamic>;

// A missing argument reads as an empty Dynamic, so the methods below need no length checks. The
// reference stays valid after the return because none is static.
const Dynamic &arg(const Args &a, std::size_t i) {
  static const Dynamic none;
  return i < a.size() ? a[i] : none;
}

std::string text_arg(const Args &a, std::size_t i) { return js_string_of(arg(a, i)); }

// Header names match without regard to case, so content-type finds Content-Type. The cast to
// unsigned char is needed because std::tolower is undefined for a negative char, which a byte
// above 0x7F may be.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
           return std::tolower(static_cast<unsigned char>(p)) ==
                  std::tolower(static_cast<unsigned char>(q));
         });
}

// Filled with push_back because a braced initializer list would copy its elements, while this
// moves the value in.
Args one(Dynamic v) {
  Args a;
  a.push_back(std::move(v));
  return a;
}

Args two(Dynamic v, Dynamic w) {
  Args a;
  a.push_back(std::move(v));
  a.push_back(std::move(w));
  return a;
}

// A value that is not a map and a map without the key both give empty text, so callers cannot tell
// a missing field from an empty one. Request relies on this when the run has no request to show.
std::string map_text(const Dynamic &m, std::string_view key) {
  const ScriptMap *map = map_of(m);
  const Dynamic *v = map ? map->find(key) : nullptr;
  return v ? script_value_to_text(*v) : std::string();
}

// ----- variable scopes

// The host's variable functions of one tier.
struct TierFunctions {
  // Names of host functions for call_native. An empty name marks an operation the tier does not
  // have: iteration data leaves set, unset and clear empty. The fields are views, so the text must
  // outlive the scope; build_pm_root passes literals.
  std::string_view get, set, has, unset, clear, object;
};

// One class serves the five tiers that build_pm_root creates, and f_ is what sets them apart. It
// stores no variables itself: reads and writes go straight to the host.
class VariableScope final : public PmClass {
public:
  explicit VariableScope(TierFunctions f) : f_(f) {}
  std::string_view class_name() const override { return "VariableScope"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    for (std::string_view m : {"get", "set", "has", "unset", "clear", "toObject", "replaceIn"})
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    // nullopt reaches the caller as an unknown method. That differs from an error inside the
    // NativeResult, which is a call that was made and failed.
    auto call = [&](std::string_view fn, Args args) -> std::optional<NativeResult> {
      if (fn.empty())
        return std::nullopt;
      return call_native(ctx, fn, std::move(args));
    };
    if (name == "get") {
      // Takes two host calls, the value first and then has. If has answers false, undefined
      // replaces the value; if has fails or answers with something other than a boolean, the value
      // stands as read.
      auto r = call(f_.get, one(Dynamic::from_text(text_arg(a, 0))));
      // An absent variable reads as undefined, whatever the tier's own reading.
      if (r && *r && !f_.has.empty()) {
        auto present = call_native(ctx, f_.has, one(Dynamic::from_text(text_arg(a, 0))));
        if (present && read_through(*present).is_bool() && !read_through(*present).as_bool())
          return NativeResult(Dynamic());
      }
      return r;
    }
    if (name == "set") {
      // The name is turned into text, but the value is cloned as it is and keeps its kind. What
      // the host returns on success is dropped so that set gives undefined, while an error goes
      // through unchanged; unset and clear do the same.
      auto r = call(f_.set, two(Dynamic::from_text(text_arg(a, 0)), arg(a, 1).clone()));
      if (r && *r)
        return NativeResult(Dynamic());
      return r;
    }
    if (name == "has")
      return call(f_.has, one(Dynamic::from_text(text_arg(a, 0))));
    if (name == "unset") {
      auto r = call(f_.unset, one(Dynamic::from_text(text_arg(a, 0))));
      if (r && *r)
        return NativeResult(Dynamic());
      return r;
    }
    if (name == "clear") {
      auto r = call(f_.clear, {});
      if (r && *r)
        return NativeResult(Dynamic());
      return r;
    }
    if (name == "toObject")
      return call(f_.object, {});
    // Goes to the same host function whichever tier the scope stands for, so f_ plays no part
    // here.
    if (name == "replaceIn")
      return call_native(ctx, "replace_in", one(Dynamic::from_text(text_arg(a, 0))));
    return std::nullopt;
  }

private:
  TierFunctions f_;
};

// ----- header lists

class HeaderList final : public PmClass {
public:
  // With request set, changes to the list are also passed to the host through set_header and
  // remove_header. Without it, add and upsert change this list alone.
  HeaderList(HeaderRows rows, bool request) : rows_(std::move(rows)), request_(request) {}
  std::string_view class_name() const override { return "HeaderList"; }
  const HeaderRows &rows() const { return rows_; }

  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "length")
      return Dynamic();
    for (std::string_view m : {"get", "has", "toObject", "all", "count", "each", "one", "add",
                               "upsert", "remove", "filter", "find", "map", "idx", "indexOf"})
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }

  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (name == "get") {
      const std::string key = text_arg(a, 0);
      // The first match wins where a name occurs more than once: with the rows a=1 and A=2,
      // get("A") gives 1.
      for (const auto &[k, v] : rows_)
        if (same_name(k, key))
          return NativeResult(Dynamic::from_text(v));
      return NativeResult(Dynamic());
    }
    if (name == "has") {
      const std::string key = text_arg(a, 0);
      const bool found = std::any_of(rows_.begin(), rows_.end(),
                                     [&](const auto &r) { return same_name(r.first, key); });
      return NativeResult(Dynamic::from_bool(found));
    }
    if (name == "one") {
      const std::string key = text_arg(a, 0);
      for (const auto &[k, v] : rows_)
        if (same_name(k, key))
          return NativeResult(row(k, v));
      return NativeResult(Dynamic());
    }
    if (name == "toObject") {
      ScriptMap m;
      // Rows whose names differ only in case share one lowered key, and the later value takes it:
      // a=1 and A=2 give {a: 2}, where get gives 1.
      for (const auto &[k, v] : rows_)
        m.set(scrivel::ImmutableString(lower(k)), Dynamic::from_text(v));
      return NativeResult(Dynamic::from_map(std::move(m)));
    }
    if (name == "all")
      return NativeResult(all());
    if (name == "count")
      return NativeResult(Dynamic::from_int(static_cast<std::int64_t>(rows_.size())));
    if (name == "idx") {
      // NaN fails the first comparison, so an argument that is no number reads as undefined, like
      // an index out of range, and does not reach the cast. A fraction is cut: 1.7 gives row 1.
      const double i = js_number_of(arg(a, 0));
      if (i >= 0 && i < static_cast<double>(rows_.size()))
        return NativeResult(row(rows_[static_cast<std::size_t>(i)].first,
                                rows_[static_cast<std::size_t>(i)].second));
      return NativeResult(Dynamic());
    }
    if (name == "each" || name == "map" || name == "filter" || name == "find")
      return walk(ctx, name, arg(a, 0));
    if (name == "add" || name == "upsert")
      return add(ctx, arg(a, 0), name == "upsert");
    if (name == "remove") {
      if (!request_)
        return NativeResult(Dynamic());
      const std::string key = js_string_of(arg(a, 0));
      // Removes every row of that name, in whatever case, and then tells the host once.
      std::erase_if(rows_, [&](const auto &r) { return same_name(r.first, key); });
      return call_native(ctx, "remove_header", one(Dynamic::from_text(key)));
    }
    return std::nullopt;
  }

  std::vector<std::string> own_keys() const override { return {}; }
  // The plain form is an array of key and value maps, which keeps the order and the repeated names
  // that toObject folds together.
  Dynamic plain_map() const override { return all(); }

private:
  static std::string lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  static Dynamic row(std::string_view k, std::string_view v) {
    ScriptMap m;
    m.set("key", Dynamic::from_text(k));
    m.set("value", Dynamic::from_text(v));
    return Dynamic::from_map(std::move(m));
  }
  Dynamic all() const {
    Array out;
    for (const auto &[k, v] : rows_)
      out.push_back(row(k, v));
    return Dynamic::from_array(std::move(out));
  }
  // The loop shared by each, map, filter and find; how picks what is kept. The callback gets one
  // argument, a map made for that call, so writing to it does not alter rows_.
  NativeResult walk(const CallContext &ctx, std::string_view how, const Dynamic &fn) {
    const Dynamic &f = read_through(fn);
    if (!f.is(Kind::fn_ptr))
      return std::unexpected(js_error("TypeError: " + js_string_of(f) + " is not a function"));
    // The callback may change the list: walk a copy.
    const HeaderRows snapshot = rows_;
    Array kept;
    for (const auto &[k, v] : snapshot) {
      // An error from the callback ends the walk and is returned as it is; what was kept until
      // then is dropped.
      auto r = call_with_this(ctx, f.as_fn_ptr(), nullptr, one(row(k, v)));
      if (!r)
        return r;
      if (how == "map")
        kept.push_back(std::move(*r));
      else if ((how == "filter" || how == "find") && js_truthy_value(read_through(*r))) {
        // find stops at the first truthy answer, so later rows do not reach the callback. It
        // returns a newly made row, not the map that the callback was given and may have changed.
        if (how == "find")
          return row(k, v);
        kept.push_back(row(k, v));
      }
    }
    // find gets here only without a match. For map and filter the array below may be empty, but it
    // is still an array.
    if (how == "find")
      return Dynamic();
    if (how == "each")
      return Dynamic();
    return Dynamic::from_array(std::move(kept));
  }
  // Takes either a map with key and value or one line of header text.
  NativeResult add(const CallContext &ctx, const Dynamic &value, bool upsert) {
    const ScriptMap *m = map_of(value);
    std::string key, val;
    if (m) {
      key = map_text(value, "key");
      val = map_text(value, "value");
    } else {
      const std::string text = js_string_of(value);
      // Split at the first colon, so a value may hold more of them: X-A:b:c gives X-A and b:c.
      // Text without a colon is all name, with an empty value. The test for npos is needed because
      // npos + 1 wraps to 0, and the whole text would become the value as well.
      const std::size_t colon = text.find(':');
      key = std::string(trim_name(text.substr(0, colon)));
      val = colon == std::string::npos ? "" : std::string(trim_name(text.substr(colon + 1)));
    }
    // A row without a name changes nothing and raises no error.
    if (key.empty())
      return Dynamic();
    // upsert drops the earlier rows of the name and appends the new one, so it moves to the end:
    // with a=1 and b=2, upserting A=3 leaves b=2 and A=3.
    if (upsert)
      std::erase_if(rows_, [&](const auto &r) { return same_name(r.first, key); });
    rows_.emplace_back(key, val);
    if (!request_)
      return Dynamic();
    auto r = call_native(ctx, "set_header", two(Dynamic::from_text(key), Dynamic::from_text(val)));
    if (!r)
      return r;
    return Dynamic();
  }

  HeaderRows rows_;
  bool request_;
};

// Reads header rows from an array of maps under key; any other shape gives an empty list. An entry
// that lacks its key or value still makes a row, with empty text in that place.
HeaderRows rows_of(const Dynamic &map_value, std::string_view key) {
  HeaderRows out;
  const ScriptMap *m = map_of(map_value);
  const Dynamic *rows = m ? m->find(key) : nullptr;
  if (!rows || !read_through(*rows).is(Kind::array))
    return out;
  for (const Dynamic &r : read_through(*rows).as_array())
    out.emplace_back(map_text(r, "key"), map_text(r, "value"));
  return out;
}

// ----- url

class Url final : public PmClass {
public:
  // Keeps the address as one text and cuts the parts out again on each read, so nothing is checked
  // here and text that is no address raises no error.
  explicit Url(std::string raw) : raw_(std::move(raw)) {}
  std::string_view class_name() const override { return "Url"; }
  std::string text_form() const override { return raw_; }

  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "protocol") {
      // An address without a scheme gives undefined, not empty text.
      const std::size_t p = raw_.find("://");
      return p == std::string::npos ? Dynamic() : Dynamic::from_text(raw_.substr(0, p));
    }
    if (name == "host") {
      Array parts;
      std::string h = host();
      std::size_t at = 0;
      // Splits at the dots: for a.b the parts are a and b, after which at is 4, past the size of
      // 3, and the loop ends. The test for an empty host is needed because at starts at 0, and an
      // empty text would otherwise give one empty part.
      while (at <= h.size() && !h.empty()) {
        std::size_t dot = h.find('.', at);
        if (dot == std::string::npos)
          dot = h.size();
        parts.push_back(Dynamic::from_text(h.substr(at, dot - at)));
        at = dot + 1;
      }
      return Dynamic::from_array(std::move(parts));
    }
    if (name == "port") {
      const std::string authority = authority_text();
      const std::size_t colon = authority.rfind(':');
      return colon == std::string::npos ? Dynamic()
                                        : Dynamic::from_text(authority.substr(colon + 1));
    }
    if (name == "path") {
      Array parts;
      std::string p = path();
      std::size_t at = 1;
      // Starts behind the leading slash: /v1/users gives v1 and users, and /v1/ gives v1 and an
      // empty last part. The size test makes the bare path / an empty array instead of one empty
      // part.
      while (at <= p.size() && p.size() > 1) {
        std::size_t slash = p.find('/', at);
        if (slash == std::string::npos)
          slash = p.size();
        parts.push_back(Dynamic::from_text(p.substr(at, slash - at)));
        at = slash + 1;
      }
      return Dynamic::from_array(std::move(parts));
    }
    for (std::string_view m :
         {"getHost", "getPath", "getQueryString", "getPathWithQuery", "getRaw"})
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }

  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view name, Args &) override {
    if (name == "getHost")
      return NativeResult(Dynamic::from_text(host()));
    if (name == "getPath")
      return NativeResult(Dynamic::from_text(path()));
    if (name == "getQueryString")
      return NativeResult(Dynamic::from_text(query()));
    if (name == "getPathWithQuery") {
      // A question mark with nothing behind it is dropped: /a? gives /a.
      const std::string q = query();
      return NativeResult(Dynamic::from_text(path() + (q.empty() ? "" : "?" + q)));
    }
    if (name == "getRaw" || name == "toString")
      return NativeResult(Dynamic::from_text(raw_));
    return std::nullopt;
  }

private:
  // Text without a scheme is taken to begin at the host, so h/a gives the host h.
  std::string after_scheme() const {
    const std::size_t p = raw_.find("://");
    return p == std::string::npos ? raw_ : raw_.substr(p + 3);
  }
  // Ends at the first slash, question mark or hash. What stands before an @ and the port are still
  // in it; host() takes both off.
  std::string authority_text() const {
    const std::string rest = after_scheme();
    return rest.substr(0, rest.find_first_of("/?#"));
  }
  std::string host() const {
    std::string a = authority_text();
    // This has to come before the search for the port's colon: in u:p@h that search would find the
    // colon between u and p. The last @ counts, so an earlier one stays out of the host.
    if (const std::size_t at = a.rfind('@'); at != std::string::npos)
      a = a.substr(at + 1);
    return a.substr(0, a.rfind(':') == std::string::npos ? a.size() : a.rfind(':'));
  }
  std::string path() const {
    const std::string rest = after_scheme();
    const std::size_t slash = rest.find('/');
    // An address that has no slash after the scheme gets the root path.
    if (slash == std::string::npos)
      return "/";
    std::string p = rest.substr(slash);
    return p.substr(0, p.find_first_of("?#"));
  }
  std::string query() const {
    // Starts behind the first question mark and stops before a hash: a?x=1#f gives x=1.
    const std::size_t q = raw_.find('?');
    if (q == std::string::npos)
      return "";
    std::string s = raw_.substr(q + 1);
    return s.substr(0, s.find('#'));
  }
  std::string raw_;
};

// ----- request

class Request final : public PmClass {
public:
  // A detached request (the SDK's new Request) changes nothing of the run's own request.
  Request(const Dynamic &req, bool before, bool detached = false)
      : url_(std::make_shared<Url>(map_text(req, "url"))), method_(map_text(req, "method")),
        body_(map_text(req, "body")),
        headers_(std::make_shared<HeaderList>(rows_of(req, "headerRows"), before && !detached)),
        detached_(detached) {}
  std::string_view class_name() const override { return "Request"; }
  const HeaderList &headers() const { return *headers_; }

  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    if (name == "url")
      return pm_value(url_);
    if (name == "method")
      return Dynamic::from_text(method_);
    if (name == "headers")
      return pm_value(headers_);
    if (name == "body") {
      // Made anew for each read, so a script that writes to the map does not change body_.
      ScriptMap m;
      m.set("mode", Dynamic::from_text("raw"));
      m.set("raw", Dynamic::from_text(body_));
      return Dynamic::from_map(std::move(m));
    }
    return Dynamic();
  }

  NativeResult set_property(const CallContext &ctx, const PmHandle &, std::string_view name,
                            Dynamic value) override {
    if (name == "url") {
      // Puts a new Url in place instead of changing the old one, so a script that holds the
      // earlier pm.request.url still sees the earlier address. For a request that is not detached
      // the host gets the new text through set_url, and its error, if any, becomes the result of
      // the assignment.
      url_ = std::make_shared<Url>(js_string_of(value));
      if (detached_)
        return Dynamic();
      return call_native(ctx, "set_url", one(Dynamic::from_text(url_->text_form())));
    }
    if (name == "method") {
      method_ = js_string_of(value);
      if (detached_)
        return Dynamic();
      return call_native(ctx, "set_method", one(Dynamic::from_text(method_)));
    }
    return Dynamic();
  }

  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                          std::string_view name, Args &a) override {
    // HeaderList leaves its handle parameter unused, so it does not matter that self is the
    // Request here and not the list.
    if (name == "addHeader" || name == "upsertHeader")
      return headers_->call_method(ctx, self, name == "addHeader" ? "add" : "upsert", a);
    if (name == "removeHeader")
      return headers_->call_method(ctx, self, "remove", a);
    return std::nullopt;
  }

  std::vector<std::string> own_keys() const override {
    return {"url", "method", "headers", "body"};
  }
  // What sendRequest sends for this request.
  Dynamic spec() const {
    // Built from the present fields, so a url, method or header that the script has changed is
    // included. The rows go under header, while scripts read them under headers.
    ScriptMap m;
    m.set("url", Dynamic::from_text(url_->text_form()));
    m.set("method", Dynamic::from_text(method_));
    Array header;
    for (const auto &[k, v] : headers_->rows()) {
      ScriptMap row;
      row.set("key", Dynamic::from_text(k));
      row.set("value", Dynamic::from_text(v));
      header.push_back(Dynamic::from_map(std::move(row)));
    }
    m.set("header", Dynamic::from_array(std::move(header)));
    // An empty body is left out altogether, so the spec has no body field then; reading the body
    // property still gives a map.
    if (!body_.empty()) {
      ScriptMap body;
      body.set("mode", Dynamic::from_text("raw"));
      body.set("raw", Dynamic::from_text(body_));
      m.set("body", Dynamic::from_map(std::move(body)));
    }
    return Dynamic::from_map(std::move(m));
  }
  Dynamic plain_map() const override {
    ScriptMap m;
    m.set("url", Dynamic::from_text(url_->text_form()));
    m.set("method", Dynamic::from_text(method_));
    m.set("header", headers_->plain_map());
    return Dynamic::from_map(std::move(m));
  }

private:
  std::shared_ptr<Url> url_;
  std::string method_;
  std::string body_;
  std::shared_ptr<HeaderList> headers_;
  // Set for a request that a script makes itself: changes of url and method then stay in this
  // object, and its header list is built without the link to the host.
  bool detached_ = false;
};

// ----- response

class Response final : public PmClass {
public:
  // Accepts missing fields and fields of another kind. A status that is not an integer is not
  // stored, and code then reads as undefined; the time and the two sizes fall back to 0, and the
  // texts to empty.
  explicit Response(const Dynamic &res) {
    const ScriptMap *m = map_of(res);
    const Dynamic *status = m ? m->find("status") : nullptr;
    if (status && read_through(*status).is_int())
      data_.code = read_through(*status).as_int();
    data_.reason = map_text(res, "statusText");
    data_.body = map_text(res, "text");
    const Dynamic *time = m ? m->find("responseTime") : nullptr;
    data_.response_time = time && read_through(*time).is_int() ? read_through(*time).as_int() : 0;
    const Dynamic *size = m ? m->find("size") : nullptr;
    data_.size = size && read_through(*size).is_int() ? read_through(*size).as_int() : 0;
    const Dynamic *header_size = m ? m->find("headerSize") : nullptr;
    data_.header_size = header_size && read_through(*header_size).is_int()
                            ? read_through(*header_size).as_int()
                            : 0;
    data_.headers = rows_of(res, "headerRows");
    // The list gets its own copy of the rows, so a script that adds to it does not change data_,
    // which pm_response_data hands out. The false keeps such additions away from the host.
    headers_ = std::make_shared<HeaderList>(data_.headers, false);
  }
  std::string_view class_name() const override { return "Response"; }
  const PmResponseData &data() const { return data_; }

  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "code")
      return data_.code ? Dynamic::from_int(*data_.code) : Dynamic();
    if (name == "status")
      return Dynamic::from_text(data_.reason);
    if (name == "headers")
      return pm_value(headers_);
    if (name == "responseTime")
      return Dynamic::from_int(data_.response_time);
    if (name == "responseSize")
      return Dynamic::from_int(data_.size);
    // The three names do the same: each read starts a new assertion on this response, from which a
    // chain such as pm.response.to.have goes on.
    if (name == "to" || name == "be" || name == "have")
      return new_assertion(pm_value(self));
    for (std::string_view m : {"json", "text", "reason", "size"})
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }

  std::optional<NativeResult> call_method(const CallContext &, const PmHandle &,
                                          std::string_view name, Args &) override {
    if (name == "text")
      return NativeResult(Dynamic::from_text(data_.body));
    if (name == "reason")
      return NativeResult(Dynamic::from_text(data_.reason));
    if (name == "json") {
      // Parsed again on each call, so two calls give separate values and changing one does not
      // affect the other. A body that does not parse raises an error the script can see, with the
      // text from json_error_text.
      if (auto v = parse_json_to_script(data_.body, true))
        return NativeResult(std::move(*v));
      return NativeResult(std::unexpected(js_error("JSONError: " + json_error_text())));
    }
    if (name == "size") {
      ScriptMap m;
      m.set("body", Dynamic::from_int(data_.size));
      m.set("header", Dynamic::from_int(data_.header_size));
      // The responseSize property is data_.size alone, while this total adds the headers: 120 and
      // 30 give 150.
      m.set("total", Dynamic::from_int(data_.size + data_.header_size));
      return NativeResult(Dynamic::from_map(std::move(m)));
    }
    return std::nullopt;
  }

  std::vector<std::string> own_keys() const override {
    return {"code", "status", "headers", "responseTime", "responseSize"};
  }
  Dynamic plain_map() const override {
    ScriptMap m;
    m.set("code", data_.code ? Dynamic::from_int(*data_.code) : Dynamic());
    m.set("status", Dynamic::from_text(data_.reason));
    m.set("header", headers_->plain_map());
    m.set("responseTime", Dynamic::from_int(data_.response_time));
    return Dynamic::from_map(std::move(m));
  }

private:
  std::string json_error_text() const {
    const std::string_view body = data_.body;
    std::size_t i = body.find_first_not_of(" \t\r\n");
    if (i == std::string_view::npos)
      return "No data, empty input at 1:1";
    std::size_t line =
        1 + static_cast<std::size_t>(std::count(body.begin(), body.begin() + i, '\n'));
    std::size_t feed = body.rfind('\n', i);
    std::size_t col = feed == std::string_view::npos ? i + 1 : i - feed;
    return "Unexpected token '" + std::string(1, body[i]) + "' at " + std::to_string(line) + ":" +
           std::to_string(col);
  }
  PmResponseData data_;
  std::shared_ptr<HeaderList> headers_;
};

// ----- execution and info

class Execution final : public PmClass {
public:
  std::string_view class_name() const override { return "Execution"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "skipRequest" || name == "setNextRequest" || name == "runRequest")
      return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (name == "skipRequest")
      return call_native(ctx, "skip_request", {});
    if (name == "runRequest")
      return run_request(ctx, arg(a, 0));
    if (name == "setNextRequest")
      return set_next(ctx, arg(a, 0));
    return std::nullopt;
  }
  // A promise of the other request's response, or of the reason it did not run.
  static NativeResult run_request(const CallContext &ctx, const Dynamic &target) {
    auto r = call_native(ctx, "run_request", one(Dynamic::from_text(js_string_of(target))));
    // A PmOutcome holds a string for a failure and a Dynamic for a value; the cookie jar below
    // uses it in the same way.
    PmOutcome outcome = std::string();
    if (!r) {
      // Host errors can be nested, and the innermost one holds the cause. If its value is a
      // string, that text is used as it stands; otherwise the message is worded for Postman
      // scripts.
      const scrivel::EvalError &e = scrivel::innermost_eval_error(*r.error());
      const std::string text = string_of(e.value) ? string_of(e.value)->str()
                                                  : js_error_message(e, ScriptSyntax::postman);
      // If strip_error_name_prefix takes nothing off, the text has no error name yet and gets one:
      // "timed out" becomes "Error: timed out".
      outcome = strip_error_name_prefix(text) == text ? "Error: " + text : text;
    } else if (map_of(read_through(*r)))
      outcome = pm_response_value(read_through(*r));
    else
      outcome = std::move(*r);
    return deliver_pm_outcome(ctx, Dynamic(), std::move(outcome), Dynamic());
  }
  // Postman::call_method uses this too, so pm.setNextRequest and pm.execution.setNextRequest
  // behave alike. null asks for the run to stop and has to be tested before the conversion to
  // text, which would make it a request name.
  static NativeResult set_next(const CallContext &ctx, const Dynamic &v) {
    if (is_js_null(v))
      return call_native(ctx, "stop_execution", {});
    return call_native(ctx, "set_next_request", one(Dynamic::from_text(js_string_of(v))));
  }
};

class Info final : public PmClass {
public:
  explicit Info(Dynamic map) : map_(std::move(map)) {}
  std::string_view class_name() const override { return "Info"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    // Stored under another key than the script uses; the names below are looked up as they are. A
    // missing event name gives empty text, while the others give undefined when the map lacks
    // them.
    if (name == "eventName")
      return Dynamic::from_text(map_text(map_, "postmanEventName"));
    for (std::string_view k : {"iteration", "iterationCount", "requestName", "requestId"})
      if (name == k)
        if (const ScriptMap *m = map_of(map_))
          if (const Dynamic *v = m->find(k))
            return v->clone();
    return Dynamic();
  }
  std::vector<std::string> own_keys() const override {
    return {"eventName", "iteration", "iterationCount", "requestName", "requestId"};
  }
  Dynamic plain_map() const override { return map_.clone(); }

private:
  Dynamic map_;
};

// ----- legacy sandbox

class LegacyTests final : public PmClass {
public:
  std::string_view class_name() const override { return "Object"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view name) override {
    for (const auto &[k, v] : entries)
      if (k == name)
        return v.clone();
    return Dynamic();
  }
  NativeResult set_property(const CallContext &, const PmHandle &, std::string_view name,
                            Dynamic value) override {
    // Assigning to a known name keeps its place: setting a, then b, then a again leaves the order
    // a, b with the last value of a. legacy_test_rows reports in this order.
    for (auto &[k, v] : entries)
      if (k == name) {
        v = std::move(value);
        return Dynamic();
      }
    entries.emplace_back(std::string(name), std::move(value));
    return Dynamic();
  }
  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys;
    for (const auto &e : entries)
      keys.push_back(e.first);
    return keys;
  }
  Dynamic plain_map() const override {
    ScriptMap m;
    for (const auto &[k, v] : entries)
      m.set(scrivel::ImmutableString(k), v.clone());
    return Dynamic::from_map(std::move(m));
  }
  // A vector keeps the order of first assignment, at the price of a linear search on each read and
  // write. It is public because legacy_test_rows reads it directly.
  std::vector<std::pair<std::string, Dynamic>> entries;
};

// ----- cookies of the request

PmHandle new_cookie_jar();

// Holds no cookies itself: apart from jar, its methods are host calls, so each answer is the
// host's at that moment. jar gives a separate object whose methods take a url.
class CookieList final : public PmClass {
public:
  std::string_view class_name() const override { return "CookieList"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    for (std::string_view m : {"get", "has", "toObject", "count", "all", "jar"})
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (name == "get")
      return call_native(ctx, "cookie_get", one(Dynamic::from_text(text_arg(a, 0))));
    if (name == "has")
      return call_native(ctx, "cookie_has", one(Dynamic::from_text(text_arg(a, 0))));
    if (name == "toObject")
      return call_native(ctx, "cookie_to_object", {});
    if (name == "count")
      return call_native(ctx, "cookie_count", {});
    if (name == "all")
      return call_native(ctx, "cookie_all", {});
    if (name == "jar")
      return NativeResult(pm_value(new_cookie_jar()));
    return std::nullopt;
  }
};

// ----- the programmatic cookie jar

class PmCookieJar final : public PmClass {
public:
  std::string_view class_name() const override { return "PostmanCookieJar"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    for (std::string_view m : {"get", "getAll", "set", "unset", "clear"})
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    for (std::string_view m : {"get", "getAll", "set", "unset", "clear"})
      if (name == m)
        return run(ctx, m, a);
    return std::nullopt;
  }

private:
  static bool is_fn(const Dynamic &v) { return read_through(v).is(Kind::fn_ptr); }

  NativeResult run(const CallContext &ctx, std::string_view m, Args &a) {
    // The callback's place depends on the form used. It is third in get(url, name, cb), unset(url,
    // name, cb), getAll(url, options, cb) and set(url, cookie, cb), second in clear(url, cb) and
    // getAll(url, cb), and fourth in set(url, name, value, cb).
    std::size_t at = 2;
    if (m == "clear" || (m == "getAll" && is_fn(arg(a, 1))))
      at = 1;
    if (m == "set" && !is_fn(arg(a, 2)))
      at = 3;
    const Dynamic &callback = read_through(arg(a, at));
    // The callback may be left out, but for the two reading methods something else in its place is
    // raised as an error before the host is called.
    if ((m == "get" || m == "getAll") && !callback.is_unit() && !is_fn(callback))
      return std::unexpected(js_error("TypeError: callback needs to be a function"));
    // outcome is evaluated as an argument, so the host call is finished before the delivery
    // begins. Bad arguments found there become a failure to deliver, unlike the error raised
    // above.
    return deliver_pm_outcome(ctx, callback, outcome(ctx, m, a), Dynamic());
  }

  static std::string error_text(const scrivel::EvalError &e) {
    return js_error_message(e, ScriptSyntax::postman);
  }
  static PmOutcome value_or_failure(NativeResult r) {
    if (r)
      return std::move(*r);
    return error_text(*r.error());
  }

  PmOutcome outcome(const CallContext &ctx, std::string_view m, Args &a) {
    // The start of each argument failure; a get without a url reads "TypeError: CookieJar.get()
    // requires a valid url".
    const std::string prefix = "TypeError: CookieJar." + std::string(m) + "() requires ";
    const Dynamic &u = read_through(arg(a, 0));
    std::string url;
    // Strings and pm objects such as a Url are accepted. Other values, such as a number, leave url
    // empty and fail the next test just as an empty string does.
    if (as_pm_object(u) || u.is_string())
      url = js_string_of(u);
    if (url.empty())
      return prefix + "a valid url";
    const Dynamic &name = read_through(arg(a, 1));
    if ((m == "get" || m == "unset") && !name.is_string())
      return prefix + "cookie name to be a string";
    if (m == "get") {
      // A missing cookie reads as null, as Postman's jar gives it.
      auto value = value_or_failure(
          call_native(ctx, "cookie_jar_get_value", two(Dynamic::from_text(url), name.clone())));
      if (auto *v = std::get_if<Dynamic>(&value); v && read_through(*v).is_unit())
        *v = js_null();
      return value;
    }
    if (m == "getAll") {
      // Options are checked for their kind but not passed on: the host gets the url alone. A
      // function here is the callback, as in getAll(url, cb).
      if (!name.is_unit() && !is_fn(name) && !map_of(name))
        return prefix + "options to be an object";
      return value_or_failure(call_native(ctx, "cookie_jar_all", one(Dynamic::from_text(url))));
    }
    if (m == "unset")
      return value_or_failure(
          call_native(ctx, "cookie_jar_delete_at", two(Dynamic::from_text(url), name.clone())));
    if (m == "clear")
      return value_or_failure(
          call_native(ctx, "cookie_jar_delete_all_at", one(Dynamic::from_text(url))));
    const Dynamic &value = read_through(arg(a, 2));
    NativeResult stored = Dynamic();
    // Tells the three forms of set apart, and the order of the tests matters. A truthy name with a
    // truthy value that is no function is the form with name and value. Otherwise a string goes to
    // the host without a value, as in set(url, "a=1", cb), and a map goes to cookie_jar_set_object
    // as a whole.
    if (js_truthy_value(name) && js_truthy_value(value) && !is_fn(value)) {
      Args three = two(Dynamic::from_text(url), Dynamic::from_text(js_string_of(name)));
      three.push_back(value.clone());
      stored = call_native(ctx, "cookie_jar_set", std::move(three));
    } else if (name.is_string()) {
      Args three = two(Dynamic::from_text(url), name.clone());
      three.push_back(Dynamic());
      stored = call_native(ctx, "cookie_jar_set", std::move(three));
    } else if (map_of(name)) {
      stored =
          call_native(ctx, "cookie_jar_set_object", two(Dynamic::from_text(url), name.clone()));
    } else {
      return prefix + "a valid set cookie arguments";
    }
    // On success the host's own result is dropped and the callback's value is undefined.
    if (!stored)
      return error_text(*stored.error());
    return Dynamic();
  }
};

PmHandle new_cookie_jar() { return std::make_shared<PmCookieJar>(); }

// ----- root

class Postman final : public PmClass {
public:
  std::string_view class_name() const override { return "Postman"; }
  PmHandle environment, globals, collection, variables, iteration_data, request, response,
      execution, info, cookies, vault, visualizer;
  // The run's package library: without one pm.require is undefined.
  std::shared_ptr<const ScriptPackages> packages;
  // Passed by reference to require_package, so what one pm.require call records is there for the
  // next, for as long as this root lives.
  PackageLoads package_loads;

  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    // The table points at the members and is made on each read, so it reflects handles that
    // build_pm_root sets after construction. A null handle, such as response in a run without one,
    // reads as undefined instead of failing.
    const std::pair<std::string_view, const PmHandle *> members[] = {
        {"environment", &environment},
        {"globals", &globals},
        {"collectionVariables", &collection},
        {"variables", &variables},
        {"iterationData", &iteration_data},
        {"request", &request},
        {"response", &response},
        {"execution", &execution},
        {"info", &info},
        {"cookies", &cookies},
        {"vault", &vault},
        {"visualizer", &visualizer}};
    for (const auto &[n, m] : members)
      if (name == n)
        return *m ? pm_value(*m) : Dynamic();
    // test and expect need nothing from this object, so they are handed out as plain function
    // values; the names below are bound because their calls use self or the packages.
    if (name == "test")
      return function_value("pm_test");
    if (name == "expect")
      return function_value("chai_expect");
    if (name == "setNextRequest" || name == "sendRequest" || (name == "require" && packages))
      return bound_pm_method(self, name);
    return Dynamic();
  }

  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &self,
                                          std::string_view name, Args &a) override {
    if (name == "sendRequest")
      return pm_send_request(ctx, self, a);
    if (name == "require" && packages)
      return require_package(ctx, self, *packages, package_loads, arg(a, 0));
    if (name == "expect")
      return call_native(ctx, "chai_expect", one(arg(a, 0).clone()));
    // A missing second argument is passed as an empty value, so pm_test receives two arguments
    // from here and has to test the kind of the second, not just the count.
    if (name == "test")
      return call_native(ctx, "pm_test", two(arg(a, 0).clone(), arg(a, 1).clone()));
    if (name == "setNextRequest")
      return Execution::set_next(ctx, arg(a, 0));
    return std::nullopt;
  }

  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys = {
        "info",      "globals",       "environment", "collectionVariables",
        "variables", "iterationData", "request",     "response",
        "execution", "test",          "expect"};
    // Keeps the listed keys in step with get_property, which gives undefined for a null response.
    if (!response)
      std::erase(keys, "response");
    // Listed just before test, under the same condition that makes get_property offer it.
    if (packages)
      keys.insert(std::ranges::find(keys, "test"), "require");
    return keys;
  }
};

// ----- run functions

// A test that takes `done`: its row is written when it completes, so rows come in the order
// tests finish, as Postman reports them.
class AsyncTest final : public PmClass {
public:
  explicit AsyncTest(std::string n) : name(std::move(n)) {}
  std::string_view class_name() const override { return "Function"; }
  std::string name;
  // Set by the first call of done; later calls then do nothing.
  bool completed = false;
  // Set when the test function itself failed and its row is already written, so that a done called
  // afterwards adds no second one.
  bool recorded = false;
};

void append_row(const CallContext &ctx, std::string name, std::optional<std::string> error) {
  TestResult row;
  row.name = std::move(name);
  // The error decides the result: a row without one has passed. If the run has no results list,
  // the row is dropped.
  row.passed = !error;
  row.error = std::move(error);
  if (auto &results = run_handles(ctx).results)
    results->append(std::move(row));
}

bool takes_done(const scrivel::FnPtr &f) {
  // Curried arguments fill the first parameters, so only what is left over can be done: with two
  // parameters and one curried value, one is free. A pointer without a script body counts as not
  // taking it.
  return f.script_body && f.script_body->params.size() > f.curried.size();
}

NativeResult f_pm_test(const CallContext &ctx, CallArgs a) {
  std::string name = js_string_of(*a[0]);
  const Dynamic fn = a.size() > 1 ? read_through(*a[1]).clone() : Dynamic();
  // A function with no free parameter is an ordinary test, which the host's test runs. A second
  // argument that is missing or no function is replaced by true on the way there.
  if (!fn.is(Kind::fn_ptr) || !takes_done(fn.as_fn_ptr()))
    return call_native(
        ctx, "test",
        two(Dynamic::from_text(name), fn.is(Kind::fn_ptr) ? fn.clone() : Dynamic::from_bool(true)));
  // Shared by this call and by done, so it outlives this function when the script keeps done for a
  // later callback.
  auto test = std::make_shared<AsyncTest>(name);
  scrivel::FnPtr done;
  done.fn_name = scrivel::ImmutableString("pm_test_done");
  // Curried in front of what the script passes, so done(err) arrives at pm_test_done as the test
  // and err.
  done.curried.push_back(pm_value(test));
  auto r = call_with_this(ctx, fn.as_fn_ptr(), nullptr, one(Dynamic::from_fn_ptr(std::move(done))));
  // Returning normally is not yet a pass: the row is written by pm_test_done, which may have run
  // already or may run later.
  if (r)
    return Dynamic();
  const auto &inner = scrivel::innermost_eval_error(*r.error());
  // An error that scripts cannot catch is passed on to the caller instead of being reported as a
  // failed test.
  if (!scrivel::error_is_catchable(inner))
    return r;
  test->recorded = true;
  append_row(ctx, std::move(name), test_error_message(*r.error(), ScriptSyntax::postman));
  return Dynamic();
}

NativeResult f_pm_test_done(const CallContext &ctx, CallArgs a) {
  auto test = std::dynamic_pointer_cast<AsyncTest>(as_pm_object(*a[0]));
  // A second call of done is ignored, and so is a pm object that is not an AsyncTest.
  if (!test || test->completed)
    return Dynamic();
  test->completed = true;
  if (test->recorded)
    return Dynamic();
  const Dynamic none;
  const Dynamic &error = a.size() > 1 ? read_through(*a[1]) : none;
  // done() and done with a falsy value such as null or 0 mean that the test passed; a truthy value
  // means that it failed.
  if (!js_truthy_value(error)) {
    append_row(ctx, test->name, std::nullopt);
    return Dynamic();
  }
  std::string text = js_string_of(error);
  // A map with a message reads as name and message, with Error when it has no name: {message:
  // "late"} gives "Error: late". A value without one, as in done("late"), is used as its own text.
  if (const ScriptMap *m = map_of(error); m && m->find("message")) {
    const std::string kind = m->find("name") ? js_string_of(*m->find("name")) : "Error";
    text = kind + ": " + js_string_of(*m->find("message"));
  }
  append_row(ctx, test->name, std::move(text));
  return Dynamic();
}

NativeResult f_pm_test_skip(const CallContext &ctx, CallArgs a) {
  TestResult row;
  row.name = js_string_of(*a[0]);
  // A skipped test also counts as passed, so a reader that has to tell the two apart must look at
  // skipped.
  row.passed = true;
  row.skipped = true;
  if (auto &results = run_handles(ctx).results)
    results->append(std::move(row));
  return Dynamic();
}

NativeResult f_pm_test_index(const CallContext &ctx, CallArgs) {
  return call_native(ctx, "test_index", {});
}

// The line Postman's sandbox warns with, once per name, when a script uses a legacy global.
std::string legacy_warning(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> alternatives[] = {
      {"tests", "pm.test()"},
      {"globals", "pm.globals"},
      {"environment", "pm.environment"},
      {"data", "pm.iterationData"},
      {"request", "pm.request"},
      {"responseCookies", "pm.cookies"},
      {"responseHeaders", "pm.response.headers"},
      {"responseTime", "pm.response.responseTime"},
      {"responseCode", "pm.response.code"},
      {"responseBody", "pm.response.text()"},
      {"iteration", "pm.info.iteration"},
      {"_", "require('lodash')"},
      {"CryptoJS", "require('crypto-js')"},
      {"atob", "require('atob')"},
      {"btoa", "require('btoa')"},
      {"tv4", "require('ajv')"},
      {"xml2Json", "require('xml2js')"},
      {"Backbone", "require('backbone')"},
      {"cheerio", "require('cheerio')"},
      {"postman.setNextRequest", "pm.execution.setNextRequest()"},
      {"postman.setGlobalVariable", "pm.globals.set()"},
      {"postman.getGlobalVariable", "pm.globals.get()"},
      {"postman.getResponseCookie", "pm.cookies.get()"},
      {"postman.getResponseHeader", "pm.response.headers.get()"},
      {"postman.clearGlobalVariable", "pm.globals.unset()"},
      {"postman.clearGlobalVariables", "pm.globals.clear()"},
      {"postman.setEnvironmentVariable", "pm.environment.set()"},
      {"postman.getEnvironmentVariable", "pm.environment.get()"},
      {"postman.clearEnvironmentVariable", "pm.environment.unset()"},
      {"postman.clearEnvironmentVariables", "pm.environment.clear()"}};
  // A linear search is enough for a table this short. A name that is not in it still gets a
  // warning, without the advice.
  for (const auto &[legacy, instead] : alternatives)
    if (legacy == name)
      return fmt::format("[WARN] Using \"{}\" is deprecated. Use \"{}\" instead.", name, instead);
  return fmt::format("[WARN] Using \"{}\" is deprecated.", name);
}

NativeResult f_pm_legacy_use(const CallContext &ctx, CallArgs a) {
  const std::string name(a[0]->as_string().view());
  if (auto &context = run_handles(ctx).context)
    context->with([&](RunState &s) {
      // insert reports true only for a name not seen before in this run state, which keeps a
      // global used in a loop down to one console line. The set and the console lines are both
      // touched inside with, so they change together. Without a context nothing is recorded.
      if (s.legacy_names.insert(name).second)
        s.console_lines.push_back(legacy_warning(name));
    });
  return Dynamic();
}

// What require gives for a library the translation reaches by its calls (lodash, moment,
// crypto-js): a function value, so that the script's name holds something callable.
NativeResult f_pm_library_function(const CallContext &, CallArgs) {
  // The value names this same function, so a script that calls it gets such a value again.
  return function_value("pm_library_function");
}

// An optional argument takes one entry per argument count, as for pm_test and pm_test_done. Both
// entries share a handler, which therefore checks a.size() before it reads the second argument.
constexpr scrivel::NativeFnDesc runtime_table[] = {
    {"pm_test", f_pm_test, V, 1, {T::any}},
    {"pm_test", f_pm_test, V, 2, {T::any, T::any}},
    {"pm_test_done", f_pm_test_done, V, 1, {PmObject::type_id}},
    {"pm_test_done", f_pm_test_done, V, 2, {PmObject::type_id, T::any}},
    {"pm_test_skip", f_pm_test_skip, V, 1, {T::any}},
    {"pm_test_index", f_pm_test_index, V, 0, {}},
    {"pm_library_function", f_pm_library_function, V, 0, {}},
    {"pm_legacy_use", f_pm_legacy_use, V, 1, {T::string}},
};

} // namespace

// The pointer leads into the Response object, so it is good only while v or another handle keeps
// that object alive. Null means that v is something else.
const PmResponseData *pm_response_data(const Dynamic &v) {
  PmHandle h = as_pm_object(v);
  auto *r = dynamic_cast<const Response *>(h.get());
  return r ? &r->data() : nullptr;
}

// Works for the run's own request as well as for one a script made. nullopt means that v is not a
// Request.
std::optional<Dynamic> pm_request_spec(const Dynamic &v) {
  auto *r = dynamic_cast<const Request *>(as_pm_object(v).get());
  return r ? std::optional<Dynamic>(r->spec()) : std::nullopt;
}

Dynamic pm_response_value(const Dynamic &res) { return pm_value(std::make_shared<Response>(res)); }

PmHandle new_pm_url(std::string raw) { return std::make_shared<Url>(std::move(raw)); }
// Made as detached, so setting its url, method or headers does not reach the host.
PmHandle new_pm_request(const Dynamic &req) { return std::make_shared<Request>(req, false, true); }
PmHandle new_pm_response(const Dynamic &res) { return std::make_shared<Response>(res); }
PmHandle new_pm_header_list(HeaderRows rows) {
  return std::make_shared<HeaderList>(std::move(rows), false);
}

// Points at the list's own rows, not at a copy, so later changes by the script show through it. It
// is good only while the request lives.
const HeaderRows *pm_request_headers(const Dynamic &v) {
  PmHandle h = as_pm_object(v);
  auto *r = dynamic_cast<const Request *>(h.get());
  return r ? &r->headers().rows() : nullptr;
}

// Wires the tree for one run. Without a response or info in the input those handles stay null and
// read as undefined, whereas a missing request still gives a Request, with empty fields.
Dynamic build_pm_root(const PmRunInput &input) {
  auto root = std::make_shared<Postman>();
  root->environment = std::make_shared<VariableScope>(
      TierFunctions{"get_env_var", "set_env_var", "env_has", "unset_env_var", "clear_env_vars",
                    "env_vars_object"});
  root->globals = std::make_shared<VariableScope>(
      TierFunctions{"get_global_var", "set_global_var", "globals_has", "unset_global_var",
                    "clear_global_vars", "global_vars_object"});
  root->collection = std::make_shared<VariableScope>(
      TierFunctions{"get_collection_var", "set_collection_var", "collection_has",
                    "unset_collection_var", "clear_collection_vars", "collection_vars_object"});
  root->variables = std::make_shared<VariableScope>(
      TierFunctions{"vars_get", "set_var", "vars_has", "unset_var", "clear_vars", "vars_object"});
  root->iteration_data = std::make_shared<VariableScope>(
      TierFunctions{"data_get", "", "data_has", "", "", "data_to_map"});
  const Dynamic none;
  // The second argument links the request's header list to the host, so header changes are passed
  // on only in a script that runs before the request.
  root->request = std::make_shared<Request>(input.req ? *input.req : none, input.before_request);
  if (input.res)
    root->response = std::make_shared<Response>(*input.res);
  root->execution = std::make_shared<Execution>();
  root->cookies = std::make_shared<CookieList>();
  root->vault = new_pm_vault();
  root->visualizer = new_pm_visualizer();
  // Cloned, so Info owns its map and does not depend on the input staying alive.
  if (input.info)
    root->info = std::make_shared<Info>(input.info->clone());
  root->packages = input.packages;
  return pm_value(root);
}

bool legacy_sandbox_in_force(std::string_view code) {
  // The directive has to be the very start of the code, semicolon included, in either kind of
  // quotes. A blank or a comment before it leaves the legacy sandbox in force.
  return !code.starts_with("\"use sandbox2\";") && !code.starts_with("'use sandbox2';");
}

PmHandle new_legacy_tests() { return std::make_shared<LegacyTests>(); }

std::vector<TestResult> legacy_test_rows(const PmHandle &tests) {
  std::vector<TestResult> rows;
  auto *t = dynamic_cast<const LegacyTests *>(tests.get());
  if (!t)
    return rows;
  for (const auto &[name, value] : t->entries) {
    TestResult r;
    r.name = name;
    // Truthiness decides, not equality with true: tests.a = 1 passes, while tests.a = 0 fails with
    // "AssertionError: expected 0 to be truthy".
    r.passed = js_truthy_value(read_through(value));
    if (!r.passed)
      r.error = "AssertionError: expected " + js_string_of(value) + " to be truthy";
    rows.push_back(std::move(r));
  }
  return rows;
}

std::span<const scrivel::NativeFnDesc> pm_runtime_functions() { return runtime_table; }

} // namespace selvor::domain::script::postman
