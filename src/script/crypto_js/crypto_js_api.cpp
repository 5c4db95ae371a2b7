/*
 * Gives scripts the CryptoJS operations as native functions: digests, HMAC, key derivation,
 * encoders and ciphers, listed in one table that crypto_js_functions hands out. Arguments of
 * differing kinds are first turned into bytes by word_array_bytes; results go back as WordArray or
 * CipherParams host values, or as text. OpenSSL is reached through function pointers bound on
 * first use, and supplies the digests and single-block encryption, while cipher modes, padding,
 * RC4 and the derivation loops are written out here. Helpers return plain errors or ready script
 * errors, and the native functions pass the former through fail so that a script can catch them.
 */
#include "script/crypto_js/crypto_js_api.h"

#include "domain/crypto/crypto_library.h"
#include "domain/dynamic/random_source.h"
#include "domain/text/ascii.h"
#include "domain/text/base64.h"
#include "domain/text/blank.h"
#include "script/js/js_null.h"
#include "script/js/js_object_model.h"
#include "script/js/js_values.h"
#include "script/native_flags.h"
#include "script/run/engine_builder.h"
#include "script/run/run_handles.h"
#include "script/run/run_setup.h"
#include "script/run/value_text.h"
#include "scrivel/types/script_map.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/ripemd.h>
#include <openssl/sha.h>
#include <unicode/utf8.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace selvor::script {

namespace {

using Bytes = std::vector<std::uint8_t>;
using scrivel::CallArgs;
using scrivel::CallContext;
using scrivel::Dynamic;
using scrivel::Kind;
using scrivel::NativeResult;
namespace T = scrivel::type_ids;

// An Error as JavaScript shows it, so that a script's catch and a test row both read it.
scrivel::EvalErrorPtr fail(const std::string &text) {
  // A text that already names its class, such as "RangeError: ...", goes through unchanged; other
  // text gets the "Error: " prefix, so callers pass the bare message.
  return text.starts_with("RangeError: ") ? js_error(text) : js_error("Error: " + text);
}

// Wraps the bytes in a new host value that owns them, so the result shares nothing with the
// argument it was computed from.
Dynamic word_array(Bytes b) {
  return Dynamic::from_host(std::make_unique<WordArray>(std::move(b)));
}

// Takes the bytes as they stand, with no check that they are UTF-8, which also lets
// base64_decode_loose carry binary data through a std::string.
Bytes bytes_of_text(std::string_view s) { return {s.begin(), s.end()}; }

// A WordArray is its bytes; anything else the UTF-8 of its text.
Bytes word_array_bytes(const Dynamic &v) {
  // The order of the tests decides the reading: the two host types are recognised first, and what
  // remains goes through the general text conversion.
  if (const WordArray *w = as_word_array(v))
    return w->bytes();
  // A cipher result counts as its base64 text, not as its raw ciphertext. Hashing an encryption
  // result therefore hashes the text that its toString shows, salt header included.
  if (const CipherParams *p = as_cipher_params(v))
    return bytes_of_text(cipher_params_text(*p));
  return bytes_of_text(script_value_to_text(v));
}

// The view borrows the vector's storage, so it must not outlive b or be used after b grows.
std::string_view as_view(const Bytes &b) {
  return {reinterpret_cast<const char *>(b.data()), b.size()};
}

// Well-formed UTF-8 only: an overlong form, a surrogate or a code point past U+10FFFF is
// malformed, as CryptoJS's Utf8.stringify finds it.
bool valid_utf8(const Bytes &b) {
  const auto *p = reinterpret_cast<const char *>(b.data());
  const auto n = static_cast<std::int32_t>(b.size());
  // U8_NEXT moves i past each sequence itself, which is why the loop has no step of its own. It
  // sets c negative on an ill-formed sequence; empty input runs no round and is valid.
  for (std::int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c < 0)
      return false;
  }
  return true;
}

// Encoder names are matched exactly, case included. Only the Utf8 branch can refuse the bytes
// themselves; the other named encoders take any byte sequence.
std::expected<std::string, Error> encode(const Bytes &b, std::string_view name) {
  if (name == "Hex")
    return hex_text(as_view(b));
  if (name == "Utf8") {
    if (!valid_utf8(b))
      return std::unexpected(std::string("Malformed UTF-8 data"));
    return std::string(as_view(b));
  }
  if (name == "Latin1") {
    std::string out;
    // Each byte becomes the code point of the same value, written as UTF-8, so bytes from 0x80 up
    // take two bytes in the result. For example 0xe9 gives 0xc0 | 3 = 0xc3 and 0x80 | 0x29 = 0xa9,
    // the UTF-8 of U+00E9.
    for (std::uint8_t c : b) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
      }
    }
    return out;
  }
  if (name == "Base64")
    return base64_standard(as_view(b));
  if (name == "Base64url")
    return base64_url_nopad(as_view(b));
  // toString("utf8") and other names that are no encoder fail, as CryptoJS fails on an
  // encoder without stringify, rather than falling back to hex.
  return std::unexpected(fmt::format("CryptoJS.enc.{} is not supported", name));
}

// Decodes base64 that may lack its padding, after trimming blanks at the ends. None means the text
// could not be decoded; the callers here turn that into empty bytes rather than an error.
std::optional<Bytes> base64_decode_loose(std::string_view text, bool url) {
  std::string t(trim_unicode(text));
  if (url) {
    // Trailing "=" are dropped and put back further down, so padded and unpadded Base64url take
    // the same path. The check for "+" and "/" has to come before the mapping, which itself
    // produces those characters.
    while (!t.empty() && t.back() == '=')
      t.pop_back();
    // The URL-safe alphabet only: a "+" or "/" makes the text no Base64url.
    if (t.find_first_of("+/") != std::string::npos)
      return std::nullopt;
    for (char &c : t)
      c = c == '-' ? '+' : c == '_' ? '/' : c;
  }
  // Standard text is tried as it stands first; only if the strict decoder refuses it is padding
  // added for a second try.
  if (!url)
    if (auto d = base64_decode_strict(t))
      return bytes_of_text(*d);
  // Fills the length up to a multiple of four, as the strict decoder expects: "QQ" becomes "QQ==",
  // which decodes to the single byte 0x41.
  while (t.size() % 4 != 0)
    t += '=';
  if (auto d = base64_decode_strict(t))
    return bytes_of_text(*d);
  return std::nullopt;
}

// The counterpart of encode, with the same exact names. Malformed Hex or Base64 does not fail
// here: it gives zero bytes or an empty result. The only error is an unknown encoder name.
std::expected<Bytes, Error> parse(std::string_view text, std::string_view name) {
  if (name == "Hex") {
    Bytes out;
    // Takes digits in pairs, and i + 1 < size leaves out an odd last digit: "abc" gives the single
    // byte 0xab.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
      // A "+" in the high place counts as 0, as a sign does to parseInt, so "+5" gives 0x05. A
      // pair with any other non-digit gives the byte 0, which keeps the later bytes in their
      // places.
      const int a = text[i] == '+' ? 0 : hex_digit_value(text[i]), b = hex_digit_value(text[i + 1]);
      out.push_back(a < 0 || b < 0 ? 0 : static_cast<std::uint8_t>(a * 16 + b));
    }
    return out;
  }
  if (name == "Utf8")
    return bytes_of_text(text);
  if (name == "Latin1") {
    Bytes out;
    // Decodes the UTF-8 by hand, because the low eight bits of each UTF-16 unit are wanted and not
    // the encoded bytes. U+00E9 gives 0xe9, and U+20AC gives 0xac. A sequence cut off by the end
    // of the text fails the length tests and is taken as a single byte, so nothing is read past
    // the end.
    for (std::size_t i = 0; i < text.size();) {
      const auto c = static_cast<std::uint8_t>(text[i]);
      char32_t cp = c;
      std::size_t n = 1;
      if (c >= 0xc0 && c < 0xe0 && i + 1 < text.size()) {
        cp = ((c & 0x1f) << 6) | (text[i + 1] & 0x3f);
        n = 2;
      } else if (c >= 0xe0 && c < 0xf0 && i + 2 < text.size()) {
        cp = ((c & 0x0f) << 12) | ((text[i + 1] & 0x3f) << 6) | (text[i + 2] & 0x3f);
        n = 3;
      } else if (c >= 0xf0 && i + 3 < text.size()) {
        cp = ((c & 0x07) << 18) | ((text[i + 1] & 0x3f) << 12) | ((text[i + 2] & 0x3f) << 6) |
             (text[i + 3] & 0x3f);
        n = 4;
      }
      // A character beyond U+FFFF is two UTF-16 units in the library, one byte each.
      if (cp > 0xffff) {
        // Splits the code point into its surrogate pair. For U+1F600 the rest is 0xf600: the high
        // unit 0xd83d gives the byte 0x3d here, and the low unit 0xde00 gives 0x00 in the push
        // below.
        cp -= 0x10000;
        out.push_back(static_cast<std::uint8_t>((0xd800 + (cp >> 10)) & 0xff));
        cp = 0xdc00 + (cp & 0x3ff);
      }
      out.push_back(static_cast<std::uint8_t>(cp & 0xff));
      i += n;
    }
    return out;
  }
  if (name == "Base64" || name == "Base64url")
    return base64_decode_loose(text, name == "Base64url").value_or(Bytes{});
  return std::unexpected(fmt::format("CryptoJS.enc.{} is not supported", name));
}

