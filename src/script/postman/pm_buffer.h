#pragma once

#include "script/postman/pm_object.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::script::postman {

// The global `Buffer` of Postman scripts (the class object with its static methods) and
// `SlowBuffer` (the same constructor without statics).
Dynamic buffer_class_value();
Dynamic slow_buffer_class_value();
// A new Buffer over the bytes; copies of the value share the bytes.
Dynamic new_buffer_value(std::string bytes);
// The bytes of a Buffer; none for any other value.
std::optional<std::string> buffer_bytes_of(const Dynamic &value);
// Buffer.from(value, encoding): a Buffer, a text, an array of bytes or a toJSON map.
NativeResult buffer_from_value(const Dynamic &value, const Dynamic &encoding);
// "utf8", "hex", "base64", "base64url", "ascii", "latin1" or "utf16le" for a name of one of
// them in any letter case; none for another name.
std::optional<std::string> normalize_encoding(std::string_view name);
// An encoding argument: undefined is "utf8"; a name of no encoding is the TypeError.
std::expected<std::string, scrivel::EvalErrorPtr> encoding_argument(const Dynamic &value);
// Text to bytes and back; an unknown encoding name is "utf8".
std::string encode_text(std::string_view text, std::string_view encoding);
std::string decode_bytes(std::string_view bytes, std::string_view encoding);
// `value instanceof cls` when cls is Buffer or SlowBuffer; none for another class.
std::optional<bool> buffer_instance_of(const Dynamic &value, const Dynamic &cls);
// The globals `Blob` and `File`: `new` makes an object that knows its size, type and name.
Dynamic blob_class_value(bool file);
// `value instanceof cls` when cls is Blob or File; none for another class.
std::optional<bool> blob_instance_of(const Dynamic &value, const Dynamic &cls);

} // namespace selvor::script::postman
