#include "gui/qt/qt_renderer.h"

#include "gui/platform/asset_source.h"
#include "gui/scene/scene.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QSize>
#include <QSvgRenderer>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace gui {

namespace {

QColor qcolor(const Hsla &c) {
  uint32_t v = c.to_rgba();
  return QColor(v >> 24, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
}

QRectF qrect(const Bounds &b) { return {b.origin.x, b.origin.y, b.size.width, b.size.height}; }

// A rectangle with its own radius at each corner, radii shrunk to fit.
QPainterPath rounded_path(QRectF r, Corners<float> c) {
  QPainterPath p;
  float limit = static_cast<float>(std::min(r.width(), r.height())) / 2;
  auto cl = [&](float v) { return std::clamp(v, 0.f, std::max(0.f, limit)); };
  float tl = cl(c.top_left), tr = cl(c.top_right), br = cl(c.bottom_right), bl = cl(c.bottom_left);
  if (tl == 0 && tr == 0 && br == 0 && bl == 0) {
    p.addRect(r);
    return p;
  }
  p.moveTo(r.left() + tl, r.top());
  p.lineTo(r.right() - tr, r.top());
  if (tr > 0)
    p.arcTo(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr, 90, -90);
  p.lineTo(r.right(), r.bottom() - br);
  if (br > 0)
    p.arcTo(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
  p.lineTo(r.left() + bl, r.bottom());
  if (bl > 0)
    p.arcTo(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
  p.lineTo(r.left(), r.top() + tl);
  if (tl > 0)
    p.arcTo(r.left(), r.top(), 2 * tl, 2 * tl, 180, -90);
  p.closeSubpath();
  return p;
}

QBrush fill_brush(const Fill &f, QRectF r) {
  if (!f.is_gradient())
    return QBrush(qcolor(f.color));
  // CSS angles: 0 points up, 90 to the right; the line spans the box's corners.
  float a = f.angle * static_cast<float>(M_PI) / 180.f;
  float dx = std::sin(a), dy = -std::cos(a);
  float half = static_cast<float>(std::fabs(r.width() * dx) + std::fabs(r.height() * dy)) / 2;
  QPointF c = r.center();
  QLinearGradient g(c - QPointF(dx * half, dy * half), c + QPointF(dx * half, dy * half));
  for (auto &s : f.stops)
    g.setColorAt(std::clamp(s.position, 0.f, 1.f), qcolor(s.color));
  return QBrush(g);
}

// Three box passes each way over an alpha plane, about a Gaussian. Each pass reads one plane and
// writes the other row by row, so the passes down the plane vectorise, and divides by multiplying:
// a column walk and a division per pixel made a large card's first shadow a frame of its own.
template <class Divide>
void blur_passes(std::vector<std::uint8_t> &plane, int w, int h, int radius, Divide divide) {
  const size_t width = static_cast<size_t>(w);
  std::vector<std::uint8_t> other(plane.size());
  std::vector<std::uint32_t> sums(width);
  // Each output is the sum of the inputs within `radius` of it, those past the edges counting 0.
  // Along a row that is the difference of two running sums, so each output stands alone; the
  // running sums of four rows are taken side by side, four additions at once.
  std::vector<std::uint32_t> running(4 * (width + 1));
  auto across = [&](const std::uint8_t *in, std::uint8_t *out) {
    const int r = std::min(radius, w);
    const auto height = static_cast<size_t>(h);
    for (size_t y0 = 0; y0 < height; y0 += 4) {
      const std::uint8_t *rows[4];
      for (size_t k = 0; k < 4; ++k)
        rows[k] = in + std::min(y0 + k, height - 1) * width;
      std::uint32_t total[4] = {};
      for (size_t x = 0; x < width; ++x)
        for (size_t k = 0; k < 4; ++k)
          running[(x + 1) * 4 + k] = total[k] += rows[k][x];
      for (size_t k = 0; k < 4 && y0 + k < height; ++k) {
        std::uint8_t *to = out + (y0 + k) * width;
        const std::uint32_t *at = running.data() + k;
        auto sum_to = [at](int i) { return at[static_cast<size_t>(i) * 4]; };
        // Output i sums inputs [max(0, i - r), min(w, i + r + 1)).
        int i = 0;
        for (; i < w && i < r; ++i)
          to[i] = divide(sum_to(std::min(w, i + r + 1)));
        for (; i + r + 1 <= w; ++i)
          to[i] = divide(sum_to(i + r + 1) - sum_to(i - r));
        for (; i < w; ++i)
          to[i] = divide(sum_to(w) - sum_to(i - r));
      }
    }
  };
  auto down = [&](const std::uint8_t *in, std::uint8_t *out) {
    std::fill(sums.begin(), sums.end(), 0U);
    for (int y = 0; y <= std::min(radius, h - 1); ++y) {
      const std::uint8_t *row = in + static_cast<size_t>(y) * width;
      for (size_t x = 0; x < width; ++x)
        sums[x] += row[x];
    }
    for (int y = 0; y < h; ++y) {
      std::uint8_t *to = out + static_cast<size_t>(y) * width;
      for (size_t x = 0; x < width; ++x)
        to[x] = divide(sums[x]);
      if (y + radius + 1 < h) {
        const std::uint8_t *add = in + static_cast<size_t>(y + radius + 1) * width;
        for (size_t x = 0; x < width; ++x)
          sums[x] += add[x];
      }
      if (y - radius >= 0) {
        const std::uint8_t *drop = in + static_cast<size_t>(y - radius) * width;
        for (size_t x = 0; x < width; ++x)
          sums[x] -= drop[x];
      }
    }
  };
  for (int k = 0; k < 3; ++k) {
    across(plane.data(), other.data());
    down(other.data(), plane.data());
  }
}

void blur_alpha_plane(std::vector<std::uint8_t> &plane, int w, int h, int radius) {
  if (radius < 1 || w < 1 || h < 1)
    return;
  const auto n = static_cast<std::uint32_t>(2 * radius + 1);
  // A sum is at most 255 * n; (s * m) >> 24 is s / n exactly while 255 * n * n < 2^24.
  if (255 * std::uint64_t{n} * n < (1U << 24)) {
    const std::uint32_t m = ((1U << 24) + n - 1) / n;
    blur_passes(plane, w, h, radius,
                [m](std::uint32_t s) { return static_cast<std::uint8_t>((s * m) >> 24); });
  } else {
    blur_passes(plane, w, h, radius,
                [n](std::uint32_t s) { return static_cast<std::uint8_t>(s / n); });
  }
}

// Where a shadow's mask repeats itself along one axis, in device pixels: the box's straight run
// between its corners, less what the blur carries in from either side. `from` is the pixel whose
// blur stands for the whole run, `cut` how many pixels after it the smaller mask leaves out.
struct ShadowRun {
  int from = 0, cut = 0;
  // The full image's pixel `i` as a pixel of the smaller one.
  int source(int i) const { return i < from ? i : i < from + cut ? from : i - cut; }
};

// `start` and `end` are the box's edges, `before` and `after` the larger radius at each end,
// `reach` how far the blur carries a pixel.
ShadowRun shadow_run(double start, double end, double before, double after, int reach) {
  // Whole columns (or rows) clear of the corners by a pixel on either side, where every pixel
  // of the painted mask is the same as its neighbour's.
  const int first = static_cast<int>(std::ceil(start + before)) + 1;
  const int last = static_cast<int>(std::floor(end - after)) - 2;
  // The blur makes each output of inputs within `reach`: from `first + reach` to
  // `last - reach` every output is the same, and one of them is enough to keep.
  const int keep = (2 * reach) + 1;
  const int length = last - first + 1;
  if (length <= keep)
    return {};
  return {first + reach, length - keep};
}

// A shadow's blurred mask in its colour, premultiplied. Along a box's straight sides a shadow is
// the same pixel after pixel, so unless `whole` the mask is blurred with those runs cut short and
// the image is filled out from it: a large card's shadow was most of its first frame's paint.
QImage blurred_shadow(const ShadowPrimitive &s, float scale, bool whole) {
  const float blur = s.shadow.blur, spread = s.shadow.spread;
  const float margin = blur + std::max(0.f, spread);
  const int w =
      std::max(1, static_cast<int>(std::ceil((s.bounds.size.width + 2 * margin) * scale)));
  const int h =
      std::max(1, static_cast<int>(std::ceil((s.bounds.size.height + 2 * margin) * scale)));
  Corners<float> radii = s.corner_radii;
  for (float *v : {&radii.top_left, &radii.top_right, &radii.bottom_right, &radii.bottom_left})
    *v = std::max(0.f, *v + spread);
  const QRectF box(margin - spread, margin - spread, s.bounds.size.width + 2 * spread,
                   s.bounds.size.height + 2 * spread);
  const int radius = static_cast<int>(std::lround(blur * scale / 2 * 0.94f));
  const int reach = 3 * std::max(0, radius); // three passes each way

  // The smaller mask's edges move by whole device pixels only where the scale carries a
  // logical coordinate to a device one exactly; radii the painter would shrink to fit are left
  // whole too.
  ShadowRun across, down;
  if (!whole && (scale == 1 || scale == 2)) {
    const double sc = scale;
    across = shadow_run(box.left() * sc, box.right() * sc,
                        std::max(radii.top_left, radii.bottom_left) * sc,
                        std::max(radii.top_right, radii.bottom_right) * sc, reach);
    down = shadow_run(box.top() * sc, box.bottom() * sc,
                      std::max(radii.top_left, radii.top_right) * sc,
                      std::max(radii.bottom_left, radii.bottom_right) * sc, reach);
    const double small = std::min(box.width() - (across.cut / sc), box.height() - (down.cut / sc));
    if (std::max({radii.top_left, radii.top_right, radii.bottom_right, radii.bottom_left}) >
        small / 2)
      across = down = {};
  }
  const int mw = w - across.cut, mh = h - down.cut;

  // The mask in the painter's own format: its alpha is the same, painted at twice the pace.
  QImage mask(mw, mh, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.fillPath(rounded_path(box.adjusted(0, 0, -across.cut / scale, -down.cut / scale), radii),
               Qt::black);
  }
  const size_t width = static_cast<size_t>(mw);
  std::vector<std::uint8_t> plane(width * static_cast<size_t>(mh));
  for (int y = 0; y < mh; ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
    for (size_t x = 0; x < width; ++x)
      plane[static_cast<size_t>(y) * width + x] = static_cast<std::uint8_t>(qAlpha(row[x]));
  }
  // Three box passes approximate a Gaussian with sigma = blur / 2.
  blur_alpha_plane(plane, mw, mh, radius);
  // Kept in the painter's own format: drawn every frame, it is then blended without a
  // conversion of each pixel. Each of the 256 alphas is coloured and premultiplied once.
  const QColor col = qcolor(s.shadow.color);
  const int red = col.red(), green = col.green(), blue = col.blue(), alpha = col.alpha();
  std::array<QRgb, 256> shade{};
  for (int a = 0; a < 256; ++a)
    shade[static_cast<size_t>(a)] = qPremultiply(qRgba(red, green, blue, a * alpha / 255));
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  const auto row_bytes = static_cast<size_t>(w) * sizeof(QRgb);
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    // The rows of the cut run are the one row kept for them.
    if (down.cut > 0 && y > down.from && y < down.from + down.cut) {
      std::memcpy(line, img.constScanLine(down.from), row_bytes);
      continue;
    }
    const std::uint8_t *from = plane.data() + static_cast<size_t>(down.source(y)) * width;
    const int lead = across.cut > 0 ? across.from : w;
    for (int x = 0; x < lead; ++x)
      line[x] = shade[from[x]];
    if (across.cut > 0) {
      std::fill(line + across.from, line + across.from + across.cut, shade[from[across.from]]);
      for (int x = across.from + across.cut; x < w; ++x)
        line[x] = shade[from[x - across.cut]];
    }
  }
  return img;
}

bool opaque(const Fill &f) {
  if (!f.is_gradient())
    return f.color.a >= 1;
  return std::all_of(f.stops.begin(), f.stops.end(),
                     [](const GradientStop &s) { return s.color.a >= 1; });
}

// The whole pixels of a shadow that its own box, drawn right after it with an opaque fill,
// covers: a window's shadow is as large as the window, and blending it under the window's
// background every frame is wasted. One pixel more is left to the box's soft edge.
std::optional<QRect> hidden_under(const ShadowPrimitive &s, const SceneCommand &next) {
  const auto *box = std::get_if<QuadPrimitive>(&next);
  if (!box || box->bounds != s.bounds || !opaque(box->background))
    return std::nullopt;
  const auto &r = box->corner_radii;
  const float in = std::max({r.top_left, r.top_right, r.bottom_right, r.bottom_left, 0.f}) + 1;
  const QRectF inner = qrect(box->bounds).adjusted(in, in, -in, -in);
  const int left = static_cast<int>(std::ceil(inner.left()));
  const int top = static_cast<int>(std::ceil(inner.top()));
  const int right = static_cast<int>(std::floor(inner.right()));
  const int bottom = static_cast<int>(std::floor(inner.bottom()));
  if (right <= left || bottom <= top)
    return std::nullopt;
  return QRect(left, top, right - left, bottom - top);
}

} // namespace

struct QtRenderer::Impl {
  std::unordered_map<std::string, std::shared_ptr<QSvgRenderer>> svgs;
  std::unordered_map<std::string, QImage> shadows;
  // Icons drawn at their size and tint: a frame draws the same few dozen again and again.
  std::unordered_map<std::string, QImage> tinted;

  const QImage &tinted_icon(QSvgRenderer &svg, const SvgPrimitive &c, float scale) {
    // Draw the icon's shape, then colour it: the tint replaces the icon's own colours.
    int w = std::max(1, static_cast<int>(std::ceil(c.bounds.size.width * scale)));
    int h = std::max(1, static_cast<int>(std::ceil(c.bounds.size.height * scale)));
    std::string key = c.path;
    key += '\0';
    for (const auto v : {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                         c.color.to_rgba(), std::bit_cast<std::uint32_t>(scale)})
      key.append(reinterpret_cast<const char *>(&v), sizeof v);
    if (auto it = tinted.find(key); it != tinted.end())
      return it->second;
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
      QPainter ip(&img);
      ip.setRenderHint(QPainter::Antialiasing);
      svg.render(&ip, QRectF(0, 0, w, h));
      ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
      ip.fillRect(img.rect(), qcolor(c.color));
    }
    img.setDevicePixelRatio(scale);
    if (tinted.size() > 512)
      tinted.clear();
    return tinted.emplace(std::move(key), std::move(img)).first->second;
  }

  QSvgRenderer *svg(const AssetSource *assets, const std::string &path) {
    auto it = svgs.find(path);
    if (it == svgs.end()) {
      std::shared_ptr<QSvgRenderer> r;
      if (assets)
        if (auto bytes = assets->load(path)) {
          r = std::make_shared<QSvgRenderer>(
              QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
          if (!r->isValid())
            r.reset();
        }
      it = svgs.emplace(path, r).first;
    }
    return it->second.get();
  }

  const QImage &shadow(const ShadowPrimitive &s, float scale) {
    // The blurred mask depends only on size, radii, blur, spread and colour.
    char key[160];
    uint32_t c = s.shadow.color.to_rgba();
    std::snprintf(key, sizeof key, "%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %u %.2f",
                  s.bounds.size.width, s.bounds.size.height, s.corner_radii.top_left,
                  s.corner_radii.top_right, s.corner_radii.bottom_right, s.corner_radii.bottom_left,
                  s.shadow.blur, s.shadow.spread, c, scale);
    auto it = shadows.find(key);
    if (it != shadows.end())
      return it->second;
    QImage img = blurred_shadow(s, scale, false);
    if (shadows.size() > 256)
      shadows.clear();
    return shadows.emplace(key, std::move(img)).first->second;
  }
};

namespace {

QRectF mapped(const QTransform &t, const QRectF &r) { return t.isIdentity() ? r : t.mapRect(r); }

// Where each command of a scene draws, in window coordinates: its own extent under the
// transforms and clips around it, with a margin for antialiasing and for glyphs that reach past
// their line. Pushes and pops draw nothing of their own.
std::vector<QRectF> drawn_extents(const Scene &scene) {
  std::vector<QRectF> out;
  out.reserve(scene.commands().size());
  std::vector<QTransform> transforms{QTransform()};
  std::vector<QRectF> clips{QRectF(-1e7, -1e7, 2e7, 2e7)};
  for (const SceneCommand &cmd : scene.commands()) {
    QRectF own;
    std::visit(
        [&]<class C>(const C &c) {
          if constexpr (std::is_same_v<C, QuadPrimitive> || std::is_same_v<C, SvgPrimitive> ||
                        std::is_same_v<C, ImagePrimitive>) {
            own = qrect(c.bounds).adjusted(-1, -1, 1, 1);
          } else if constexpr (std::is_same_v<C, ShadowPrimitive>) {
            const float m = c.shadow.blur + std::max(0.f, c.shadow.spread) + 2;
            own = qrect(c.bounds)
                      .translated(c.shadow.offset.x, c.shadow.offset.y)
                      .adjusted(-m, -m, m, m);
          } else if constexpr (std::is_same_v<C, TextPrimitive>) {
            if (!c.layout || !c.layout->native_)
              return;
            const auto *ql = static_cast<const QTextLayout *>(c.layout->native_.get());
            QRectF lines;
            for (int i = 0; i < ql->lineCount(); ++i)
              lines |= ql->lineAt(i).naturalTextRect();
            const qreal m = std::ceil(c.layout->font_size()) + 2;
            own = lines.translated(c.origin.x, c.origin.y).adjusted(-m, -m, m, m);
          } else if constexpr (std::is_same_v<C, PathPrimitive>) {
            if (c.segments.empty())
              return;
            float l = c.segments.front().to.x, t = c.segments.front().to.y, r = l, b = t;
            for (const auto &seg : c.segments)
              for (const Point &p : {seg.to, seg.control}) {
                if (&p == &seg.control && seg.verb != PathPrimitive::Verb::quad)
                  continue;
                l = std::min(l, p.x);
                t = std::min(t, p.y);
                r = std::max(r, p.x);
                b = std::max(b, p.y);
              }
            const float m = c.stroke_width / 2 + 1;
            own = QRectF(l - m, t - m, r - l + 2 * m, b - t + 2 * m);
          } else if constexpr (std::is_same_v<C, PushClip>) {
            clips.push_back(clips.back() & mapped(transforms.back(), qrect(c.bounds)));
          } else if constexpr (std::is_same_v<C, PushTransform>) {
            const auto &t = c.transform;
            transforms.push_back(QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty) * transforms.back());
          } else if constexpr (std::is_same_v<C, PopClip>) {
            if (clips.size() > 1)
              clips.pop_back();
          } else if constexpr (std::is_same_v<C, PopTransform>) {
            if (transforms.size() > 1)
              transforms.pop_back();
          }
        },
        cmd);
    out.push_back(own.isEmpty() ? QRectF() : mapped(transforms.back(), own) & clips.back());
  }
  return out;
}

int nesting(const SceneCommand &c) {
  if (std::holds_alternative<PushClip>(c) || std::holds_alternative<PushOpacity>(c) ||
      std::holds_alternative<PushTransform>(c))
    return 1;
  if (std::holds_alternative<PopClip>(c) || std::holds_alternative<PopOpacity>(c) ||
      std::holds_alternative<PopTransform>(c))
    return -1;
  return 0;
}

// Whether commands [from, to) open as many groups as they close, and close none opened before.
bool balanced(const std::vector<SceneCommand> &commands, std::size_t from, std::size_t to) {
  int depth = 0;
  for (std::size_t i = from; i < to; ++i) {
    depth += nesting(commands[i]);
    if (depth < 0)
      return false;
  }
  return depth == 0;
}

} // namespace

std::optional<std::vector<Bounds>> changed_areas(const Scene &before, const Scene &after) {
  const auto &a = before.commands(), &b = after.commands();
  const std::size_t shorter = std::min(a.size(), b.size());
  std::size_t prefix = 0;
  while (prefix < shorter && a[prefix] == b[prefix])
    ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;
  // The commands between what both scenes share must make whole groups in each, so that the
  // shared ones after them draw under the same clips, opacities and transforms: a group whose
  // push changed takes in what it holds.
  while (!balanced(a, prefix, a.size() - suffix) || !balanced(b, prefix, b.size() - suffix)) {
    if (suffix > 0)
      --suffix;
    else if (prefix > 0)
      --prefix;
    else
      return std::nullopt;
  }
  std::vector<Bounds> out;
  if (prefix == a.size() && prefix == b.size())
    return out;
  for (const auto *scene : {&before, &after}) {
    const auto extents = drawn_extents(*scene);
    const std::size_t end = scene->commands().size() - suffix;
    for (std::size_t i = prefix; i < end; ++i)
      if (!extents[i].isEmpty())
        out.push_back(
            {{static_cast<float>(extents[i].x()), static_cast<float>(extents[i].y())},
             {static_cast<float>(extents[i].width()), static_cast<float>(extents[i].height())}});
  }
  return out;
}

QRegion changed_region(const std::optional<Scene> &previous, const Scene &scene, QSize size,
                       double scale) {
  const QRect area(QPoint(0, 0), size);
  // At a fractional scale an edge of the region would fall inside a pixel.
  if (!previous || scale != std::round(scale))
    return area;
  const auto changed = changed_areas(*previous, scene);
  if (!changed)
    return area;
  QRegion region;
  for (const Bounds &b : *changed)
    region += QRectF(b.origin.x, b.origin.y, b.size.width, b.size.height)
                  .toAlignedRect()
                  .adjusted(-1, -1, 1, 1);
  return region & area;
}

std::optional<std::size_t> drawn_on_top(const std::optional<Scene> &previous, const Scene &scene,
                                        double scale) {
  if (!previous || scale != std::round(scale))
    return std::nullopt;
  const auto &a = previous->commands(), &b = scene.commands();
  if (b.size() <= a.size())
    return std::nullopt;
  std::size_t prefix = 0;
  while (prefix < a.size() && a[prefix] == b[prefix])
    ++prefix;
  // What follows the new commands is the old scene's end, and only closes or opens groups: it
  // drew nothing over the pixels the new commands go on.
  const std::size_t inserted = b.size() - a.size();
  for (std::size_t i = prefix; i < a.size(); ++i)
    if (a[i] != b[i + inserted] || nesting(a[i]) == 0)
      return std::nullopt;
  if (!balanced(b, prefix, prefix + inserted))
    return std::nullopt;
  return prefix;
}

void QtRenderer::render_region(QPainter &painter, const QRegion &region, const Scene &scene,
                               const QColor &ground) {
  painter.setClipRegion(region);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(region.boundingRect(), ground);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  render(painter, scene);
}

void QtRenderer::render_on_top(QPainter &painter, const QRegion &region, const Scene &scene,
                               std::size_t from) {
  painter.setClipRegion(region);
  render(painter, scene, from);
}

QtRenderer::QtRenderer() : impl_(std::make_unique<Impl>()) {}
QtRenderer::~QtRenderer() = default;

void QtRenderer::render(QPainter &painter, const Scene &scene, std::size_t draw_from) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  float scale = static_cast<float>(painter.device()->devicePixelRatioF());
  std::vector<float> opacity{1.f};
  const auto &commands = scene.commands();
  for (std::size_t next = 1; next <= commands.size(); ++next) {
    const SceneCommand &cmd = commands[next - 1];
    // Before `draw_from` the pixels are there already: only the groups are entered.
    if (next <= draw_from && nesting(cmd) == 0)
      continue;
    std::visit(
        [&]<class C>(const C &c) {
          if constexpr (std::is_same_v<C, QuadPrimitive>) {
            QRectF r = qrect(c.bounds);
            // Most boxes are square: the painter fills a plain rectangle far faster than a
            // path, and a square ring is four rectangles rather than a path subtraction.
            const bool square = c.corner_radii.top_left <= 0 && c.corner_radii.top_right <= 0 &&
                                c.corner_radii.bottom_right <= 0 && c.corner_radii.bottom_left <= 0;
            if (c.background.visible()) {
              if (square && !c.background.is_gradient())
                painter.fillRect(r, qcolor(c.background.color));
              else
                painter.fillPath(rounded_path(r, c.corner_radii), fill_brush(c.background, r));
            }
            auto &w = c.border_widths;
            if ((w.top > 0 || w.right > 0 || w.bottom > 0 || w.left > 0) &&
                !c.border_color.transparent()) {
              if (c.border_style == BorderStyle::dashed) {
                float bw = std::max({w.top, w.right, w.bottom, w.left});
                QPen pen(qcolor(c.border_color), bw, Qt::DashLine);
                painter.save();
                painter.setPen(pen);
                painter.setBrush(Qt::NoBrush);
                QRectF in = r.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
                Corners<float> radii = c.corner_radii;
                for (float *v :
                     {&radii.top_left, &radii.top_right, &radii.bottom_right, &radii.bottom_left})
                  *v = std::max(0.f, *v - bw / 2);
                painter.drawPath(rounded_path(in, radii));
                painter.restore();
              } else {
                QRectF in = r.adjusted(w.left, w.top, -w.right, -w.bottom);
                const QColor colour = qcolor(c.border_color);
                if (square && in.width() > 0 && in.height() > 0) {
                  painter.fillRect(QRectF(r.left(), r.top(), r.width(), w.top), colour);
                  painter.fillRect(QRectF(r.left(), in.bottom(), r.width(), w.bottom), colour);
                  painter.fillRect(QRectF(r.left(), in.top(), w.left, in.height()), colour);
                  painter.fillRect(QRectF(in.right(), in.top(), w.right, in.height()), colour);
                } else {
                  QPainterPath ring = rounded_path(r, c.corner_radii);
                  if (in.width() > 0 && in.height() > 0) {
                    Corners<float> radii{
                        std::max(0.f, c.corner_radii.top_left - std::max(w.left, w.top)),
                        std::max(0.f, c.corner_radii.top_right - std::max(w.right, w.top)),
                        std::max(0.f, c.corner_radii.bottom_right - std::max(w.right, w.bottom)),
                        std::max(0.f, c.corner_radii.bottom_left - std::max(w.left, w.bottom))};
                    // The inner edge lies inside the outer one, so the even-odd rule leaves
                    // the ring without the painter's costly path subtraction.
                    ring.setFillRule(Qt::OddEvenFill);
                    ring.addPath(rounded_path(in, radii));
                  }
                  painter.fillPath(ring, colour);
                }
              }
            }
          } else if constexpr (std::is_same_v<C, ShadowPrimitive>) {
            if (c.shadow.blur <= 0) {
              QRectF r = qrect(c.bounds).translated(c.shadow.offset.x, c.shadow.offset.y);
              r.adjust(-c.shadow.spread, -c.shadow.spread, c.shadow.spread, c.shadow.spread);
              painter.fillPath(rounded_path(r, c.corner_radii), qcolor(c.shadow.color));
            } else {
              const QImage &img = impl_->shadow(c, scale);
              float margin = c.shadow.blur + std::max(0.f, c.shadow.spread);
              QRectF target(c.bounds.origin.x + c.shadow.offset.x - margin,
                            c.bounds.origin.y + c.shadow.offset.y - margin, img.width() / scale,
                            img.height() / scale);
              const auto hole = next < commands.size() && opacity.back() >= 1
                                    ? hidden_under(c, commands[next])
                                    : std::nullopt;
              if (hole) {
                painter.save();
                painter.setClipRegion(QRegion(target.toAlignedRect()).subtracted(*hole),
                                      Qt::IntersectClip);
              }
              painter.drawImage(target, img);
              if (hole)
                painter.restore();
            }
          } else if constexpr (std::is_same_v<C, TextPrimitive>) {
            if (!c.layout || !c.layout->native_)
              return;
            auto *ql = static_cast<const QTextLayout *>(c.layout->native_.get());
            painter.save();
            painter.setPen(qcolor(c.layout->runs().empty() ? black() : c.layout->runs()[0].color));
            ql->draw(&painter, QPointF(c.origin.x, c.origin.y));
            painter.restore();
          } else if constexpr (std::is_same_v<C, PathPrimitive>) {
            QPainterPath p;
            for (auto &s : c.segments) {
              switch (s.verb) {
              case PathPrimitive::Verb::move:
                p.moveTo(s.to.x, s.to.y);
                break;
              case PathPrimitive::Verb::line:
                p.lineTo(s.to.x, s.to.y);
                break;
              case PathPrimitive::Verb::quad:
                p.quadTo(s.control.x, s.control.y, s.to.x, s.to.y);
                break;
              case PathPrimitive::Verb::close:
                p.closeSubpath();
                break;
              }
            }
            if (c.stroke_width > 0) {
              painter.save();
              painter.setPen(QPen(qcolor(c.color), c.stroke_width, Qt::SolidLine, Qt::RoundCap,
                                  Qt::RoundJoin));
              painter.setBrush(Qt::NoBrush);
              painter.drawPath(p);
              painter.restore();
            } else {
              painter.fillPath(p, qcolor(c.color));
            }
          } else if constexpr (std::is_same_v<C, SvgPrimitive>) {
            QSvgRenderer *svg = impl_->svg(assets_, c.path);
            if (!svg || c.bounds.empty())
              return;
            const QImage &img = impl_->tinted_icon(*svg, c, scale);
            painter.save();
            if (!c.transform.is_identity()) {
              Transform t = c.transform.about(c.bounds.center());
              painter.setTransform(QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty), true);
            }
            painter.drawImage(QPointF(c.bounds.origin.x, c.bounds.origin.y), img);
            painter.restore();
          } else if constexpr (std::is_same_v<C, ImagePrimitive>) {
            if (!c.image)
              return;
            qt_decode_image(*c.image);
            if (!c.image->decodable || !c.image->native)
              return;
            auto *img = static_cast<const QImage *>(c.image->native.get());
            QRectF box = qrect(c.bounds);
            QSizeF is(img->width(), img->height());
            QRectF target = box;
            if (c.fit != ObjectFit::fill && is.width() > 0 && is.height() > 0) {
              double sx = box.width() / is.width(), sy = box.height() / is.height();
              double s = c.fit == ObjectFit::contain ? std::min(sx, sy) : std::max(sx, sy);
              QSizeF ts(is.width() * s, is.height() * s);
              target = QRectF(box.center().x() - ts.width() / 2, box.center().y() - ts.height() / 2,
                              ts.width(), ts.height());
            }
            painter.save();
            painter.setClipPath(rounded_path(box, c.corner_radii), Qt::IntersectClip);
            painter.drawImage(target, *img);
            painter.restore();
          } else if constexpr (std::is_same_v<C, PushClip>) {
            painter.save();
            painter.setClipPath(rounded_path(qrect(c.bounds), c.corner_radii), Qt::IntersectClip);
          } else if constexpr (std::is_same_v<C, PushOpacity>) {
            painter.save();
            opacity.push_back(opacity.back() * c.opacity);
            painter.setOpacity(opacity.back());
          } else if constexpr (std::is_same_v<C, PushTransform>) {
            painter.save();
            auto &t = c.transform;
            painter.setTransform(QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty), true);
          } else if constexpr (std::is_same_v<C, PopOpacity>) {
            if (opacity.size() > 1)
              opacity.pop_back();
            painter.restore();
          } else {
            painter.restore(); // PopClip, PopTransform
          }
        },
        cmd);
  }
}