// The crypto library's calls the digests, HMAC, PBKDF2 and ciphers make, bound on the first.
struct CryptoJsCalls {
  // Each pointer takes its type from OpenSSL's own declaration, so a signature that differs in the
  // headers shows at compile time rather than as a wrong call.
  decltype(&::EVP_md5) md5;
  decltype(&::EVP_sha1) sha1;
  decltype(&::EVP_sha224) sha224;
  decltype(&::EVP_sha256) sha256;
  decltype(&::EVP_sha384) sha384;
  decltype(&::EVP_sha512) sha512;
  decltype(&::EVP_ripemd160) ripemd160;
  decltype(&::EVP_MD_CTX_new) md_ctx_new;
  decltype(&::EVP_MD_CTX_free) md_ctx_free;
  decltype(&::EVP_MD_CTX_copy_ex) md_ctx_copy_ex;
  decltype(&::EVP_MD_get_size) md_get_size;
  decltype(&::EVP_MD_get_block_size) md_get_block_size;
  decltype(&::EVP_Digest) digest;
  decltype(&::EVP_DigestInit_ex) digest_init_ex;
  decltype(&::EVP_DigestUpdate) digest_update;
  decltype(&::EVP_DigestFinal_ex) digest_final_ex;
  decltype(&::EVP_aes_128_ecb) aes_128_ecb;
  decltype(&::EVP_aes_192_ecb) aes_192_ecb;
  decltype(&::EVP_aes_256_ecb) aes_256_ecb;
  decltype(&::EVP_des_ede3_ecb) des_ede3_ecb;
  decltype(&::EVP_CIPHER_CTX_new) cipher_ctx_new;
  decltype(&::EVP_CIPHER_CTX_free) cipher_ctx_free;
  decltype(&::EVP_CIPHER_CTX_set_padding) cipher_ctx_set_padding;
  decltype(&::EVP_EncryptInit_ex) encrypt_init_ex;
  decltype(&::EVP_DecryptInit_ex) decrypt_init_ex;
  decltype(&::EVP_CipherUpdate) cipher_update;
};

// The static is filled once, on the first call, and C++ makes that initialisation safe between
// threads. A new OpenSSL call needs both a field and a binding line: the struct starts zeroed, so
// a field without its line stays a null pointer and crashes when called.
const CryptoJsCalls &evp_calls() {
  static const CryptoJsCalls calls = [] {
    CryptoJsCalls c{};
    crypto::bind_crypto_call(c.md5, "EVP_md5");
    crypto::bind_crypto_call(c.sha1, "EVP_sha1");
    crypto::bind_crypto_call(c.sha224, "EVP_sha224");
    crypto::bind_crypto_call(c.sha256, "EVP_sha256");
    crypto::bind_crypto_call(c.sha384, "EVP_sha384");
    crypto::bind_crypto_call(c.sha512, "EVP_sha512");
    crypto::bind_crypto_call(c.ripemd160, "EVP_ripemd160");
    crypto::bind_crypto_call(c.md_ctx_new, "EVP_MD_CTX_new");
    crypto::bind_crypto_call(c.md_ctx_free, "EVP_MD_CTX_free");
    crypto::bind_crypto_call(c.md_ctx_copy_ex, "EVP_MD_CTX_copy_ex");
    crypto::bind_crypto_call(c.md_get_size, "EVP_MD_get_size");
    crypto::bind_crypto_call(c.md_get_block_size, "EVP_MD_get_block_size");
    crypto::bind_crypto_call(c.digest, "EVP_Digest");
    crypto::bind_crypto_call(c.digest_init_ex, "EVP_DigestInit_ex");
    crypto::bind_crypto_call(c.digest_update, "EVP_DigestUpdate");
    crypto::bind_crypto_call(c.digest_final_ex, "EVP_DigestFinal_ex");
    crypto::bind_crypto_call(c.aes_128_ecb, "EVP_aes_128_ecb");
    crypto::bind_crypto_call(c.aes_192_ecb, "EVP_aes_192_ecb");
    crypto::bind_crypto_call(c.aes_256_ecb, "EVP_aes_256_ecb");
    crypto::bind_crypto_call(c.des_ede3_ecb, "EVP_des_ede3_ecb");
    crypto::bind_crypto_call(c.cipher_ctx_new, "EVP_CIPHER_CTX_new");
    crypto::bind_crypto_call(c.cipher_ctx_free, "EVP_CIPHER_CTX_free");
    crypto::bind_crypto_call(c.cipher_ctx_set_padding, "EVP_CIPHER_CTX_set_padding");
    crypto::bind_crypto_call(c.encrypt_init_ex, "EVP_EncryptInit_ex");
    crypto::bind_crypto_call(c.decrypt_init_ex, "EVP_DecryptInit_ex");
    crypto::bind_crypto_call(c.cipher_update, "EVP_CipherUpdate");
    return c;
  }();
  return calls;
}

// Maps CryptoJS's hasher name to OpenSSL's digest, by exact spelling. An unknown name gives null,
// which callers must test before use, since the functions taking the result do not. A name added
// here also needs a branch in no_word_array_digest.
const EVP_MD *digest_named(std::string_view name) {
  if (name == "MD5")
    return evp_calls().md5();
  if (name == "SHA1")
    return evp_calls().sha1();
  if (name == "SHA224")
    return evp_calls().sha224();
  if (name == "SHA256")
    return evp_calls().sha256();
  if (name == "SHA384")
    return evp_calls().sha384();
  if (name == "SHA512")
    return evp_calls().sha512();
  if (name == "RIPEMD160")
    return evp_calls().ripemd160();
  return nullptr;
}

