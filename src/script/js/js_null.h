#pragma once

#include "scrivel/types/dynamic.h"

#include <memory>
#include <string_view>
#include <vector>

namespace selvor::script {

// JavaScript's null; unit stands for undefined.
class JsNull final : public scrivel::HostValue {
public:
  static constexpr scrivel::TypeId type_id = 0x4a734e756c6c0001ull;
  static constexpr std::string_view type_name = "selvor::domain::script::js_display::JsNull";
  scrivel::TypeId host_type_id() const noexcept override { return type_id; }
  std::string_view host_type_name() const noexcept override { return type_name; }
  std::unique_ptr<scrivel::HostValue> clone_host() const override {
    return std::make_unique<JsNull>();
  }
};

scrivel::Dynamic js_null();
// Looks through a shared cell.
bool is_js_null(const scrivel::Dynamic &v) noexcept;
// The value itself, or the one a readable shared cell holds.
const scrivel::Dynamic &read_through(const scrivel::Dynamic &v) noexcept;
// The same for a value a native call changes in place, so the change reaches every holder.
scrivel::Dynamic &write_through(scrivel::Dynamic &v) noexcept;
// The object a value holds: its reference cell, which every holder shares (a variable may
// hold it inside a cell of its own); a copy of what holds no reference.
scrivel::Dynamic the_object(const scrivel::Dynamic &v);
// A native call's argument i, read through; unit (undefined) when the call has fewer.
const scrivel::Dynamic &arg_or_undefined(const std::vector<scrivel::Dynamic> &args,
                                         std::size_t i) noexcept;

} // namespace selvor::script
