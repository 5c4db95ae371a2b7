#pragma once

#include "base/error.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
struct FeedbackDraft;
} // namespace selvor

namespace selvor::feedback {

// The form's first invalid field: 0 title, 1 description, 2 e-mail, 3 none.
inline constexpr std::uint8_t no_invalid_field = 3;

bool email_looks_valid(std::string_view text);
bool is_image_file(const std::filesystem::path &path);
std::uint8_t first_invalid_field(std::string_view title, std::string_view description,
                                 std::string_view email);
std::uint8_t first_invalid_field(const SelvorApp &app);
// "1 attachment", "<n> attachments", empty for none.
std::string attachment_count_text(std::size_t count);

void open_feedback(SelvorApp &app);
void close_feedback(SelvorApp &app);
void write_another_report(SelvorApp &app);
// Hands a valid form to the submission, on the background executor when there is a window,
// else on this thread.
void submit_feedback(SelvorApp &app);
// `endpoint`: where the submission went.
void finish_feedback_send(SelvorApp &app, std::expected<std::string, Error> result,
                          std::string_view endpoint);
// Asks for image files to attach.
void pick_screenshots(SelvorApp &app);
void attach_screenshots(SelvorApp &app, const std::vector<std::filesystem::path> &paths);
void remove_screenshot(SelvorApp &app, std::size_t index);

// The form as it stands, kept across a quit; none when nothing is typed or attached.
std::optional<FeedbackDraft> feedback_draft(const SelvorApp &app);
void restore_feedback_draft(SelvorApp &app, const FeedbackDraft &draft);

} // namespace selvor::feedback
