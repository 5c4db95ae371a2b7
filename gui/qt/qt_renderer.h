#pragma once

#include "gui/geometry/geometry.h"
#include "gui/scene/scene.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QColor;
class QPainter;
class QRegion;
class QSize;

namespace gui {

class AssetSource;
class Platform;
class ImageData;

// Replays a Scene through QPainter: into a window's backing store or into an image.
class QtRenderer {
public:
  QtRenderer();
  ~QtRenderer();
  void set_assets(const AssetSource *assets) { assets_ = assets; }
  // Draws the commands from `draw_from` on, within the groups that the ones before it open.
  void render(QPainter &painter, const Scene &scene, std::size_t draw_from = 0);
  // Draws `scene` within `region` only, over `ground`, into a device that holds the scene drawn
  // before it everywhere else.
  void render_region(QPainter &painter, const QRegion &region, const Scene &scene,
                     const QColor &ground);
  // Draws within `region` the commands from `from` on over a device that holds the commands
  // before them drawn, as `drawn_on_top` finds them.
  void render_on_top(QPainter &painter, const QRegion &region, const Scene &scene,
                     std::size_t from);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  const AssetSource *assets_ = nullptr;
};

// Where a scene drawn after `before` differs from it, in window coordinates: rectangles that
// hold every pixel the two draw differently (none when they are the same), or nothing when the
// scenes differ in their structure and the whole window is to be drawn.
std::optional<std::vector<Bounds>> changed_areas(const Scene &before, const Scene &after);

// The pixels of a device `size` across and down (at `scale` device pixels to one) that `scene`
// draws differently from `previous`, the scene the device holds: all of them without one.
QRegion changed_region(const std::optional<Scene> &previous, const Scene &scene, QSize size,
                       double scale);

// A blurred shadow's image as the renderer draws it, premultiplied 0xAARRGGBB row after row.
// `whole` blurs all of its mask rather than its straight runs once: what the shortcut must equal.
struct ShadowPixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
};
ShadowPixels shadow_pixels(const ShadowPrimitive &shadow, float scale, bool whole);

// Where `scene` only adds commands to `previous` that draw over all of it, as an overlay put in
// above a window's view does: the first of them. Then the device that holds `previous` needs
// those commands only, over what it shows, not the whole scene again under them.
std::optional<std::size_t> drawn_on_top(const std::optional<Scene> &previous, const Scene &scene,
                                        double scale);

// An image the renderer paints scenes into, kept between frames.
class OffscreenImage {
public:
  OffscreenImage(int width, int height, float scale = 1);
  ~OffscreenImage();
  void render(const Scene &scene); // all of it
  // Only where `scene` differs from the scene drawn last, as a window draws its frames.
  void draw_over(const Scene &scene);
  bool save_png(const std::string &path) const;
  // 0xAARRGGBB of a pixel in device pixels.
  uint32_t pixel(int x, int y) const;
  void set_assets(const AssetSource *assets);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Decodes encoded image bytes with Qt's image readers (fills size, decodable, native).
void qt_decode_image(ImageData &image);

// Renders `scene` at `scale` into a PNG file; false when it cannot be written.
bool render_scene_to_png(const Scene &scene, int width, int height, float scale,
                         const AssetSource *assets, const std::string &path);

} // namespace gui