// Frees through the bound pointer, as the rest of the file calls OpenSSL; unique_ptr does not call
// it for a null context.
struct MdCtxFree {
  void operator()(EVP_MD_CTX *c) const { evp_calls().md_ctx_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// One-shot hash of the whole data. The buffer is sized for the digest beforehand, because
// EVP_Digest writes straight into it, and is then cut to the length reported.
Bytes digest(const EVP_MD *md, const Bytes &data) {
  Bytes out(static_cast<std::size_t>(evp_calls().md_get_size(md)));
  unsigned int n = 0;
  evp_calls().digest(data.data(), data.size(), out.data(), &n, md, nullptr);
  out.resize(n);
  return out;
}

// HMAC with its inner and outer states keyed once, so that PBKDF2's rounds only copy them.
class Hmac {
public:
  Hmac(const EVP_MD *md, Bytes key)
      : md_(md), inner_(evp_calls().md_ctx_new()), outer_(evp_calls().md_ctx_new()),
        work_(evp_calls().md_ctx_new()) {
    // HMAC works on a key of exactly one block: a longer one is replaced by its digest, then the
    // rest is filled with zeros. With SHA256 the block is 64 bytes, so a 100-byte key becomes 32
    // digest bytes and 32 zeros.
    const auto block = static_cast<std::size_t>(evp_calls().md_get_block_size(md));
    if (key.size() > block)
      key = digest(md, key);
    key.resize(block, 0);
    Bytes pad(block);
    evp_calls().digest_init_ex(inner_.get(), md, nullptr);
    for (std::size_t i = 0; i < block; ++i)
      pad[i] = key[i] ^ 0x36;
    evp_calls().digest_update(inner_.get(), pad.data(), block);
    // Kept before pad is overwritten for the outer key; no_word_array_digest later needs this
    // block as its prefix.
    inner_block_ = pad;
    evp_calls().digest_init_ex(outer_.get(), md, nullptr);
    for (std::size_t i = 0; i < block; ++i)
      pad[i] = key[i] ^ 0x5c;
    evp_calls().digest_update(outer_.get(), pad.data(), block);
    size_ = static_cast<std::size_t>(evp_calls().md_get_size(md));
  }
  std::size_t size() const { return size_; }
  // The key's inner block (key XOR 0x36), which the inner hash begins with.
  const Bytes &inner_key_block() const { return inner_block_; }
  // The outer hash over an inner digest.
  Bytes outer(const Bytes &inner) {
    // Finishes an HMAC whose inner digest was computed elsewhere, as f_hmac does for a message
    // that is no WordArray.
    Bytes out(size_);
    unsigned int len = 0;
    evp_calls().md_ctx_copy_ex(work_.get(), outer_.get());
    evp_calls().digest_update(work_.get(), inner.data(), inner.size());
    evp_calls().digest_final_ex(work_.get(), out.data(), &len);
    out.resize(len);
    return out;
  }
  // The buffer out must hold size() bytes, since it carries the inner digest before the final
  // value. The input is absorbed before anything is written, so data and out may be the same
  // buffer, and PBKDF2's rounds rely on that.
  void sign(const std::uint8_t *data, std::size_t n, std::uint8_t *out) {
    unsigned int len = 0;
    evp_calls().md_ctx_copy_ex(work_.get(), inner_.get());
    evp_calls().digest_update(work_.get(), data, n);
    evp_calls().digest_final_ex(work_.get(), out, &len);
    evp_calls().md_ctx_copy_ex(work_.get(), outer_.get());
    evp_calls().digest_update(work_.get(), out, len);
    evp_calls().digest_final_ex(work_.get(), out, &len);
  }

private:
  const EVP_MD *md_;
  // inner_ and outer_ are left alone after the constructor; each signature runs in work_, which is
  // overwritten by a copy of one of them. Because work_ is shared by the calls, one Hmac must not
  // be used from two threads at once.
  MdCtx inner_, outer_, work_;
  Bytes inner_block_;
  std::size_t size_ = 0;
};

// The run's stop (deadline, cancel) for the loops that can take long.
std::optional<std::string> stop_reason(const CallContext &ctx) {
  // A run without a control has no stop, so the derivation loops then go on to their end.
  const auto &control = run_handles(ctx).setup->control;
  return control ? control->stop_reason() : std::nullopt;
}

// Null for anything that is not a map, undefined included, so a call without options and a call
// with a value of the wrong kind are read alike. The pointer borrows from the argument.
const scrivel::ScriptMap *options_map(const Dynamic &v) {
  const Dynamic &r = read_through(v);
  return r.is(Kind::map) ? &r.as_map() : nullptr;
}
// A missing map, a missing key and a key set to undefined all give null, so callers apply their
// defaults in one place. The value returned has already been read through.
const Dynamic *option(const scrivel::ScriptMap *m, std::string_view key) {
  if (!m)
    return nullptr;
  const Dynamic *v = m->find(key);
  if (!v || read_through(*v).is_unit())
    return nullptr;
  return &read_through(*v);
}

// What a hasher takes in, as CryptoJS's finalize reads it: a false value (0, null, "") is
// nothing; a text its UTF-8; a WordArray its bytes; anything else (a number, true, an object)
// counts NaN bytes.
enum class HashInput : std::uint8_t { bytes, nothing, no_word_array };

HashInput hash_input(const Dynamic &given) {
  const Dynamic &v = read_through(given);
  // Falsy values are sorted out first, so "" is nothing and not bytes. Thus 0 gives nothing, "5"
  // gives bytes and 5 gives no_word_array.
  if (!js_truthy_value(v))
    return HashInput::nothing;
  if (v.is_string() || as_word_array(v) || as_cipher_params(v))
    return HashInput::bytes;
  return HashInput::no_word_array;
}

// A hasher's state advanced block by block, with no padding: CryptoJS's finishing of NaN
// bytes hashes one block of 00 00 00 80 and zeros as it stands. The block functions
// are the library's own, bound by name.
template <class Ctx> struct RawHasher {
  int (*init)(Ctx *) = nullptr;
  void (*block)(Ctx *, const unsigned char *) = nullptr;
};

// Binds both functions by name. The callers hold the result in function-local statics, so the
// lookup is done once for each hasher.
template <class Ctx> RawHasher<Ctx> bound_raw_hasher(const char *init, const char *block) {
  RawHasher<Ctx> h;
  crypto::bind_crypto_call(h.init, init);
  crypto::bind_crypto_call(h.block, block);
  return h;
}

// Writes the state words in the hasher's own byte order. The word 0x01020304 comes out as 01 02 03
// 04 when big is set, as the SHA family needs, and as 04 03 02 01 otherwise, as MD5 and RIPEMD160
// need.
template <class Word> void put_words(Bytes &out, const Word *words, std::size_t n, bool big) {
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t b = 0; b < sizeof(Word); ++b) {
      const std::size_t shift = 8 * (big ? sizeof(Word) - 1 - b : b);
      out.push_back(static_cast<std::uint8_t>(words[i] >> shift));
    }
}

// The digest of NaN bytes after `prefix` (whole blocks: HMAC's inner key), or none for a
// hasher this does not know.
std::optional<Bytes> no_word_array_digest(std::string_view name, const Bytes &prefix) {
  // Feeds the prefix in whole blocks only; a remainder shorter than a block would be left out.
  // HMAC's inner key is exactly one block and the plain hash passes none, so nothing is lost for
  // either caller.
  auto run = [&](const auto &h, auto &ctx, std::size_t block_size) {
    h.init(&ctx);
    for (std::size_t at = 0; at + block_size <= prefix.size(); at += block_size)
      h.block(&ctx, prefix.data() + at);
    // The closing block is passed to the transform directly. Going through the normal final step
    // would add padding and a length, and give another digest.
    Bytes tail(block_size, 0);
    tail[3] = 0x80;
    h.block(&ctx, tail.data());
  };
  Bytes out;
  if (name == "MD5") {
    static const auto h = bound_raw_hasher<MD5_CTX>("MD5_Init", "MD5_Transform");
    MD5_CTX c{};
    run(h, c, 64);
    const MD5_LONG w[] = {c.A, c.B, c.C, c.D};
    put_words(out, w, 4, false);
  } else if (name == "RIPEMD160") {
    static const auto h = bound_raw_hasher<RIPEMD160_CTX>("RIPEMD160_Init", "RIPEMD160_Transform");
    RIPEMD160_CTX c{};
    run(h, c, 64);
    const RIPEMD160_LONG w[] = {c.A, c.B, c.C, c.D, c.E};
    put_words(out, w, 5, false);
  } else if (name == "SHA1") {
    static const auto h = bound_raw_hasher<SHA_CTX>("SHA1_Init", "SHA1_Transform");
    SHA_CTX c{};
    run(h, c, 64);
    const SHA_LONG w[] = {c.h0, c.h1, c.h2, c.h3, c.h4};
    put_words(out, w, 5, true);
  } else if (name == "SHA256" || name == "SHA224") {
    // SHA224 shares SHA256's block function and differs in its starting state and in keeping seven
    // of the eight words, 28 bytes. SHA512 and SHA384 pair up the same way below, with 128-byte
    // blocks and eight or six 64-bit words.
    static const auto h256 = bound_raw_hasher<SHA256_CTX>("SHA256_Init", "SHA256_Transform");
    static const auto h224 = bound_raw_hasher<SHA256_CTX>("SHA224_Init", "SHA256_Transform");
    SHA256_CTX c{};
    run(name == "SHA256" ? h256 : h224, c, 64);
    put_words(out, c.h, name == "SHA256" ? 8 : 7, true);
  } else if (name == "SHA512" || name == "SHA384") {
    static const auto h512 = bound_raw_hasher<SHA512_CTX>("SHA512_Init", "SHA512_Transform");
    static const auto h384 = bound_raw_hasher<SHA512_CTX>("SHA384_Init", "SHA512_Transform");
    SHA512_CTX c{};
    run(name == "SHA512" ? h512 : h384, c, 128);
    put_words(out, c.h, name == "SHA512" ? 8 : 6, true);
  } else {
    return std::nullopt;
  }
  return out;
}

// Arguments are the hasher's name and the value to hash. An unknown name fails before the value is
// looked at.
NativeResult f_hash(const CallContext &, CallArgs a) {
  const std::string_view name = a[0]->as_string().view();
  const EVP_MD *md = digest_named(name);
  if (!md)
    return std::unexpected(fail(fmt::format("CryptoJS.{} is not supported", name)));
  switch (hash_input(*a[1])) {
  case HashInput::nothing:
    return word_array(digest(md, {}));
  case HashInput::no_word_array:
    // The names digest_named knows each have a branch in no_word_array_digest, so this returns for
    // them. The break below would matter only for a hasher added to one and not the other; its
    // input would then be hashed as text.
    if (auto d = no_word_array_digest(name, {}))
      return word_array(std::move(*d));
    break;
  case HashInput::bytes:
    break;
  }
  return word_array(digest(md, word_array_bytes(*a[1])));
}

// Arguments are the hasher's name, the message and the key, in that order. The key is checked
// before the message is read, so a bad key fails whatever the message is.
NativeResult f_hmac(const CallContext &ctx, CallArgs a) {
  const std::string_view name = a[0]->as_string().view();
  const EVP_MD *md = digest_named(name);
  if (!md)
    return std::unexpected(fail(fmt::format("CryptoJS.Hmac{} is not supported", name)));
  // CryptoJS reads the key's sigBytes: a missing key (an unset variable) fails, rather than
  // signing with an empty one.
  if (const Dynamic &key = read_through(*a[2]); key.is_unit() || is_js_null(key)) {
    // The wording follows the JavaScript engine that the script's syntax stands for, so a script
    // that tests the error's message sees what it would see there.
    const std::string shown = key.is_unit() ? "undefined" : "null";
    const auto &setup = run_handles(ctx).setup;
    return std::unexpected(
        js_error(setup && setup->syntax == ScriptSyntax::bruno
                     ? "TypeError: cannot read property 'sigBytes' of " + shown
                     : "TypeError: Cannot read properties of " + shown + " (reading 'sigBytes')"));
  }
  // Any other key but a text is read as a WordArray, which a number, a boolean or an object is
  // not: CryptoJS fails clamping it.
  if (const Dynamic &key = read_through(*a[2]);
      !key.is_string() && !as_word_array(key) && !as_cipher_params(key))
    if (const auto &setup = run_handles(ctx).setup; setup && setup->syntax != ScriptSyntax::scrivel)
      return std::unexpected(js_error(setup->syntax == ScriptSyntax::bruno
                                          ? "TypeError: not a function"
                                          : "TypeError: t.clamp is not a function"));
  // Reached with a text, a WordArray or a CipherParams as key, or with any other non-null value in
  // a run of Scrivel syntax or without a setup, where the key is the UTF-8 of its text. An empty
  // text is a valid key here.
  Hmac h(md, word_array_bytes(*a[2]));
  const HashInput input = hash_input(*a[1]);
  // The inner hash must start with the inner key block even for such a message, so that block goes
  // in as the prefix and the outer hash is then applied to the result.
  if (input == HashInput::no_word_array)
    if (auto inner = no_word_array_digest(name, h.inner_key_block()))
      return word_array(h.outer(*inner));
  const Bytes data = input == HashInput::nothing ? Bytes() : word_array_bytes(*a[1]);
  Bytes out(h.size());
  h.sign(data.data(), data.size(), out.data());
  return word_array(std::move(out));
}

// What CryptoJS's PBKDF2 takes without options: 4.2.0 (Bruno's) derives with SHA256 over
// 250,000 rounds, 3.3.0 (Postman's sandbox) with SHA1 over one.
struct KdfDefaults {
  // Spelled as digest_named expects it, since the default goes through the same lookup as a name
  // given by the script.
  const char *hasher;
  std::int64_t iterations;
};
constexpr KdfDefaults pbkdf2_current{"SHA256", 250000};
constexpr KdfDefaults pbkdf2_legacy{"SHA1", 1};
// Past these a derivation is no script's: JavaScript's own errors, not the memory or the hours.
constexpr std::int64_t max_key_words = 1 << 18;
constexpr std::int64_t max_iterations = 100000000;

// A derivation's options (keySize, iterations, hasher) as PBKDF2 and EvpKDF read them.
struct KdfOptions {
  // CryptoJS counts keySize in 32-bit words; this field is already converted, so 8 words are 32
  // here.
  std::size_t length; // bytes
  double iterations;
  const EVP_MD *md;
};

// Options that are missing, not numbers or not finite fall back to the defaults without an error:
// keySize given as the text "8" counts as 4 words, 16 bytes. Numbers out of range and unknown
// hashers do fail. The names kdf and hasher_prefix serve the messages only.
std::expected<KdfOptions, scrivel::EvalErrorPtr> kdf_options(const Dynamic &options,
                                                             std::string_view kdf,
                                                             const KdfDefaults &defaults,
                                                             std::string_view hasher_prefix) {
  const scrivel::ScriptMap *m = options_map(options);
  auto number_option = [&](std::string_view key, double fallback) {
    const Dynamic *v = option(m, key);
    if (!v || !(v->is_int() || v->is_float()))
      return fallback;
    const double x = v->is_int() ? static_cast<double>(v->as_int()) : v->as_float();
    return std::isfinite(x) ? x : fallback;
  };
  // CryptoJS keeps keySize × 4 bytes, a fraction of a byte counting whole (keySize 6.25: 25).
  const double words = std::max(number_option("keySize", 4), 0.0);
  // A fractional count runs its whole rounds and one more, as CryptoJS's loop (j < iterations)
  // does: 1.5 is two rounds, where truncating would give one and another key.
  const double iterations = std::max(
      std::ceil(number_option("iterations", static_cast<double>(defaults.iterations))), 1.0);
  // Both limits are tested on the doubles, before words is converted to a size, so the conversion
  // at the end cannot overflow. The largest key allowed is 262144 words, 1 MiB.
  if (words > max_key_words)
    return std::unexpected(js_error("RangeError: Invalid array length"));
  if (iterations > max_iterations)
    return std::unexpected(js_error(fmt::format("RangeError: {} iterations above 100000000", kdf)));
  const Dynamic *hasher = option(m, "hasher");
  const std::string name = hasher ? script_value_to_text(*hasher) : defaults.hasher;
  const EVP_MD *md = digest_named(name);
  if (!md)
    return std::unexpected(
        fail(fmt::format("CryptoJS.{}{} is not supported", hasher_prefix, name)));
  return KdfOptions{static_cast<std::size_t>(std::ceil(words * 4)), iterations, md};
}

// Each output block is the XOR of a chain of HMACs keyed with the password: the first over the
// salt and the block's number, each later one over the one before. With SHA256 a 48-byte key takes
// two 32-byte blocks, and the last 16 bytes are dropped.
NativeResult pbkdf2(const CallContext &ctx, CallArgs a, const KdfDefaults &defaults) {
  const Bytes password = word_array_bytes(*a[0]);
  const Bytes salt = word_array_bytes(*a[1]);
  auto options = kdf_options(*a[2], "PBKDF2", defaults, "Hmac");
  if (!options)
    return std::unexpected(std::move(options.error()));
  const auto [length, iterations, md] = *options;
  // Tested after the options, so that a wrong hasher still fails when keySize is 0.
  if (length == 0)
    return word_array({});
  Hmac h(md, password);
  Bytes out;
  Bytes u(h.size()), block(h.size());
  for (std::uint32_t index = 1; out.size() < length; ++index) {
    Bytes first = salt;
    // Appends the block number as four bytes, most significant first, counting from 1 as PBKDF2
    // defines it: the first block signs the salt followed by 00 00 00 01.
    for (int shift = 24; shift >= 0; shift -= 8)
      first.push_back(static_cast<std::uint8_t>(index >> shift));
    h.sign(first.data(), first.size(), u.data());
    block = u;
    // The first HMAC above is round one, so this runs iterations - 1 times, and a count of 1 skips
    // it. The stop is looked at every 4096 rounds, which keeps its cost small beside the hashing.
    for (double j = 1; j < iterations; ++j) {
      if (std::fmod(j, 4096) == 0)
        if (auto stop = stop_reason(ctx))
          return std::unexpected(fail(*stop));
      // Signs in place: u is both the input and the output, which Hmac::sign allows.
      h.sign(u.data(), u.size(), u.data());
      for (std::size_t k = 0; k < u.size(); ++k)
        block[k] ^= u[k];
    }
    out.insert(out.end(), block.begin(), block.end());
  }
  out.resize(length);
  return word_array(std::move(out));
}
// CryptoJS's EvpKDF (OpenSSL's EVP_BytesToKey): MD5 of the previous block, the password and
// the salt, each block hashed again for the further rounds, until the key is long enough.
NativeResult f_evp_kdf(const CallContext &ctx, CallArgs a) {
  const Bytes password = word_array_bytes(*a[0]);
  const Bytes salt = word_array_bytes(*a[1]);
  auto options = kdf_options(*a[2], "EvpKDF", {"MD5", 1}, "");
  if (!options)
    return std::unexpected(std::move(options.error()));
  const auto [length, iterations, md] = *options;
  Bytes out;
  Bytes block;
  // block is empty on the first pass, so the first digest covers the password and salt alone. With
  // MD5 a 32-byte key takes two passes of 16 bytes each; a key of length 0 takes none and gives an
  // empty word array.
  while (out.size() < length) {
    Bytes input = block;
    input.insert(input.end(), password.begin(), password.end());
    input.insert(input.end(), salt.begin(), salt.end());
    block = digest(md, input);
    for (double j = 1; j < iterations; ++j) {
      if (std::fmod(j, 4096) == 0)
        if (auto stop = stop_reason(ctx))
          return std::unexpected(fail(*stop));
      // The extra rounds hash the digest alone; password and salt enter once for each block.
      block = digest(md, block);
    }
    out.insert(out.end(), block.begin(), block.end());
  }
  out.resize(length);
  return word_array(std::move(out));
}

// The two entry points differ in their defaults alone. Options that set both hasher and iterations
// give the same key from either.
NativeResult f_pbkdf2(const CallContext &ctx, CallArgs a) { return pbkdf2(ctx, a, pbkdf2_current); }
NativeResult f_pbkdf2_legacy(const CallContext &ctx, CallArgs a) {
  return pbkdf2(ctx, a, pbkdf2_legacy);
}

// One block cipher: ECB over a single block with padding off, the modes are done here.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX *c) const { evp_calls().cipher_ctx_free(c); }
};
// Holds one encrypting and one decrypting context for the same key, both set up once in make and
// used again for each block. That works because ECB carries nothing over from block to block. The
// contexts are unique_ptr, so the object can be moved but not copied.
class BlockCipher {
public:
  // The only way to a usable object, and where the key's length is checked. AES takes exactly 16,
  // 24 or 32 bytes. DES uses the first 8 bytes of a longer key, and TripleDES takes 8, 16, or the
  // first 24 of a longer one.
  static std::expected<BlockCipher, Error> make(std::string_view name, Bytes key) {
    BlockCipher c;
    if (name == "AES") {
      c.cipher_ = key.size() == 16   ? evp_calls().aes_128_ecb()
                  : key.size() == 24 ? evp_calls().aes_192_ecb()
                  : key.size() == 32 ? evp_calls().aes_256_ecb()
                                     : nullptr;
      if (!c.cipher_)
        return std::unexpected(
            fmt::format("AES key must be 16, 24, or 32 bytes, not {}", key.size()));
      c.block_ = 16;
    } else if (name == "DES" || name == "TripleDES") {
      // Single DES is TripleDES with one key three times: OpenSSL's default provider has it,
      // so no legacy provider is loaded into the process.
      Bytes k;
      // The key is brought to the 24 bytes that the three-key cipher reads: 8 bytes K become K K
      // K, and 16 bytes K1 K2 become K1 K2 K1. Triple DES encrypts, decrypts and encrypts, so
      // three equal keys cancel down to single DES.
      if (name == "DES" && key.size() >= 8)
        k = {key.begin(), key.begin() + 8};
      else if (name == "TripleDES" && key.size() == 8)
        k = key;
      else if (name == "TripleDES" && key.size() == 16)
        k = key;
      else if (name == "TripleDES" && key.size() >= 24)
        k = {key.begin(), key.begin() + 24};
      else
        return std::unexpected(fmt::format("{} key is too short", name));
      if (k.size() == 8)
        k.insert(k.end(), key.begin(), key.begin() + 8),
            k.insert(k.end(), key.begin(), key.begin() + 8);
      else if (k.size() == 16)
        k.insert(k.end(), key.begin(), key.begin() + 8);
      key = std::move(k);
      c.cipher_ = evp_calls().des_ede3_ecb();
      c.block_ = 8;
    } else {
      return std::unexpected(fmt::format("CryptoJS.{} is not supported", name));
    }
    c.key_ = std::move(key);
    c.enc_.reset(evp_calls().cipher_ctx_new());
    c.dec_.reset(evp_calls().cipher_ctx_new());
    evp_calls().encrypt_init_ex(c.enc_.get(), c.cipher_, nullptr, c.key_.data(), nullptr);
    // With padding on, a decrypting context holds back its last block until a final call, and no
    // final call is made here. Switched off, each update returns its block at once.
    evp_calls().cipher_ctx_set_padding(c.enc_.get(), 0);
    evp_calls().decrypt_init_ex(c.dec_.get(), c.cipher_, nullptr, c.key_.data(), nullptr);
    evp_calls().cipher_ctx_set_padding(c.dec_.get(), 0);
    return c;
  }
  std::size_t block() const { return block_; }
  void encrypt(std::uint8_t *b) const { run(enc_.get(), b); }
  void decrypt(std::uint8_t *b) const { run(dec_.get(), b); }

private:
  void run(EVP_CIPHER_CTX *ctx, std::uint8_t *b) const {
    // The result goes to a buffer of its own and is then copied over b, so callers see the block
    // changed in place. The 32 bytes are enough for either block size, 8 or 16.
    std::uint8_t out[32];
    int n = 0;
    evp_calls().cipher_update(ctx, out, &n, b, static_cast<int>(block_));
    std::memcpy(b, out, block_);
  }
  const EVP_CIPHER *cipher_ = nullptr;
  std::size_t block_ = 16;
  Bytes key_;
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> enc_, dec_;
};

