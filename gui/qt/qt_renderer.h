#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QPainter;

namespace gui {

class AssetSource;
class Platform;
class Scene;
class ImageData;

// Replays a Scene through QPainter: into a window's backing store or into an image.
class QtRenderer {
public:
  QtRenderer();
  ~QtRenderer();
  void set_assets(const AssetSource *assets) { assets_ = assets; }
  void render(QPainter &painter, const Scene &scene);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  const AssetSource *assets_ = nullptr;
};

// An image the renderer paints scenes into, kept between frames.
class OffscreenImage {
public:
  OffscreenImage(int width, int height, float scale = 1);
  ~OffscreenImage();
  void render(const Scene &scene);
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
