#pragma once

#include <cstdint>
#include <optional>

namespace selvor {
struct SelvorApp;
}

// The environment-encryption sub-forms of the settings' Sync section: 0 the encryption page,
// 1 set up, 2 change password, 3 reset; none for the section's main page.
namespace selvor::shell {

// The environment-key steps (the sync state, 7 and above) a sub-form shows inside the page.
bool subform_owns_step(std::uint8_t subform, std::uint8_t step);
// The open sub-form while the settings show the Sync section of a connected sync.
std::optional<std::uint8_t> current_settings_subform(const SelvorApp &app);
// The shown sub-form shows the running step, so no dialog is drawn for it.
bool subform_shows_env_step(const SelvorApp &app);
// The environment-key dialog layer over the window: a step runs that no sub-form shows.
bool env_encryption_dialog_shown(const SelvorApp &app);

void open_settings_subform(SelvorApp &app, std::uint8_t subform);
// Leaves the sub-forms; a step the shown one owns ends with it.
void reset_settings_section_forms(SelvorApp &app);
// Back and Escape: from sub-forms 1 to 3 to the encryption page, from it to the section.
void settings_navigate_back(SelvorApp &app);
// Ends the step the shown sub-form owns.
void end_subform_step(SelvorApp &app);
// The encryption sub-page's buttons: Set Up, Change, Reset Key (and the unlock form's Reset
// Encryption…), each opening its form; nothing while no sub-form is open.
void open_setup_form(SelvorApp &app);
void open_change_password_form(SelvorApp &app);
void open_reset_form(SelvorApp &app);
// Cancel: the recovery key shown is put away, any other step cancelled; the message goes.
void cancel_env_key_step(SelvorApp &app);

// Sub-forms 1 to 3 live only while their step runs: with the sync idle they give way to 0.
void settings_subform_fallback(SelvorApp &app);

} // namespace selvor::shell
