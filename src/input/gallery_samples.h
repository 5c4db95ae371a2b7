#pragma once

#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "input/text_input.h"

#include <string>
#include <vector>

namespace selvor::input {

// One field of the input gallery with the label above it.
struct GallerySample {
  std::string label;
  gui::Entity<TextInput> input;
};

// A block per sample, in order: the label at 11 px over the field's box (ids gallery-field-N).
// A full editor's block and box take the height left, its box in JetBrains Mono.
std::vector<gui::AnyElement> input_gallery_samples(const std::vector<GallerySample> &samples);

} // namespace selvor::input
