#include "app/damage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

namespace {

// Two parts closer than this many pixels of waste are drawn as one: each part costs a pass over
// the items, a clip and a copy of the backdrop of its own.
constexpr int64_t kMergeSlack = 48 * 48;
constexpr size_t kMaxParts = 12;
// Beyond this many changed items, or this share of the screen, the whole screen is drawn.
constexpr size_t kMaxChangedItems = 512;
constexpr double kMaxShare = 0.5;
// How far down the other frame's list an item is looked for when items came or went.
constexpr size_t kLookAhead = 16;

using Hasher = DrawHasher;

void hashQuad(Hasher& h, const DrawQuad& q, const QuadPlacement& p) {
  h.value(q.picture);
  h.value(q.uv);
  h.value(q.color);
  h.value(p.axisAligned);
  if (p.axisAligned) {
    const int placed[8] = {p.x, p.y, p.w, p.h, static_cast<int>(p.right.x), static_cast<int>(p.right.y), static_cast<int>(p.down.x),
                           static_cast<int>(p.down.y)};
    h.value(placed);
  } else {
    h.value(q.corners);
  }
}

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

// What joining two parts wastes: the pixels of their union that neither covers (at least).
int64_t waste(const PixelRect& a, const PixelRect& b) { return unite(a, b).area() - a.area() - b.area(); }

}  // namespace

uint64_t quadKey(const DrawQuad& q, const QuadPlacement& p) {
  Hasher h;
  hashQuad(h, q, p);
  return h.h;
}

PixelRect quadBox(const DrawQuad& q, const QuadPlacement& p) {
  if (p.axisAligned) return {p.x, p.y, p.w, p.h};
  float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
  for (const engine::Vec2& c : q.corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  // Far outside any screen: clamped before the conversion to pixels.
  constexpr float kFar = 1 << 24;
  const int ix0 = static_cast<int>(std::floor(std::clamp(x0, -kFar, kFar))) - 1, iy0 = static_cast<int>(std::floor(std::clamp(y0, -kFar, kFar))) - 1;
  const int ix1 = static_cast<int>(std::ceil(std::clamp(x1, -kFar, kFar))) + 1, iy1 = static_cast<int>(std::ceil(std::clamp(y1, -kFar, kFar))) + 1;
  return {ix0, iy0, ix1 - ix0, iy1 - iy0};
}

uint64_t textKey(const DrawText& t, const DrawQuad& q, const QuadPlacement& p) {
  Hasher h;
  h.bytes(t.text.data(), t.text.size());
  h.value(t.text.size());
  h.bytes(t.font.data(), t.font.size());
  h.value(t.font.size());
  h.value(t.pixelSize);
  h.value(t.alignment);
  hashQuad(h, q, p);
  return h.h;
}

bool changedParts(const std::vector<DrawnItem>& before, const std::vector<DrawnItem>& after, int width, int height,
                  std::vector<PixelRect>& parts) {
  parts.clear();
  // The items that differ: those of either frame that the other does not draw in the same order.
  std::vector<PixelRect> boxes;
  auto add = [&](const DrawnItem& item) {
    const PixelRect screen{0, 0, width, height};
    if (!item.box.intersects(screen)) return;
    const int x0 = std::max(item.box.x, 0), y0 = std::max(item.box.y, 0);
    const int x1 = std::min(item.box.x + item.box.w, width), y1 = std::min(item.box.y + item.box.h, height);
    boxes.push_back({x0, y0, x1 - x0, y1 - y0});
  };
  // The two sequences are matched in order, an item of one with an equal item of the other
  // a few places on, so that where items came or went, those that only moved up or down the
  // list are not drawn again. The pixels outside every unmatched item's box see the same
  // items in the same order.
  size_t inBefore = 0, inAfter = 0;
  while (inBefore < before.size() || inAfter < after.size()) {
    if (inBefore < before.size() && inAfter < after.size() && before[inBefore] == after[inAfter]) {
      ++inBefore, ++inAfter;
      continue;
    }
    // The nearest match ahead: after[inAfter] further down `before`, or before[inBefore] further down `after`.
    size_t skipBefore = kLookAhead + 1, skipAfter = kLookAhead + 1;
    for (size_t k = 1; k <= kLookAhead && inAfter < after.size() && inBefore + k < before.size(); ++k)
      if (before[inBefore + k] == after[inAfter]) {
        skipBefore = k;
        break;
      }
    for (size_t k = 1; k <= kLookAhead && inBefore < before.size() && inAfter + k < after.size(); ++k)
      if (after[inAfter + k] == before[inBefore]) {
        skipAfter = k;
        break;
      }
    if (skipBefore <= kLookAhead && skipBefore <= skipAfter) {
      for (size_t k = 0; k < skipBefore; ++k) add(before[inBefore++]);
    } else if (skipAfter <= kLookAhead) {
      for (size_t k = 0; k < skipAfter; ++k) add(after[inAfter++]);
    } else {
      if (inBefore < before.size()) add(before[inBefore++]);
      if (inAfter < after.size()) add(after[inAfter++]);
    }
    if (boxes.size() > kMaxChangedItems) return false;
  }
  // Each box joins a part it overlaps or lies close to; a grown part may then reach others.
  for (const PixelRect& b : boxes) {
    PixelRect grown = b;
    for (size_t i = 0; i < parts.size();) {
      if (grown.intersects(parts[i]) || waste(grown, parts[i]) <= kMergeSlack) {
        grown = unite(grown, parts[i]);
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
      } else {
        ++i;
      }
    }
    parts.push_back(grown);
  }
  // Too many parts: the two that waste least when joined are joined.
  while (parts.size() > kMaxParts) {
    size_t bi = 0, bj = 1;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < parts.size(); ++i)
      for (size_t j = i + 1; j < parts.size(); ++j)
        if (const int64_t w = waste(parts[i], parts[j]); w < best) {
          best = w;
          bi = i;
          bj = j;
        }
    parts[bi] = unite(parts[bi], parts[bj]);
    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(bj));
  }
  int64_t covered = 0;
  for (const PixelRect& p : parts) covered += p.area();
  if (static_cast<double>(covered) > kMaxShare * static_cast<double>(width) * height) {
    parts.clear();
    return false;
  }
  return true;
}

}  // namespace app
