#include "app/backdrop.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace app {
using engine::Color;
using engine::Vec2;

namespace {

uint32_t channel(float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

uint32_t rgba(const Color& c) { return (channel(c.x) << 24) | (channel(c.y) << 16) | (channel(c.z) << 8) | channel(c.w); }

}  // namespace

bool planBackdrop(const DrawList& list, float keep, BackdropPlan& plan) {
  const int n = std::min(list.backdrop, static_cast<int>(list.world.size()));
  if (n < 2) return false;
  plan = BackdropPlan{};
  BackdropLayout& layout = plan.layout;
  // Each layer's rectangle in the picture's frame, from its unrounded corners relative to the
  // first layer's: the offsets stay the same while the parallax moves the layers together.
  float u0 = 0, v0 = 0;
  for (int i = 0; i < n; ++i) {
    const DrawQuad& q = list.world[i];
    if (q.picture < 0 || q.uv != engine::Vec4(0, 0, 1, 1)) return false;
    const QuadPlacement p = placeQuad(q);
    if (!p.axisAligned) return false;
    if (i == 0) {
      plan.right = p.right;
      plan.down = p.down;
    } else if (p.right != plan.right || p.down != plan.down) {
      return false;
    }
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (const Vec2& c : q.corners) {
      const float a[2] = {glm::dot(c, plan.right), glm::dot(c, plan.down)};
      for (int k = 0; k < 2; ++k) {
        lo[k] = std::min(lo[k], a[k]);
        hi[k] = std::max(hi[k], a[k]);
      }
    }
    if (i == 0) {
      u0 = lo[0];
      v0 = lo[1];
    }
    if (q.color.w <= 0) continue;  // not drawn
    BackdropLayer l;
    l.picture = q.picture;
    l.x = static_cast<int>(std::lround(lo[0] - u0));
    l.y = static_cast<int>(std::lround(lo[1] - v0));
    l.w = static_cast<int>(std::lround(hi[0] - lo[0]));
    l.h = static_cast<int>(std::lround(hi[1] - lo[1]));
    if (l.w <= 0 || l.h <= 0) continue;
    l.tint = rgba(Color(engine::Vec3(q.color) * keep, q.color.w));
    layout.layers.push_back(l);
  }
  if (layout.layers.size() < 2) return false;
  int minX = layout.layers[0].x, minY = layout.layers[0].y, maxX = minX, maxY = minY;
  for (const BackdropLayer& l : layout.layers) {
    minX = std::min(minX, l.x);
    minY = std::min(minY, l.y);
    maxX = std::max(maxX, l.x + l.w);
    maxY = std::max(maxY, l.y + l.h);
  }
  for (BackdropLayer& l : layout.layers) {
    l.x -= minX;
    l.y -= minY;
  }
  layout.w = maxX - minX;
  layout.h = maxY - minY;
  layout.clear = rgba(list.clearColor * keep) | 0xFF;
  // The picture's frame on the screen: point (x, y) of it lies at origin + x * right + y * down.
  const float ou = std::round(u0) + static_cast<float>(minX), ov = std::round(v0) + static_cast<float>(minY);
  auto at = [&](float x, float y) { return (ou + x) * plan.right + (ov + y) * plan.down; };
  const float w = static_cast<float>(layout.w), h = static_cast<float>(layout.h);
  plan.corners = {at(0, h), at(w, h), at(w, 0), at(0, 0)};
  Vec2 lo = plan.corners[0], hi = lo;
  for (const Vec2& c : plan.corners) {
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
  }
  plan.x = static_cast<int>(lo.x);
  plan.y = static_cast<int>(lo.y);
  plan.w = static_cast<int>(hi.x - lo.x);
  plan.h = static_cast<int>(hi.y - lo.y);
  plan.coversScreen = plan.x <= 0 && plan.y <= 0 && plan.x + plan.w >= list.width && plan.y + plan.h >= list.height;
  return true;
}

PixelRuns PixelRuns::encode(const uint32_t* pixels, int pitch, int w, int h, int markStep) {
  PixelRuns r;
  r.w = w;
  r.h = h;
  r.markStep = std::max(1, markStep);
  r.rowStart.reserve(static_cast<size_t>(h) + 1);
  r.marks.reserve(static_cast<size_t>(h) * r.marksPerRow() * 2);
  for (int y = 0; y < h; ++y) {
    r.rowStart.push_back(static_cast<uint32_t>(r.runs.size()));
    const uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
    int nextMark = 0;
    for (int x = 0; x < w;) {
      int n = 1;
      while (x + n < w && row[x + n] == row[x]) ++n;
      for (; nextMark < x + n; nextMark += r.markStep) {
        r.marks.push_back(static_cast<uint32_t>(r.runs.size()));
        r.marks.push_back(static_cast<uint32_t>(x));
      }
      r.runs.push_back(static_cast<uint32_t>(n));
      r.runs.push_back(row[x]);
      x += n;
    }
  }
  r.rowStart.push_back(static_cast<uint32_t>(r.runs.size()));
  r.runs.shrink_to_fit();
  return r;
}

bool PixelRuns::fromRows(int w, int h, std::vector<uint32_t> rowStart, std::vector<uint32_t> runs, PixelRuns& out, int markStep) {
  if (w <= 0 || h <= 0 || rowStart.size() != static_cast<size_t>(h) + 1 || rowStart.front() != 0 || rowStart.back() != runs.size())
    return false;
  PixelRuns r;
  r.w = w;
  r.h = h;
  r.markStep = std::max(1, markStep);
  r.marks.reserve(static_cast<size_t>(h) * r.marksPerRow() * 2);
  for (int y = 0; y < h; ++y) {
    const uint32_t from = rowStart[y], to = rowStart[y + 1];
    if (to < from || to > runs.size() || (from % 2) != 0 || (to % 2) != 0) return false;
    int x = 0, nextMark = 0;
    for (uint32_t i = from; i < to; i += 2) {
      const uint32_t n = runs[i];
      if (n == 0 || n > static_cast<uint32_t>(w - x)) return false;
      for (; nextMark < x + static_cast<int>(n); nextMark += r.markStep) {
        r.marks.push_back(i);
        r.marks.push_back(static_cast<uint32_t>(x));
      }
      x += static_cast<int>(n);
    }
    if (x != w) return false;
  }
  r.rowStart = std::move(rowStart);
  r.runs = std::move(runs);
  out = std::move(r);
  return true;
}

void PixelRuns::decode(uint32_t* pixels, int pitch) const {
  for (int y = 0; y < h; ++y) {
    uint32_t* row = pixels + static_cast<size_t>(y) * pitch;
    for (uint32_t i = rowStart[y]; i < rowStart[y + 1]; i += 2) row = std::fill_n(row, runs[i], runs[i + 1]);
  }
}

namespace {

// Lays rows [y0, y1) of the picture's columns [ax, ax + aw) (row y0, column ax at `dst`) from
// layer `l`'s runs: colour times the tint, then over what is there by its alpha (the picture
// stays opaque).
void blendLayer(const BackdropLayer& l, const PixelRuns& runs, uint32_t* dst, int pitch, int ax, int aw, int y0, int y1) {
  const uint32_t tr = l.tint >> 24, tg = (l.tint >> 16) & 0xFF, tb = (l.tint >> 8) & 0xFF, ta = l.tint & 0xFF;
  const int from = std::max(y0, l.y), to = std::min({y1, l.y + l.h, l.y + runs.h});
  for (int y = from; y < to; ++y) {
    uint32_t* row = dst + static_cast<size_t>(y - y0) * pitch;
    const uint32_t* run = runs.runs.data() + runs.rowStart[y - l.y];
    const uint32_t* end = runs.runs.data() + runs.rowStart[y - l.y + 1];
    int x = l.x - ax;
    if (ax > l.x && runs.marksPerRow() > 0) {
      // Straight to the run holding the area's first column.
      const int m = std::min((ax - l.x) / runs.markStep, runs.marksPerRow() - 1);
      const uint32_t* mark = runs.marks.data() + (static_cast<size_t>(y - l.y) * runs.marksPerRow() + m) * 2;
      run = runs.runs.data() + mark[0];
      x = static_cast<int>(mark[1]) + l.x - ax;
    }
    for (; run < end && x < aw; run += 2) {
      const int n = static_cast<int>(run[0]);
      const uint32_t c = run[1];
      const int x0 = std::max(x, 0), x1 = std::min(x + n, aw);
      x += n;
      const uint32_t a = ((c >> 24) * ta + 127) / 255;
      if (a == 0 || x0 >= x1) continue;
      const uint32_t r = (((c >> 16) & 0xFF) * tr + 127) / 255, g = (((c >> 8) & 0xFF) * tg + 127) / 255, b = ((c & 0xFF) * tb + 127) / 255;
      if (a == 255) {
        std::fill(row + x0, row + x1, 0xFF000000u | (r << 16) | (g << 8) | b);
        continue;
      }
      const uint32_t k = 255 - a;
      for (int i = x0; i < x1; ++i) {
        const uint32_t d = row[i];
        row[i] = 0xFF000000u | (((r * a + ((d >> 16) & 0xFF) * k + 127) / 255) << 16) | (((g * a + ((d >> 8) & 0xFF) * k + 127) / 255) << 8) |
                 ((b * a + (d & 0xFF) * k + 127) / 255);
      }
    }
  }
}

template <class Rows>
void inBands(int h, int threads, const Rows& rows) {
  threads = std::clamp(threads, 1, std::max(1, h / 64));
  std::vector<std::thread> workers;
  const int per = (h + threads - 1) / threads;
  for (int t = 1; t < threads; ++t) workers.emplace_back(rows, std::min(h, t * per), std::min(h, (t + 1) * per));
  rows(0, std::min(h, per));
  for (std::thread& t : workers) t.join();
}

// Copies rows [y0, y1) of a picture w pixels wide: pixel (x, y) is src[s0 + sx * x + sy * y]
// and goes to dst[t0 + tx * x + ty * y].
void turnRows(const uint32_t* src, long s0, long sx, long sy, uint32_t* dst, long t0, long tx, long ty, int w, int y0, int y1) {
  // In bands of 64 columns, so that the side read or written across stays in the cache.
  constexpr int kBand = 64;
  for (int bx = 0; bx < w; bx += kBand) {
    const int bx1 = std::min(w, bx + kBand);
    for (int y = y0; y < y1; ++y) {
      long si = s0 + sy * y + sx * bx, ti = t0 + ty * y + tx * bx;
      for (int x = bx; x < bx1; ++x, si += sx, ti += tx) dst[ti] = src[si];
    }
  }
}

// Element steps of a buffer holding a picture as `turn` says, `pitch` elements a row.
struct Steps {
  long origin, x, y;
  Steps(const PixelTurn& t, int pitch)
      : origin(t.ox + static_cast<long>(t.oy) * pitch), x(t.rx + static_cast<long>(t.ry) * pitch), y(t.dx + static_cast<long>(t.dy) * pitch) {}
};

}  // namespace

void composeBackdropPixels(const BackdropLayout& layout, const std::vector<const PixelRuns*>& runs, uint32_t* dst, int pitch,
                           const PixelTurn& to, int threads, PixelRect area) {
  if (area.empty()) area = {0, 0, layout.w, layout.h};
  const int ax = std::max(area.x, 0), ay = std::max(area.y, 0);
  const int aw = std::min(area.x + area.w, layout.w) - ax, ah = std::min(area.y + area.h, layout.h) - ay;
  if (aw <= 0 || ah <= 0) return;
  const uint32_t clear = 0xFF000000u | (layout.clear >> 8);
  auto compose = [&](uint32_t* out, int outPitch, int y0, int y1) {
    // Rows [y0, y1) of the area, row y0 at `out`.
    for (int y = y0; y < y1; ++y) std::fill(out + static_cast<size_t>(y - y0) * outPitch, out + static_cast<size_t>(y - y0) * outPitch + aw, clear);
    for (size_t i = 0; i < layout.layers.size() && i < runs.size(); ++i)
      if (runs[i]) blendLayer(layout.layers[i], *runs[i], out, outPitch, ax, aw, y0, y1);
  };
  const Steps t(to, pitch);
  const bool upright = to.rx == 1 && to.dy == 1;
  if (upright) {
    inBands(ah, threads, [&](int b0, int b1) { compose(dst + (t.origin + static_cast<long>(ay + b0) * t.y + ax), pitch, ay + b0, ay + b1); });
    return;
  }
  // A turned picture is composed a band of rows at a time and turned into place, so that it
  // is never held whole twice.
  inBands(ah, threads, [&](int b0, int b1) {
    constexpr int kRows = 64;
    std::vector<uint32_t> band(static_cast<size_t>(aw) * kRows);
    for (int yb = ay + b0; yb < ay + b1; yb += kRows) {
      const int ye = std::min(ay + b1, yb + kRows);
      compose(band.data(), aw, yb, ye);
      turnRows(band.data(), -static_cast<long>(yb) * aw, 1, aw, dst, t.origin + t.x * ax, t.x, t.y, aw, yb, ye);
    }
  });
}

PixelRect pictureArea(const PixelTurn& at, const PixelRect& buffer) {
  // The buffer's element (bx, by) holds the picture's pixel (x, y) with bx - ox = x * rx + y * dx
  // and by - oy = x * ry + y * dy: the steps are whole quarter turns, so the inverse is the transpose.
  auto picture = [&](int bx, int by) { return std::pair(at.rx * (bx - at.ox) + at.ry * (by - at.oy), at.dx * (bx - at.ox) + at.dy * (by - at.oy)); };
  const auto [x0, y0] = picture(buffer.x, buffer.y);
  const auto [x1, y1] = picture(buffer.x + buffer.w - 1, buffer.y + buffer.h - 1);
  return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1};
}