// Runs the chosen mode over the data block by block, with reg as the chaining value, or the
// counter for CTR. CFB, OFB and CTR use the cipher only to make a keystream; ECB and CBC transform
// the data itself.
std::expected<Bytes, Error> apply_mode(const BlockCipher &c, const std::string &mode,
                                       const std::optional<Bytes> &iv_given, const Bytes &data,
                                       bool encrypting) {
  const std::size_t b = c.block();
  // Comes before the test for empty data, so a missing iv fails even when there is nothing to
  // encrypt.
  if (!iv_given && mode != "ECB")
    return std::unexpected(fmt::format("CryptoJS.mode.{} needs an iv", mode));
  // An iv shorter than the block is filled up with zeros and a longer one is cut. ECB starts from
  // zeros too but never reads them.
  Bytes reg(b, 0);
  if (iv_given)
    for (std::size_t i = 0; i < b && i < iv_given->size(); ++i)
      reg[i] = (*iv_given)[i];
  if (data.empty())
    return Bytes{};
  const bool stream = mode == "CFB" || mode == "OFB" || mode == "CTR";
  if (!stream && mode != "ECB" && mode != "CBC")
    return std::unexpected(fmt::format("CryptoJS.mode.{} is not supported", mode));
  Bytes out;
  for (std::size_t at = 0; at < data.size(); at += b) {
    const std::size_t n = std::min(b, data.size() - at);
    Bytes chunk(data.begin() + static_cast<std::ptrdiff_t>(at),
                data.begin() + static_cast<std::ptrdiff_t>(at + n));
    if (!stream) {
      // A last piece shorter than a block, possible with NoPadding, is filled with zeros since the
      // cipher needs whole blocks: 5 bytes under AES give 16 bytes of output.
      chunk.resize(b, 0);
      if (mode == "ECB") {
        encrypting ? c.encrypt(chunk.data()) : c.decrypt(chunk.data());
      } else if (encrypting) {
        for (std::size_t i = 0; i < b; ++i)
          chunk[i] ^= reg[i];
        c.encrypt(chunk.data());
        reg = chunk;
      } else {
        // The ciphertext block has to be saved before it is decrypted in place, because CBC needs
        // it as the chaining value for the next block.
        const Bytes next = chunk;
        c.decrypt(chunk.data());
        for (std::size_t i = 0; i < b; ++i)
          chunk[i] ^= reg[i];
        reg = next;
      }
      out.insert(out.end(), chunk.begin(), chunk.end());
      continue;
    }
    Bytes stream_block = reg;
    // The stream modes call encrypt in both directions: the same keystream XORed over the data a
    // second time gives the plaintext back.
    c.encrypt(stream_block.data());
    Bytes result(n);
    for (std::size_t i = 0; i < n; ++i)
      result[i] = chunk[i] ^ stream_block[i];
    if (mode == "CFB") {
      // CFB chains on ciphertext, which is the output when encrypting and the input when
      // decrypting. The resize restores a full block after a short last piece.
      reg = encrypting ? result : chunk;
      reg.resize(b, 0);
    } else if (mode == "OFB") {
      reg = stream_block;
    } else {
      // Adds one to the whole block as a big-endian number, going on to the next byte to the left
      // only while a byte wraps to 0: a counter ending in 00 ff becomes 01 00.
      for (std::size_t i = b; i-- > 0;)
        if (++reg[i] != 0)
          break;
    }
    // Only n bytes are added, so the stream modes keep the length of their input.
    out.insert(out.end(), result.begin(), result.end());
  }
  return out;
}