namespace {
// A reader that may guess the format asks every image plugin whether it knows the bytes,
// loading each with its libraries, even when told the format; the common formats say so in
// their first bytes. Bytes that are not what they claim still go to the guessing reader.
const char *image_format_of(std::string_view bytes) {
  if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
    return "png";
  if (bytes.starts_with("\xff\xd8\xff"))
    return "jpeg";
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"))
    return "gif";
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP")
    return "webp";
  return nullptr;
}
} // namespace

void qt_decode_image(ImageData &image) {
  // A small file can claim a huge picture: above 128 MB of pixels the reader refuses it.
  [[maybe_unused]] static const bool limited = [] {
    QImageReader::setAllocationLimit(128);
    return true;
  }();
  if (image.decoded)
    return;
  image.decoded = true;
  auto img = std::make_shared<QImage>();
  const auto &bytes = image.bytes();
  if (const char *format = image_format_of(bytes)) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    *img = reader.read();
  }
  if ((!img->isNull() || img->loadFromData(reinterpret_cast<const uchar *>(bytes.data()),
                                           static_cast<int>(bytes.size()))) &&
      !img->isNull()) {
    image.decodable = true;
    image.size = {static_cast<float>(img->width()), static_cast<float>(img->height())};
    image.native = std::shared_ptr<const void>(img, img.get());
  }
}

