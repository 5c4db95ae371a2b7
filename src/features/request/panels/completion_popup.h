#pragma once

#include "gui/core/entity.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "input/field_id.h"
#include "shell/shell_colors.h"

#include <functional>
#include <optional>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The template completion list under `field` while the completion state is that field's:
// the page of 12 that holds the selected entry. Hangs below the box that holds the field;
// presses on it stop there. None for any other field.
std::optional<gui::AnyElement> render_completions_popup(const SelvorApp &app,
                                                        const gui::WeakEntity<SelvorApp> &weak,
                                                        FieldId field, const ShellColors &c);

// A multi-line editor's popup, for `FieldViewArgs::completions`: the editor hangs it at the
// caret. `app` must outlive the frame's drawing.
std::function<std::optional<gui::AnyElement>()>
caret_completions(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak, FieldId field,
                  const ShellColors &c);

// The box of a field with, while one belongs to the field, its completion popup hanging below.
gui::Div with_completions(gui::Div box, const SelvorApp &app,
                          const gui::WeakEntity<SelvorApp> &weak, FieldId field,
                          const ShellColors &c);

} // namespace selvor::ui
