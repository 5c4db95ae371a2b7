#include "script/postman/pm_buffer.h"

#include "base/try.h"
#include "domain/text/ascii.h"
#include "script/crypto_js/word_array.h"
#include "script/js/js_buffer.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/run/engine_builder.h"
#include "script/run/value_text.h"

#include <chrono>
#include <cmath>
#include <optional>

namespace selvor::script::postman {

namespace {

using scrivel::Kind;
using Args = std::vector<Dynamic>;

bool is_number(const Dynamic &v) { return v.is_int() || v.is_float(); }
double number(const Dynamic &v) {
  return v.is_int() ? static_cast<double>(v.as_int()) : v.as_float();
}

// Postman's sandbox words its errors as the buffer package does.
scrivel::EvalErrorPtr type_error(const std::string &text) { return js_error("TypeError: " + text); }

std::string number_text(double n) {
  if (std::isnan(n))
    return "NaN";
  if (std::isinf(n))
    return n < 0 ? "-Infinity" : "Infinity";
  return js_string_of(js_number_value(n));
}

bool is_buffer(const Dynamic &v) { return v.is_string() || as_word_array(v) != nullptr; }

std::expected<std::string, scrivel::EvalErrorPtr> bytes_in(const CallContext &ctx, const Dynamic &v,
                                                           const std::string &encoding) {
  Args a;
  a.push_back(v.clone());
  a.push_back(Dynamic::from_text(encoding));
  auto r = SELVOR_TRY(call_native(ctx, "buffer_from", std::move(a)));
  return buffer_bytes(r);
}

NativeResult alloc(const CallContext &ctx, const Args &a) {
  const Dynamic &size = arg_or_undefined(a, 0);
  if (!is_number(size))
    return std::unexpected(type_error("\"size\" argument must be of type number"));
  const double n = number(size);
  // Far below what a script's memory allows, a size ends with the sandbox's RangeError.
  if (!(n >= 0) || n > static_cast<double>(script_string_bytes))
    return std::unexpected(js_error("RangeError: The value \"" + number_text(n) +
                                    "\" is invalid for option \"size\""));
  std::string bytes(static_cast<std::size_t>(n), '\0');
  const Dynamic &fill = arg_or_undefined(a, 1);
  std::string pattern;
  if (fill.is_string()) {
    auto p = SELVOR_TRY(bytes_in(
        ctx, fill,
        arg_or_undefined(a, 2).is_string() ? js_string_of(arg_or_undefined(a, 2)) : "utf8"));
    pattern = std::move(p);
  } else if (as_word_array(fill)) {
    pattern = buffer_bytes(fill);
  } else if (is_number(fill)) {
    const double f = std::trunc(number(fill));
    pattern.push_back(static_cast<char>(static_cast<std::int64_t>(std::isfinite(f) ? f : 0) & 255));
  }
  if (!pattern.empty())
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = pattern[i % pattern.size()];
  return buffer_value(std::move(bytes));
}

NativeResult concat(const Args &a) {
  const Dynamic &list = arg_or_undefined(a, 0);
  if (!list.is(Kind::array))
    return std::unexpected(type_error("\"list\" argument must be an Array of Buffers"));
  std::string bytes;
  for (const auto &e : list.as_array()) {
    if (!is_buffer(read_through(e)))
      return std::unexpected(type_error("\"list\" argument must be an Array of Buffers"));
    bytes += buffer_bytes(e);
  }
  if (const Dynamic &total = arg_or_undefined(a, 1); is_number(total)) {
    const double t = std::max(0.0, std::trunc(number(total)));
    if (t > static_cast<double>(script_string_bytes))
      return std::unexpected(js_error("RangeError: The value \"" + number_text(t) +
                                      "\" is invalid for option \"size\""));
    bytes.resize(static_cast<std::size_t>(t), '\0');
  }
  return buffer_value(std::move(bytes));
}

NativeResult compare(const Args &a) {
  if (!is_buffer(arg_or_undefined(a, 0)) || !is_buffer(arg_or_undefined(a, 1)))
    return std::unexpected(type_error("Arguments must be Buffers"));
  const std::string x = buffer_bytes(arg_or_undefined(a, 0)),
                    y = buffer_bytes(arg_or_undefined(a, 1));
  const auto ux = std::basic_string_view<unsigned char>(
      reinterpret_cast<const unsigned char *>(x.data()), x.size());
  const auto uy = std::basic_string_view<unsigned char>(
      reinterpret_cast<const unsigned char *>(y.data()), y.size());
  const int c = ux.compare(uy);
  return Dynamic::from_int(c < 0 ? -1 : c > 0 ? 1 : 0);
}

bool known_encoding(std::string_view raw) {
  const std::string name = ascii_lower(raw);
  for (std::string_view e : {"utf8", "utf-8", "hex", "base64", "base64url", "ascii", "latin1",
                             "binary", "utf16le", "utf-16le", "ucs2", "ucs-2"})
    if (name == e)
      return true;
  return false;
}

class BufferClass final : public PmClass {
public:
  std::string_view class_name() const override { return "Buffer"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "poolSize")
      return Dynamic::from_int(8192);
    for (std::string_view m : methods)
      if (name == m)
        return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (name == "alloc" || name == "allocUnsafe" || name == "allocUnsafeSlow") {
      Args size;
      size.push_back(arg_or_undefined(a, 0).clone());
      return alloc(ctx, name == "alloc" ? a : size);
    }
    if (name == "from") {
      Args args;
      args.push_back(arg_or_undefined(a, 0).clone());
      args.push_back(Dynamic::from_text(
          arg_or_undefined(a, 1).is_string() ? js_string_of(arg_or_undefined(a, 1)) : "utf8"));
      return call_native(ctx, "buffer_from", std::move(args));
    }
    if (name == "isBuffer")
      return NativeResult(Dynamic::from_bool(as_word_array(arg_or_undefined(a, 0)) != nullptr));
    if (name == "isEncoding")
      return NativeResult(Dynamic::from_bool(arg_or_undefined(a, 0).is_string() &&
                                             known_encoding(js_string_of(arg_or_undefined(a, 0)))));
    if (name == "byteLength") {
      const Dynamic &v = arg_or_undefined(a, 0);
      if (as_word_array(v))
        return NativeResult(Dynamic::from_int(static_cast<std::int64_t>(buffer_bytes(v).size())));
      if (!v.is_string())
        return NativeResult(std::unexpected(
            type_error("The \"string\" argument must be of type string or an instance of Buffer "
                       "or ArrayBuffer.")));
      auto bytes = bytes_in(
          ctx, v,
          arg_or_undefined(a, 1).is_string() ? js_string_of(arg_or_undefined(a, 1)) : "utf8");
      if (!bytes)
        return NativeResult(std::unexpected(std::move(bytes.error())));
      return NativeResult(Dynamic::from_int(static_cast<std::int64_t>(bytes->size())));
    }
    if (name == "concat")
      return concat(a);
    if (name == "compare")
      return compare(a);
    return std::nullopt;
  }

private:
  static constexpr std::string_view methods[] = {"alloc",   "allocUnsafe", "allocUnsafeSlow",
                                                 "from",    "isBuffer",    "isEncoding",
                                                 "compare", "byteLength",  "concat"};
};

// A Blob or File records only its size, type and, for a File, name and time.
class BlobObject final : public PmClass {
public:
  std::string type;
  std::optional<std::string> name;
  Dynamic last_modified;
  std::int64_t size = 0;