std::expected<void, Error> pad(Bytes &data, const std::string &padding, std::size_t b) {
  // r lies between 1 and b and is never 0: data that already fills its blocks gets one more whole
  // block under Pkcs7 and AnsiX923. With b = 16, 13 bytes get 03 03 03 under Pkcs7 and 00 00 03
  // under AnsiX923.
  const std::size_t r = b - data.size() % b;
  if (padding == "Pkcs7")
    data.insert(data.end(), r, static_cast<std::uint8_t>(r));
  else if (padding == "AnsiX923") {
    data.insert(data.end(), r - 1, 0);
    data.push_back(static_cast<std::uint8_t>(r));
  } else if (padding == "Iso97971") {
    // The 0x80 mark goes in even when the data is already aligned, so that unpad can tell the
    // added zeros from the data's own. ZeroPadding adds nothing to aligned data.
    data.push_back(0x80);
    while (data.size() % b != 0)
      data.push_back(0);
  } else if (padding == "ZeroPadding") {
    while (data.size() % b != 0)
      data.push_back(0);
  } else if (padding != "NoPadding") {
    return std::unexpected(fmt::format("CryptoJS.pad.{} is not supported", padding));
  }
  return {};
}

// Undoes pad in place and reports no error. For NoPadding, or a name it does not know, the data
// stays as it is.
void unpad(Bytes &data, const std::string &padding) {
  if (padding == "Pkcs7" || padding == "AnsiX923") {
    // The last byte alone gives the count, and the other padding bytes are not compared. A count
    // above the length, as a wrong key can produce, empties the data instead of underflowing the
    // size.
    const std::size_t n = data.empty() ? 0 : data.back();
    data.resize(n > data.size() ? 0 : data.size() - n);
  } else if (padding == "Iso97971") {
    // Removes the zeros and then one more byte, the 0x80 mark that pad wrote before them.
    while (!data.empty() && data.back() == 0)
      data.pop_back();
    if (!data.empty())
      data.pop_back();
  } else if (padding == "ZeroPadding") {
    // Zeros that ended the plaintext itself go too, since this padding leaves no mark of where the
    // data stopped.
    while (!data.empty() && data.back() == 0)
      data.pop_back();
  }
}

