#pragma once

#include <string>

namespace selvor {
struct SelvorApp;
}

// The commit message box and its draft file in the repository's git folder.
namespace selvor::collection_git {

// The box's text: the commit message field's text when the field holds one.
const std::string &commit_message(SelvorApp &app);
void set_commit_message(SelvorApp &app, std::string text);

// Writes the draft at once when the box differs from what was saved.
void flush_commit_draft(SelvorApp &app);
// After an applied refresh of `root`: restore a draft into an empty box (also after a merge
// conflict appears), else save a change that stood 600 ms.
void run_draft_rules(SelvorApp &app, const std::string &root);

} // namespace selvor::collection_git
