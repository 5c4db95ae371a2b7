/*
 * Gives scripts the CryptoJS object, built from native objects that look up members by name and
 * forward the work. Reading a member of the library yields a map, an encoder or cipher object, or
 * a bound method. Calling one reaches call_method, which puts the algorithm, encoder or cipher
 * name first and passes the arguments to an engine function such as crypto_hash. No hashing or
 * encryption happens here; only WordArray.create builds its result directly. The name tables drive
 * lookup, key listing and registration alike, so a name added to a table must also be one the
 * engine functions accept.
 */
#include "script/postman/pm_crypto_library.h"

#include "base/try.h"
#include "script/crypto_js/word_array.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/native_flags.h"
#include "script/run/engine_builder.h"
#include "scrivel/types/script_map.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace selvor::script::postman {

namespace {

using scrivel::Kind;
using scrivel::ScriptMap;
using Args = std::vector<Dynamic>;
namespace T = scrivel::type_ids;

constexpr std::array<std::string_view, 7> crypto_hash_names = {
    "MD5", "SHA1", "SHA224", "SHA256", "SHA384", "SHA512", "RIPEMD160"};
// Each entry must be the four letters Hmac followed by the hash name, because call_method cuts
// those four off to get the algorithm: HmacSHA256 gives SHA256.
constexpr std::array<std::string_view, 7> crypto_hmac_names = {
    "HmacMD5", "HmacSHA1", "HmacSHA224", "HmacSHA256", "HmacSHA384", "HmacSHA512", "HmacRIPEMD160"};
constexpr std::array<std::string_view, 5> crypto_encoder_names = {"Hex", "Latin1", "Utf8", "Base64",
                                                                  "Base64url"};
constexpr std::array<std::string_view, 3> crypto_cipher_names = {"AES", "DES", "TripleDES"};
constexpr std::array<std::string_view, 5> crypto_mode_names = {"CBC", "ECB", "CFB", "OFB", "CTR"};
constexpr std::array<std::string_view, 5> crypto_pad_names = {"Pkcs7", "AnsiX923", "Iso97971",
                                                              "ZeroPadding", "NoPadding"};

template <std::size_t N>
bool crypto_name_in(const std::array<std::string_view, N> &names, std::string_view name) {
  for (std::string_view n : names)
    if (n == name)
      return true;
  return false;
}

// A missing argument reads as a default value instead of running past the end. That value is
// static, so the returned reference stays valid after the call.
const Dynamic &crypto_arg(const Args &a, std::size_t i) {
  static const Dynamic none;
  return i < a.size() ? a[i] : none;
}

// Takes pointers so that listing the arguments copies nothing; each value is cloned once, into the
// list that call_native then takes over.
Args crypto_args(std::initializer_list<const Dynamic *> values) {
  Args out;
  for (const Dynamic *v : values)
    out.push_back(v->clone());
  return out;
}

bool crypto_is_number(const Dynamic &v) { return v.is_int() || v.is_float(); }
// Call it only after crypto_is_number has said yes, since anything that is not an integer is read
// as a float.
double crypto_number(const Dynamic &v) {
  return v.is_int() ? static_cast<double>(v.as_int()) : v.as_float();
}

// WordArray.create(words, sigBytes): the engine's word array over the script's words, most
// significant byte of each word first, so that hashes, encoders and ciphers read it.
NativeResult crypto_create(const Args &a) {
  const Dynamic &given = crypto_arg(a, 0);
  const Dynamic &words = read_through(given);
  const Dynamic &sig = read_through(crypto_arg(a, 1));
  // Without sigBytes every word counts in full, four bytes each: three words give 12. Words that
  // are not an array give 0.
  double n = words.is(Kind::array) ? static_cast<double>(words.as_array().size()) * 4 : 0;
  // A given sigBytes replaces that count, whether smaller or larger. Fractions are cut, so 5.7
  // gives 5; NaN, infinity, zero, negative numbers and values that are not numbers give 0.
  if (!sig.is_unit())
    n = crypto_is_number(sig) && std::isfinite(crypto_number(sig)) && crypto_number(sig) > 0
            ? std::trunc(crypto_number(sig))
            : 0;
  // Must come before the cast below: converting a double too large for size_t is undefined
  // behaviour.
  if (n > static_cast<double>(script_string_bytes))
    return std::unexpected(js_error("RangeError: Invalid array length"));
  const auto count = static_cast<std::size_t>(n);
  if (!words.is(Kind::array))
    return Dynamic::from_host(std::make_unique<WordArray>(Dynamic::from_array({}), count));
  // Hands over the value as the script gave it, not the array read through it, whereas the checks
  // above looked at the latter.
  return Dynamic::from_host(std::make_unique<WordArray>(given, count));
}

class CryptoWordArrayClass final : public PmClass {
public:
  std::string_view class_name() const override { return "WordArray"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == "create" || name == "random")
      return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    if (name == "create")
      return crypto_create(a);
    if (name != "random")
      return std::nullopt;
    // A count that is not a finite positive number gives an empty word array without calling
    // crypto_random.
    const Dynamic &n = read_through(crypto_arg(a, 0));
    if (!crypto_is_number(n) || !std::isfinite(crypto_number(n)) || crypto_number(n) <= 0)
      return NativeResult(
          Dynamic::from_host(std::make_unique<WordArray>(std::vector<std::uint8_t>{})));
    // An oversized count is lowered to script_string_bytes, where create raises a RangeError. The
    // limit is applied while the count is still a double, so the cast to an integer stays in
    // range.
    Args count;
    count.push_back(Dynamic::from_int(static_cast<std::int64_t>(
        std::min(std::trunc(crypto_number(n)), static_cast<double>(script_string_bytes)))));
    return call_native(ctx, "crypto_random", std::move(count));
  }
  std::vector<std::string> own_keys() const override { return {"create", "random"}; }
};