struct OffscreenImage::Impl {
  QImage image;
  QtRenderer renderer;
  std::optional<Scene> drawn; // what the image holds
};

ShadowPixels shadow_pixels(const ShadowPrimitive &shadow, float scale, bool whole) {
  const QImage img = blurred_shadow(shadow, scale, whole);
  ShadowPixels out{img.width(), img.height(), {}};
  out.argb.reserve(static_cast<size_t>(img.width()) * static_cast<size_t>(img.height()));
  for (int y = 0; y < img.height(); ++y) {
    const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
    out.argb.insert(out.argb.end(), line, line + img.width());
  }
  return out;
}

OffscreenImage::OffscreenImage(int width, int height, float scale)
    : impl_(std::make_unique<Impl>()) {
  impl_->image =
      QImage(static_cast<int>(std::ceil(width * scale)),
             static_cast<int>(std::ceil(height * scale)), QImage::Format_ARGB32_Premultiplied);
  impl_->image.setDevicePixelRatio(scale);
}
OffscreenImage::~OffscreenImage() = default;

void OffscreenImage::set_assets(const AssetSource *assets) { impl_->renderer.set_assets(assets); }

void OffscreenImage::render(const Scene &scene) {
  impl_->image.fill(Qt::transparent);
  QPainter p(&impl_->image);
  impl_->renderer.render(p, scene);
  impl_->drawn = scene;
}

void OffscreenImage::draw_over(const Scene &scene) {
  auto &image = impl_->image;
  const QRegion region = changed_region(impl_->drawn, scene, image.deviceIndependentSize().toSize(),
                                        image.devicePixelRatio());
  const auto top = drawn_on_top(impl_->drawn, scene, image.devicePixelRatio());
  impl_->drawn = scene;
  if (region.isEmpty())
    return;
  QPainter p(&image);
  if (top)
    impl_->renderer.render_on_top(p, region, scene, *top);
  else
    impl_->renderer.render_region(p, region, scene, Qt::transparent);
}

bool OffscreenImage::save_png(const std::string &path) const {
  return impl_->image.save(QString::fromStdString(path), "PNG");
}

uint32_t OffscreenImage::pixel(int x, int y) const { return impl_->image.pixel(x, y); }

bool render_scene_to_png(const Scene &scene, int width, int height, float scale,
                         const AssetSource *assets, const std::string &path) {
  QImage img(static_cast<int>(std::ceil(width * scale)),
             static_cast<int>(std::ceil(height * scale)), QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(scale);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    QtRenderer r;
    r.set_assets(assets);
    r.render(p, scene);
  }
  return img.save(QString::fromStdString(path), "PNG");
}

} // namespace gui
