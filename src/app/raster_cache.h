#pragma once
// SVG rasters kept on disk between runs, so that a level's first frame reads its pictures
// instead of rasterising them (the backdrop's layers take most of a second to rasterise).
//
// Each raster is one file in the cache folder, named by a hash of the SVG's text, the
// rasteriser's version and the size, and holding the raster as runs of equal pixels. A file is
// used only when its key, its length, its checksum and its runs all agree; anything else (a
// damaged, cut-off or foreign file) is reported, rasterised again and written over. Files are
// written by atomic replace, so two games on one folder never see a half-written one.
//
// Loads and stores touch no shared state: worker threads use them side by side.
#include <cstdint>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "app/backdrop.h"

namespace app {

class RasterCache {
public:
  RasterCache() = default;
  /// Keeps rasters in `folder` (made when first written); an empty path keeps none.
  explicit RasterCache(std::filesystem::path folder);

  bool enabled() const { return !folder_.empty(); }
  const std::filesystem::path& folder() const { return folder_; }

  /// The runs of `svg` rasterised when w × h was asked for (their own size may differ by the
  /// rasteriser's rounding), as an earlier store left them. False when there is
  /// none; `problem` then says why a file that is there was not used (empty when there was none).
  bool load(const std::string& svg, int w, int h, PixelRuns& runs, std::string& problem) const;
  /// Keeps the runs of `svg` rasterised at w × h; false (and `problem`) when the file cannot be
  /// written, after which no more are written (a read-only folder says so once). Rasters too
  /// large to be worth keeping are not kept, and that is no failure.
  bool store(const std::string& svg, int w, int h, const PixelRuns& runs, std::string& problem) const;
  /// Keeps the folder within `maxBytes`: when its rasters hold more, the oldest written go
  /// until they hold at most three quarters of it (a window at many sizes leaves rasters of each).
  /// Returns how many files went.
  int trim(uintmax_t maxBytes) const;
  /// The most the cache folder holds after a trim at start.
  static constexpr uintmax_t kFolderCap = uintmax_t{64} << 20;
  /// The file that holds `svg` at w × h.
  std::filesystem::path fileOf(const std::string& svg, int w, int h) const;

private:
  std::filesystem::path folder_;
  uint64_t version_ = 0;  // the rasteriser's version, part of every key
  std::shared_ptr<std::atomic<bool>> unwritable_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace app