// OpenSSL's EVP_BytesToKey with MD5 and one round.
Bytes bytes_to_key(const Bytes &pass, const Bytes &salt, std::size_t length) {
  Bytes out, last;
  while (out.size() < length) {
    Bytes input = last;
    input.insert(input.end(), pass.begin(), pass.end());
    input.insert(input.end(), salt.begin(), salt.end());
    last = digest(evp_calls().md5(), input);
    out.insert(out.end(), last.begin(), last.end());
  }
  out.resize(length);
  return out;
}

// RC4's keystream over the data, after `drop` words of it (RC4Drop) are thrown away. An empty
// key reads as the byte 0, as CryptoJS's index of it does.
Bytes rc4(const Bytes &key, const Bytes &data, std::size_t drop_words) {
  std::array<std::uint8_t, 256> s{};
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::uint8_t>(i);
  std::uint8_t j = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The casts to eight bits are the modulo 256 of RC4's index arithmetic, and a key shorter than
    // 256 bytes repeats.
    j = static_cast<std::uint8_t>(j + s[i] + (key.empty() ? 0 : key[i % key.size()]));
    std::swap(s[i], s[j]);
  }
  std::uint8_t x = 0, y = 0;
  auto next = [&] {
    x = static_cast<std::uint8_t>(x + 1);
    y = static_cast<std::uint8_t>(y + s[x]);
    std::swap(s[x], s[y]);
    return s[static_cast<std::uint8_t>(s[x] + s[y])];
  };
  // A word is four bytes, so the default of 192 words throws away 768 bytes of keystream before
  // the first data byte.
  for (std::size_t d = 0; d < drop_words * 4; ++d)
    next();
  Bytes out(data.size());
  for (std::size_t k = 0; k < data.size(); ++k)
    out[k] = data[k] ^ next();
  return out;
}

bool is_stream_cipher(std::string_view algorithm) {
  return algorithm == "RC4" || algorithm == "RC4Drop";
}

// RC4Drop's `drop` option, in words: 192 by default.
std::size_t rc4_drop(std::string_view algorithm, const scrivel::ScriptMap *m) {
  if (algorithm != "RC4Drop")
    return 0;
  const Dynamic *v = option(m, "drop");
  if (!v || !(v->is_int() || v->is_float()))
    return 192;
  // A fraction counts as a whole word, so 0.5 drops one word. Zero, negative and non-finite
  // numbers drop none, and the cap of a million words bounds the work and keeps the cast in range.
  const double d = v->is_int() ? static_cast<double>(v->as_int()) : v->as_float();
  return std::isfinite(d) && d > 0 ? static_cast<std::size_t>(std::min(std::ceil(d), 1e6)) : 0;
}

// Key and iv lengths in bytes for a key derived from a passphrase. RC4 has no iv, hence 0. Names
// not listed share AES's sizes; an unknown one is refused later by BlockCipher::make.
std::pair<std::size_t, std::size_t> passphrase_sizes(std::string_view algorithm) {
  if (is_stream_cipher(algorithm))
    return {32, 0};
  if (algorithm == "TripleDES")
    return {24, 8};
  if (algorithm == "DES")
    return {8, 8};
  return {32, 16};
}

std::string text_option(const scrivel::ScriptMap *m, std::string_view key,
                        std::string_view fallback) {
  const Dynamic *v = option(m, key);
  return v ? script_value_to_text(*v) : std::string(fallback);
}

// The kind of the key chooses the path: a text is stretched with a salt, anything else is used as
// the key's bytes. A 16-character text is therefore not a 16-byte AES key; a script has to parse
// it into a WordArray first.
bool is_passphrase(const Dynamic &key) { return read_through(key).is_string(); }

