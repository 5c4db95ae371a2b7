#pragma once

#include "gui/core/app.h"
#include "gui/element/element.h"

#include <functional>

namespace gui {

class Window;

// A view: an entity whose `render(Window&, Context<T>&)` builds its element tree each frame.
template <class T>
concept Renderable = requires(T &t, Window &w, Context<T> &cx) {
  { t.render(w, cx) } -> std::convertible_to<AnyElement>;
};

// A view with its type erased: the root of a window, or a child view embedded in a tree.
struct AnyView {
  EntityId entity = 0;
  std::function<AnyElement(Window &)> render;
  std::shared_ptr<const void> keep_alive; // the strong handle

  template <Renderable T> static AnyView of(const Entity<T> &entity) {
    return AnyView{entity.id(),
                   [weak = entity.downgrade()](Window &w) -> AnyElement {
                     auto e = weak.upgrade();
                     if (!e)
                       return {};
                     auto r = e->update(
                         [&](T &t, Context<T> &cx) { return AnyElement(t.render(w, cx)); });
                     return r ? std::move(*r) : AnyElement{};
                   },
                   std::make_shared<Entity<T>>(entity)};
  }
};

} // namespace gui