// The two methods of one of CryptoJS.enc's encoders (parse, stringify) or of a cipher (encrypt,
// decrypt): each calls its crypto function with the member's name before the arguments. An
// encoder as an argument (toString(enc.Base64)) stands for its name.
struct CryptoPairKind {
  // The two arrays run in parallel: methods[i] is carried out by natives[i]. The number of
  // arguments excludes the name put before them.
  std::array<std::string_view, 2> methods, natives;
  std::size_t arguments;
  bool named_by_text;
};
constexpr CryptoPairKind crypto_encoder_kind{
    {"stringify", "parse"}, {"crypto_stringify", "crypto_parse"}, 1, true};
constexpr CryptoPairKind crypto_cipher_kind{
    {"encrypt", "decrypt"}, {"crypto_encrypt", "crypto_decrypt"}, 3, false};

// Serves both encoders and ciphers; the kind alone decides the differences. It keeps a view of the
// name and a reference to the kind, so both must outlive the object, as the constant tables here
// do.
class CryptoPair final : public PmClass {
public:
  CryptoPair(std::string_view name, const CryptoPairKind &kind) : name_(name), kind_(kind) {}
  std::string_view class_name() const override { return "Object"; }
  NativeResult get_property(const CallContext &, const PmHandle &self,
                            std::string_view name) override {
    if (name == kind_.methods[0] || name == kind_.methods[1])
      return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    // Index 2 means neither method, and the empty result then tells the caller that the name is
    // not handled here.
    const std::size_t which = name == kind_.methods[0] ? 0 : name == kind_.methods[1] ? 1 : 2;
    if (which == 2)
      return std::nullopt;
    Args args;
    args.push_back(Dynamic::from_text(name_));
    // Passes a fixed number of arguments: missing ones are filled with the default value and extra
    // ones dropped. AES.encrypt(text, key) becomes crypto_encrypt with AES, text, key and an empty
    // third argument.
    for (std::size_t i = 0; i < kind_.arguments; ++i)
      args.push_back(crypto_arg(a, i).clone());
    return call_native(ctx, kind_.natives[which], std::move(args));
  }
  std::vector<std::string> own_keys() const override {
    return {std::string(kind_.methods[0]), std::string(kind_.methods[1])};
  }
  std::string text_form() const override {
    return kind_.named_by_text ? std::string(name_) : PmClass::text_form();
  }

private:
  std::string_view name_;
  const CryptoPairKind &kind_;
};

// Each name maps to its own text, so mode.CBC is simply the text CBC when a script puts it among a
// cipher's options.
template <std::size_t N> Dynamic crypto_name_map(const std::array<std::string_view, N> &names) {
  ScriptMap m;
  for (std::string_view n : names)
    m.set(scrivel::ImmutableString(n), Dynamic::from_text(n));
  return Dynamic::from_map(std::move(m));
}