// Arguments are the algorithm, the message, the key and the options. The result records the key,
// iv, salt, mode and padding used, so a script can read them back from it.
NativeResult f_encrypt(const CallContext &, CallArgs a) {
  const std::string algorithm(a[0]->as_string().view());
  const scrivel::ScriptMap *m = options_map(*a[3]);
  CipherParams p;
  p.mode = text_option(m, "mode", "CBC");
  p.padding = text_option(m, "padding", "Pkcs7");
  if (is_passphrase(*a[2])) {
    // A fresh random salt for each call makes the same message and passphrase encrypt differently
    // every time. It is kept in the result because decryption cannot derive the key without it.
    Bytes salt(8);
    if (!system_random_fill(salt))
      return std::unexpected(fail("Error: the system's random source failed"));
    const auto [key_size, iv_size] = passphrase_sizes(algorithm);
    // On this path key and iv both come from the derivation, and an iv given in the options is not
    // read.
    const Bytes derived = bytes_to_key(word_array_bytes(*a[2]), salt, key_size + iv_size);
    p.key = {derived.begin(), derived.begin() + static_cast<std::ptrdiff_t>(key_size)};
    p.iv = Bytes(derived.begin() + static_cast<std::ptrdiff_t>(key_size), derived.end());
    p.salt = std::move(salt);
  } else {
    p.key = word_array_bytes(*a[2]);
    if (const Dynamic *iv = option(m, "iv"))
      p.iv = word_array_bytes(*iv);
  }
  if (is_stream_cipher(algorithm)) {
    // A stream cipher has neither, and the empty texts make the result's mode and padding read as
    // undefined.
    p.mode = p.padding = "";
    p.ciphertext = rc4(p.key, word_array_bytes(*a[1]), rc4_drop(algorithm, m));
    return Dynamic::from_host(std::make_unique<CipherParams>(std::move(p)));
  }
  auto cipher = BlockCipher::make(algorithm, p.key);
  if (!cipher)
    return std::unexpected(fail(cipher.error().message));
  Bytes data = word_array_bytes(*a[1]);
  // Padding is applied whatever the mode, so CFB, OFB and CTR also give whole blocks unless
  // NoPadding is chosen.
  if (auto padded = pad(data, p.padding, cipher->block()); !padded)
    return std::unexpected(fail(padded.error().message));
  auto out = apply_mode(*cipher, p.mode, p.iv, data, true);
  if (!out)
    return std::unexpected(fail(out.error().message));
  p.ciphertext = std::move(*out);
  return Dynamic::from_host(std::make_unique<CipherParams>(std::move(p)));
}

// Takes the ciphertext in three shapes: a CipherParams, a map with ciphertext and salt, or base64
// text in OpenSSL's format. Once the bytes and salt are known, the key is chosen as in f_encrypt,
// and the mode is undone before the padding.
NativeResult f_decrypt(const CallContext &, CallArgs a) {
  const std::string algorithm(a[0]->as_string().view());
  const scrivel::ScriptMap *m = options_map(*a[3]);
  const CipherParams *given = as_cipher_params(*a[1]);
  // As CryptoJS decrypts: the options name the mode and padding, a CipherParams' own are not
  // read (an ECB result without options is decrypted as CBC, and needs an iv).
  const std::string mode = text_option(m, "mode", "CBC");
  const std::string padding = text_option(m, "padding", "Pkcs7");
  Bytes ciphertext;
  std::optional<Bytes> salt;
  if (given) {
    ciphertext = given->ciphertext;
    salt = given->salt;
  } else if (const scrivel::ScriptMap *cm = options_map(*a[1]); cm && !as_word_array(*a[1])) {
    // A text under ciphertext is taken as its own bytes and not as base64; a WordArray gives the
    // bytes it holds.
    if (const Dynamic *c = option(cm, "ciphertext"))
      ciphertext = word_array_bytes(*c);
    if (const Dynamic *s = option(cm, "salt"))
      salt = word_array_bytes(*s);
  } else {
    const Bytes all = base64_decode_loose(script_value_to_text(*a[1]), false).value_or(Bytes{});
    static constexpr std::string_view marker = "Salted__";
    // The layout that cipher_params_text writes: 8 bytes of marker, 8 of salt, then the
    // ciphertext. Text without the marker is ciphertext from its first byte and has no salt.
    if (all.size() >= 16 && as_view(all).starts_with(marker)) {
      salt = Bytes(all.begin() + 8, all.begin() + 16);
      ciphertext = Bytes(all.begin() + 16, all.end());
    } else {
      ciphertext = all;
    }
  }
  Bytes key;
  std::optional<Bytes> iv;
  if (is_passphrase(*a[2])) {
    // Without the salt the passphrase's key cannot be derived again, so the result is an empty
    // word array and not an error.
    if (!salt)
      return word_array({});
    const auto [key_size, iv_size] = passphrase_sizes(algorithm);
    const Bytes derived = bytes_to_key(word_array_bytes(*a[2]), *salt, key_size + iv_size);
    key = {derived.begin(), derived.begin() + static_cast<std::ptrdiff_t>(key_size)};
    iv = Bytes(derived.begin() + static_cast<std::ptrdiff_t>(key_size), derived.end());
  } else {
    key = word_array_bytes(*a[2]);
    if (const Dynamic *o = option(m, "iv"))
      iv = word_array_bytes(*o);
  }
  if (is_stream_cipher(algorithm))
    return word_array(rc4(key, ciphertext, rc4_drop(algorithm, m)));
  auto cipher = BlockCipher::make(algorithm, key);
  if (!cipher)
    return std::unexpected(fail(cipher.error().message));
  auto out = apply_mode(*cipher, mode, iv, ciphertext, false);
  if (!out)
    return std::unexpected(fail(out.error().message));
  unpad(*out, padding);
  return word_array(std::move(*out));
}

// Arguments are the encoder's name and the text. A value that is not a text is converted to one
// first, so the number 12 parsed as Hex gives the byte 0x12.
NativeResult f_parse(const CallContext &, CallArgs a) {
  auto b = parse(script_value_to_text(*a[1]), a[0]->as_string().view());
  if (!b)
    return std::unexpected(fail(b.error().message));
  return word_array(std::move(*b));
}
// Accepts whatever word_array_bytes does, so a plain text is encoded from its UTF-8 bytes.
NativeResult f_stringify(const CallContext &, CallArgs a) {
  auto t = encode(word_array_bytes(*a[1]), a[0]->as_string().view());
  if (!t)
    return std::unexpected(fail(t.error().message));
  return Dynamic::from_text(*t);
}
NativeResult f_word_array(const CallContext &, CallArgs a) {
  return word_array(word_array_bytes(*a[0]));
}

// Dereferences without a test, so it may only serve functions whose table row declares a WordArray
// at that position. The same holds for cp and the CipherParams rows.
const WordArray &wa(CallArgs a, std::size_t i) { return *as_word_array(*a[i]); }
// The receiver of a setter: handles share the word array, so any of them may change it.
WordArray &wa_to_change(CallArgs a) { return *const_cast<WordArray *>(as_word_array(*a[0])); }
const CipherParams &cp(CallArgs a) { return *as_cipher_params(*a[0]); }

