/*
 * Brings the field-kind row types into the shell namespace and declares the features' row
 * providers, which the table builder calls in turn. A span owns nothing, so the rows behind it
 * must outlive the call that returns it.
 */
#pragma once

#include "input/field_kinds.h"

#include <span>

namespace selvor::shell {

using input::EnterKey;
using input::field_kind_row;
using input::FieldKindRow;

// The rows each feature gives for the kinds it owns.
std::span<const FieldKindRow> request_field_kinds();
std::span<const FieldKindRow> environment_field_kinds();
std::span<const FieldKindRow> sidebar_field_kinds();
std::span<const FieldKindRow> git_field_kinds();
std::span<const FieldKindRow> sync_field_kinds();
std::span<const FieldKindRow> settings_field_kinds();
std::span<const FieldKindRow> theme_field_kinds();
std::span<const FieldKindRow> feedback_field_kinds();
std::span<const FieldKindRow> import_field_kinds();

} // namespace selvor::shell