  std::string_view class_name() const override { return name ? "File" : "Blob"; }
  NativeResult get_property(const CallContext &, const PmHandle &, std::string_view key) override {
    if (key == "size")
      return Dynamic::from_int(size);
    if (key == "type")
      return Dynamic::from_text(type);
    if (name && key == "name")
      return Dynamic::from_text(*name);
    if (name && key == "lastModified")
      return last_modified.clone();
    return Dynamic();
  }
  std::string text_form() const override { return "[object " + std::string(class_name()) + "]"; }
};

class BlobClass final : public PmClass {
public:
  explicit BlobClass(bool file) : file_(file) {}
  std::string_view class_name() const override { return file_ ? "File" : "Blob"; }
  bool is_file() const { return file_; }
  bool is_callable() const override { return true; }
  std::optional<NativeResult> invoke(const CallContext &, const PmHandle &, Args &) override {
    return NativeResult(
        std::unexpected(js_error("TypeError: Class constructor " + std::string(class_name()) +
                                 " cannot be invoked without 'new'")));
  }
  std::optional<NativeResult> construct(const CallContext &, const PmHandle &, Args &a) override {
    auto blob = std::make_shared<BlobObject>();
    if (const Dynamic &parts = arg_or_undefined(a, 0); parts.is(Kind::array))
      for (const auto &e : parts.as_array()) {
        const Dynamic &part = read_through(e);
        blob->size += static_cast<std::int64_t>(as_word_array(part) ? buffer_bytes(part).size()
                                                                    : js_string_of(part).size());
      }
    const Dynamic &options = arg_or_undefined(a, file_ ? 2 : 1);
    if (const scrivel::ScriptMap *m = map_of(options))
      if (const Dynamic *t = m->find("type"))
        blob->type = js_string_of(*t);
    if (file_) {
      blob->name = js_string_of(arg_or_undefined(a, 1));
      const scrivel::ScriptMap *m = map_of(options);
      const Dynamic *when = m ? m->find("lastModified") : nullptr;
      blob->last_modified =
          when ? when->clone()
               : Dynamic::from_int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    }
    return NativeResult(pm_value(blob));
  }

private:
  bool file_;
};

} // namespace

Dynamic buffer_class_value() { return pm_value(std::make_shared<BufferClass>()); }
Dynamic blob_class_value(bool file) { return pm_value(std::make_shared<BlobClass>(file)); }

std::optional<bool> blob_instance_of(const Dynamic &value, const Dynamic &cls) {
  auto *c = dynamic_cast<const BlobClass *>(as_pm_object(cls).get());
  if (!c)
    return std::nullopt;
  auto *b = dynamic_cast<const BlobObject *>(as_pm_object(value).get());
  // A File is a Blob too.
  return b && (!c->is_file() || b->name.has_value());
}

} // namespace selvor::script::postman