NativeResult w_sig_bytes(const CallContext &, CallArgs a) {
  return Dynamic::from_int(static_cast<std::int64_t>(wa(a, 0).sig_bytes()));
}
NativeResult w_words(const CallContext &, CallArgs a) { return wa(a, 0).words(); }
NativeResult w_to_string(const CallContext &, CallArgs a) {
  return Dynamic::from_text(word_array_hex(wa(a, 0)));
}
NativeResult w_to_string_by(const CallContext &, CallArgs a) {
  // An encoder object of the CryptoJS value (toString(enc.Base64)) stands for its name.
  auto t =
      encode(wa(a, 0).bytes(), read_through(*a[1]).is(Kind::host) ? js_string_of(*a[1])
                                                                  : script_value_to_text(*a[1]));
  if (!t)
    return std::unexpected(fail(t.error().message));
  return Dynamic::from_text(*t);
}
// The receiver takes the other's bytes and is the result, so that calls chain.
NativeResult w_concat(const CallContext &, CallArgs a) {
  wa_to_change(a).concat(wa(a, 1));
  return read_through(*a[0]).clone();
}
// Since handles share one word array, the bytes are copied explicitly; a change to the clone then
// leaves the receiver alone.
NativeResult w_clone(const CallContext &, CallArgs a) {
  return Dynamic::from_host(std::make_unique<WordArray>(wa(a, 0).copy()));
}
// The word array keeps a count, not the value given: a text or other non-number counts as no
// significant bytes (0) at once, rather than being kept and read as 0 later.
NativeResult w_set_sig_bytes(const CallContext &, CallArgs a) {
  const Dynamic &v = read_through(*a[1]);
  double n = v.is_int() ? static_cast<double>(v.as_int()) : v.is_float() ? v.as_float() : 0;
  // Fractions are cut, so 3.7 gives 3, and negative, infinite or NaN values give 0. The upper
  // limit is tested while n is still a double, before the cast to a size.
  n = std::isfinite(n) && n > 0 ? std::trunc(n) : 0;
  if (n > static_cast<double>(script_string_bytes))
    return std::unexpected(js_error("RangeError: Invalid array length"));
  wa_to_change(a).set_sig_bytes(static_cast<std::size_t>(n));
  return Dynamic();
}
// `words = [...]` keeps sigBytes and takes the bytes from the new words.
NativeResult w_set_words(const CallContext &, CallArgs a) {
  wa_to_change(a).set_words(*a[1]);
  return Dynamic();
}
NativeResult w_clamp(const CallContext &, CallArgs a) {
  wa_to_change(a).clamp();
  return Dynamic();
}
// Compares contents, so two separate word arrays with the same bytes are equal.
NativeResult w_equal(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(wa(a, 0).bytes() == wa(a, 1).bytes());
}
NativeResult w_not_equal(const CallContext &, CallArgs a) {
  return Dynamic::from_bool(wa(a, 0).bytes() != wa(a, 1).bytes());
}
// Joining a text and a word array uses its hex form, the same text that to_string gives without an
// encoder; w_plus_text does so for the other order.
NativeResult w_text_plus(const CallContext &, CallArgs a) {
  return Dynamic::from_text(std::string(a[0]->as_string().view()) + word_array_hex(wa(a, 1)));
}
NativeResult w_plus_text(const CallContext &, CallArgs a) {
  return Dynamic::from_text(word_array_hex(wa(a, 0)) + std::string(a[1]->as_string().view()));
}

NativeResult c_ciphertext(const CallContext &, CallArgs a) { return word_array(cp(a).ciphertext); }
NativeResult c_key(const CallContext &, CallArgs a) { return word_array(cp(a).key); }
// An absent iv reads as undefined, while one that is present but empty, as RC4 with a passphrase
// leaves, reads as an empty word array.
NativeResult c_iv(const CallContext &, CallArgs a) {
  return cp(a).iv ? word_array(*cp(a).iv) : Dynamic();
}
NativeResult c_salt(const CallContext &, CallArgs a) {
  return cp(a).salt ? word_array(*cp(a).salt) : Dynamic();
}
// The texts CryptoJS.mode.X and CryptoJS.pad.X stand for, so that a result's own settings can
// be handed back to decrypt; undefined for a result read from text.
NativeResult c_mode(const CallContext &, CallArgs a) {
  return cp(a).mode.empty() ? Dynamic() : Dynamic::from_text(cp(a).mode);
}
NativeResult c_padding(const CallContext &, CallArgs a) {
  return cp(a).padding.empty() ? Dynamic() : Dynamic::from_text(cp(a).padding);
}
NativeResult c_to_string(const CallContext &, CallArgs a) {
  return Dynamic::from_text(cipher_params_text(cp(a)));
}
NativeResult c_text_plus(const CallContext &, CallArgs a) {
  return Dynamic::from_text(std::string(a[0]->as_string().view()) +
                            cipher_params_text(*as_cipher_params(*a[1])));
}
NativeResult c_plus_text(const CallContext &, CallArgs a) {
  return Dynamic::from_text(cipher_params_text(cp(a)) + std::string(a[1]->as_string().view()));
}

using native_flags::M;
using native_flags::P;
using native_flags::V;
constexpr auto W = WordArray::type_id;
constexpr auto C = CipherParams::type_id;
constexpr auto S = T::string;
constexpr auto A = T::any;

// Each row binds a script name to a function with its argument count, argument types and, where
// fixed, result type. Names repeat, and the count and types tell such rows apart. The functions
// index and cast their arguments by these declarations, so a row and its function must change
// together. For a CipherParams, to_string with an argument runs the same function as without one,
// and the argument is not read.
const scrivel::NativeFnDesc crypto_js_api_table[] = {
    {"get$sigBytes", w_sig_bytes, P, 1, {W}, T::integer},
    {"get$words", w_words, P, 1, {W}},
    {"set$sigBytes", w_set_sig_bytes, M, 2, {W, A}},
    {"set$words", w_set_words, M, 2, {W, A}},
    {"to_string", w_to_string, P, 1, {W}, S},
    {"to_string", w_to_string_by, P, 2, {W, A}, S},
    {"to_debug", w_to_string, P, 1, {W}, S},
    {"concat", w_concat, M, 2, {W, W}, W},
    {"clone", w_clone, P, 1, {W}, W},
    {"clamp", w_clamp, P, 1, {W}},
    {"==", w_equal, P, 2, {W, W}, T::boolean},
    {"!=", w_not_equal, P, 2, {W, W}, T::boolean},
    {"+", w_text_plus, P, 2, {S, W}, S},
    {"+", w_plus_text, P, 2, {W, S}, S},
    {"get$ciphertext", c_ciphertext, P, 1, {C}, W},
    {"get$key", c_key, P, 1, {C}, W},
    {"get$iv", c_iv, P, 1, {C}},
    {"get$salt", c_salt, P, 1, {C}},
    {"get$mode", c_mode, P, 1, {C}},
    {"get$padding", c_padding, P, 1, {C}},
    {"to_string", c_to_string, P, 1, {C}, S},
    {"to_string", c_to_string, P, 2, {C, A}, S},
    {"to_debug", c_to_string, P, 1, {C}, S},
    {"+", c_text_plus, P, 2, {S, C}, S},
    {"+", c_plus_text, P, 2, {C, S}, S},
    {"crypto_hash", f_hash, P, 2, {S, A}, W},
    {"crypto_hmac", f_hmac, P, 3, {S, A, A}, W},
    {"crypto_pbkdf2", f_pbkdf2, V, 3, {A, A, A}, W},
    {"crypto_evp_kdf", f_evp_kdf, V, 3, {A, A, A}, W},
    {"crypto_pbkdf2_legacy", f_pbkdf2_legacy, V, 3, {A, A, A}, W},
    {"crypto_parse", f_parse, P, 2, {S, A}, W},
    {"crypto_stringify", f_stringify, P, 2, {S, A}, S},
    {"crypto_word_array", f_word_array, P, 1, {A}, W},
    {"crypto_encrypt", f_encrypt, V, 4, {S, A, A, A}, C},
    {"crypto_decrypt", f_decrypt, V, 4, {S, A, A, A}, W},
};

} // namespace

// The type id is compared before the cast, which makes the static_cast valid; any other value,
// including a plain map with a ciphertext key, gives null. The pointer borrows from the value.
const CipherParams *as_cipher_params(const scrivel::Dynamic &value) noexcept {
  const scrivel::Dynamic &v = read_through(value);
  if (!v.is(scrivel::Kind::host) || v.as_host().host_type_id() != CipherParams::type_id)
    return nullptr;
  return static_cast<const CipherParams *>(&v.as_host());
}

// Writes OpenSSL's format: with a salt, the marker, the salt and the ciphertext are encoded
// together as one base64 text; without one, the ciphertext alone. f_decrypt looks for the same
// marker to find the salt again.
std::string cipher_params_text(const CipherParams &p) {
  std::string raw;
  if (p.salt) {
    raw = "Salted__";
    raw.append(p.salt->begin(), p.salt->end());
  }
  raw.append(p.ciphertext.begin(), p.ciphertext.end());
  return base64_standard(raw);
}

// The span points at a constant table with static storage, so it stays valid for the life of the
// program.
std::span<const scrivel::NativeFnDesc> crypto_js_functions() { return crypto_js_api_table; }

} // namespace selvor::script
