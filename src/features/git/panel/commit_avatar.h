#pragma once

#include "features/git/avatar.h"
#include "features/git/panel/git_pieces.h"
#include "gui/core/entity.h"
#include "gui/element/div.h"
#include "gui/element/element.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace gui {
class App;
}
namespace selvor::collection_git {
struct GitPanelState;
}

namespace selvor::ui::git {

// What a commit's avatar needs of the application, captured when the frame is built.
struct AvatarSource {
  std::shared_ptr<collection_git::AvatarCache> cache;
  std::optional<std::string> folder;
  bool show_avatars = true;
  gui::App *gui_app = nullptr;
  gui::WeakEntity<SelvorApp> self;
};
AvatarSource avatar_source(const collection_git::GitPanelState &git);

// A person in a circle: (size + 2) px across when sized, else 14 px.
gui::Div avatar_placeholder(std::string id, bool sized, const GitColors &c, float size);

// The author's picture in a circular frame (size + 2) px across, or none while the cache has
// none; a lookup the cache asks for starts here and redraws when it is stored.
std::optional<gui::Div> commit_avatar_image(std::string id, float size, const AvatarSource &source,
                                            std::string_view sha, std::string_view email,
                                            const GitColors &c);
// `commit_avatar_image`, else the sized placeholder.
gui::AnyElement render_commit_avatar(std::string id, float size, const AvatarSource &source,
                                     std::string_view sha, std::string_view email,
                                     const GitColors &c);

// Runs a job in the background and stores its result on the main thread, then redraws.
void spawn_avatar_fetch(collection_git::AvatarJob job, const AvatarSource &source);

} // namespace selvor::ui::git