class CryptoLibrary final : public PmClass {
public:
  CryptoLibrary(bool legacy, bool postman) : legacy_(legacy), postman_(postman) {}
  std::string_view class_name() const override { return "Object"; }
  NativeResult get_property(const CallContext &ctx, const PmHandle &self,
                            std::string_view name) override {
    // Runs before the name is looked at, so reading an unknown member is noted too.
    note(ctx);
    if (name == "lib") {
      ScriptMap lib;
      lib.set("WordArray", pm_value(word_array_class_));
      return Dynamic::from_map(std::move(lib));
    }
    // The map and its encoders are built anew at each read, while lib above hands out the one word
    // array class object this library holds.
    if (name == "enc") {
      ScriptMap enc;
      for (std::string_view e : crypto_encoder_names)
        enc.set(scrivel::ImmutableString(e),
                pm_value(std::make_shared<CryptoPair>(e, crypto_encoder_kind)));
      return Dynamic::from_map(std::move(enc));
    }
    // The inner loop fetches the table's own copy of the name, because the pair keeps a view and
    // the caller's text may not last as long.
    if (crypto_name_in(crypto_cipher_names, name))
      for (std::string_view c : crypto_cipher_names)
        if (c == name)
          return pm_value(std::make_shared<CryptoPair>(c, crypto_cipher_kind));
    if (name == "mode")
      return crypto_name_map(crypto_mode_names);
    if (name == "pad")
      return crypto_name_map(crypto_pad_names);
    if (crypto_name_in(crypto_hash_names, name) || crypto_name_in(crypto_hmac_names, name) ||
        name == "PBKDF2")
      return bound_pm_method(self, name);
    return Dynamic();
  }
  std::optional<NativeResult> call_method(const CallContext &ctx, const PmHandle &,
                                          std::string_view name, Args &a) override {
    note(ctx);
    if (crypto_name_in(crypto_hash_names, name)) {
      const Dynamic algorithm = Dynamic::from_text(name);
      return call_native(ctx, "crypto_hash", crypto_args({&algorithm, &crypto_arg(a, 0)}));
    }
    if (crypto_name_in(crypto_hmac_names, name)) {
      // The algorithm is the name without its Hmac prefix, as crypto_hmac takes it.
      const Dynamic algorithm = Dynamic::from_text(name.substr(4));
      const Dynamic empty = Dynamic::from_text("");
      // Only an absent second argument is replaced by empty text; one that was passed goes on as
      // it is.
      const Dynamic &key = a.size() > 1 ? a[1] : empty;
      return call_native(ctx, "crypto_hmac", crypto_args({&algorithm, &crypto_arg(a, 0), &key}));
    }
    // The postman flag picks which engine function derives the key. Both receive the first three
    // arguments, and further ones are dropped.
    if (name == "PBKDF2")
      return call_native(ctx, postman_ ? "crypto_pbkdf2_legacy" : "crypto_pbkdf2",
                         crypto_args({&crypto_arg(a, 0), &crypto_arg(a, 1), &crypto_arg(a, 2)}));
    return std::nullopt;
  }
  // Must list the same names that get_property answers, or a script walking the keys would miss
  // members it can read.
  std::vector<std::string> own_keys() const override {
    std::vector<std::string> keys = {"lib", "enc", "mode", "pad"};
    for (std::string_view c : crypto_cipher_names)
      keys.emplace_back(c);
    for (std::string_view h : crypto_hash_names)
      keys.emplace_back(h);
    for (std::string_view h : crypto_hmac_names)
      keys.emplace_back(h);
    keys.emplace_back("PBKDF2");
    return keys;
  }

private:
  // Reports use of the CryptoJS global through pm_legacy_use, for a legacy library only. The
  // result is discarded, so a failed report does not stop the script's read or call.
  void note(const CallContext &ctx) const {
    if (!legacy_)
      return;
    Args a;
    a.push_back(Dynamic::from_text("CryptoJS"));
    (void)call_native(ctx, "pm_legacy_use", std::move(a));
  }
  bool legacy_, postman_;
  PmHandle word_array_class_ = std::make_shared<CryptoWordArrayClass>();
};

// The boolean argument becomes the postman flag; legacy is false, so a library obtained this way
// reports no legacy use. Reading a[0] unchecked relies on the table entry below, which declares
// exactly one boolean parameter.
NativeResult f_crypto_js_library(const CallContext &, scrivel::CallArgs a) {
  return crypto_library_value(false, a[0]->as_bool());
}

// Registers the method names through pm_method_functions, then adds the function that creates the
// library.
std::vector<scrivel::NativeFnDesc> crypto_library_table() {
  std::vector<std::string_view> names = {"stringify", "encrypt", "decrypt", "PBKDF2"};
  names.insert(names.end(), crypto_hash_names.begin(), crypto_hash_names.end());
  names.insert(names.end(), crypto_hmac_names.begin(), crypto_hmac_names.end());
  std::vector<scrivel::NativeFnDesc> t = pm_method_functions(names);
  t.push_back({"crypto_js_library", f_crypto_js_library, native_flags::V, 1, {T::boolean}});
  return t;
}

} // namespace

// Every call makes a separate library object with its own word array class. The flags are
// independent: legacy turns on the use reports, postman selects the PBKDF2 function.
Dynamic crypto_library_value(bool legacy, bool postman) {
  return pm_value(std::make_shared<CryptoLibrary>(legacy, postman));
}

std::span<const scrivel::NativeFnDesc> pm_crypto_library_functions() {
  // Built once, at the first call, and kept for the life of the program, so the returned span
  // stays valid.
  static const std::vector<scrivel::NativeFnDesc> table = crypto_library_table();
  return table;
}

} // namespace selvor::script::postman