PixelTurn::PixelTurn(int w, int h, Vec2 right, Vec2 down) {
  rx = static_cast<int>(right.x);
  ry = static_cast<int>(right.y);
  dx = static_cast<int>(down.x);
  dy = static_cast<int>(down.y);
  const bool sideways = rx == 0;
  bufferW = sideways ? h : w;
  bufferH = sideways ? w : h;
  ox = (rx < 0 || dx < 0) ? bufferW - 1 : 0;
  oy = (ry < 0 || dy < 0) ? bufferH - 1 : 0;
}

void turnPixels(const uint32_t* src, int srcPitch, const PixelTurn& from, uint32_t* dst, int dstPitch, const PixelTurn& to, int w, int h,
                int threads) {
  const Steps f(from, srcPitch), t(to, dstPitch);
  inBands(h, threads, [&](int y0, int y1) { turnRows(src, f.origin, f.x, f.y, dst, t.origin, t.x, t.y, w, y0, y1); });
}

BackdropEdges backdropEdges(const uint32_t* pixels, int pitch, const PixelTurn& at, int w, int h) {
  return backdropEdges([&](int x, int y) { return pixels[static_cast<size_t>(y) * pitch + static_cast<size_t>(x)]; }, at, w, h);
}

BackdropEdges backdropEdges(const std::function<uint32_t(int, int)>& element, const PixelTurn& at, int w, int h) {
  BackdropEdges edges;
  if (w <= 0 || h <= 0) return edges;
  // A few rows deep, so that a line of odd pixels at the very edge does not set the colour.
  const int rows = std::clamp(h / 64, 1, 4), columns = std::clamp(w / 64, 1, 4);
  auto pixel = [&](int x, int y) { return element(at.ox + x * at.rx + y * at.dx, at.oy + x * at.ry + y * at.dy); };
  // The mean of the pixels (x, y) with x in [x0, x1) and y in [y0, y1).
  auto mean = [&](int x0, int x1, int y0, int y1) {
    uint64_t r = 0, g = 0, b = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint32_t c = pixel(x, y);
        r += (c >> 16) & 0xFF;
        g += (c >> 8) & 0xFF;
        b += c & 0xFF;
      }
    const uint64_t n = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
    auto avg = [n](uint64_t v) { return static_cast<uint32_t>((v + n / 2) / n); };
    return (avg(r) << 24) | (avg(g) << 16) | (avg(b) << 8);
  };
  edges.top = mean(0, w, 0, rows);
  edges.bottom = mean(0, w, h - rows, h);
  edges.left = mean(0, columns, 0, h);
  edges.right = mean(w - columns, w, 0, h);
  return edges;
}

std::vector<BackdropBand> backdropBands(const BackdropPlan& plan, const BackdropEdges& edges, int screenW, int screenH) {
  // The picture's edge that faces a screen direction: its top faces where its -y runs, and so on.
  auto facing = [&](Vec2 dir) {
    if (dir == -plan.down) return edges.top;
    if (dir == plan.down) return edges.bottom;
    if (dir == -plan.right) return edges.left;
    return edges.right;
  };
  std::vector<BackdropBand> bands;
  auto add = [&](int x0, int y0, int x1, int y1, Vec2 dir) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, screenW);
    y1 = std::min(y1, screenH);
    if (x1 > x0 && y1 > y0) bands.push_back({x0, y0, x1 - x0, y1 - y0, facing(dir)});
  };
  const int top = plan.y, bottom = plan.y + plan.h;
  add(0, 0, screenW, top, Vec2(0, -1));
  add(0, bottom, screenW, screenH, Vec2(0, 1));
  add(0, top, plan.x, bottom, Vec2(-1, 0));
  add(plan.x + plan.w, top, screenW, bottom, Vec2(1, 0));
  return bands;
}

}  // namespace app
