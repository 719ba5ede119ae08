/*
 * Keeps rasterised pictures on disk as pixel runs, so that a later run can read them back. A
 * picture's text, its size and a version number are hashed into a key, which names the file and is
 * repeated in its header. Storing writes header, row starts, runs and a checksum as 32-bit words;
 * loading checks them in turn before it builds the runs. A failed load or store returns false and
 * leaves the caller to do without the cache, and trimming deletes the files written longest ago.
 */
#include "app/raster_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "app/draw_list.h"
#include "engine/platform/files.h"

namespace app {
namespace {

// "QTRR", then the format's version.
constexpr uint32_t kMagic = 0x52525451u;
// Part of the header and, through version_, of the key, so raising it makes files of the old
// layout miss by name.
constexpr uint32_t kFormat = 2;
// Words before the rows: magic, format, key (two words), the size asked for (width, height),
// the raster's own size (the rasteriser may make it a pixel smaller to keep the picture's
// proportions), number of run words.
constexpr size_t kHeaderWords = 9;
// Limit for each side of a raster, applied both when storing and when loading.
constexpr uint32_t kLargest = 1u << 14;
// A file larger than this is not read (nor written): no raster the game draws comes near it.
constexpr size_t kFileCap = size_t{64} << 20;

uint64_t keyOf(const std::string& svg, uint64_t version, int w, int h) {
  DrawHasher k;
  k.value(version);
  k.value(w);
  k.value(h);
  k.bytes(svg.data(), svg.size());
  return k.h;
}

// FNV-1a over 32-bit words: catches a flipped or cut-off part of a file.
uint64_t checksum(const uint32_t* words, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ words[i]) * 1099511628211ull;
  return h;
}

}  // namespace

// Packs the format and the linked SDL_image version into one number: format 2 with 2.6.3 gives
// 0x200020603. A different SDL_image therefore looks for different files.
RasterCache::RasterCache(std::filesystem::path folder) : folder_(std::move(folder)) {
  const SDL_version* v = IMG_Linked_Version();
  version_ = (static_cast<uint64_t>(kFormat) << 32) | (static_cast<uint64_t>(v->major) << 16) | (static_cast<uint64_t>(v->minor) << 8) | v->patch;
}

std::filesystem::path RasterCache::fileOf(const std::string& svg, int w, int h) const {
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%dx%d.runs", static_cast<unsigned long long>(keyOf(svg, version_, w, h)), w, h);
  return folder_ / name;
}

// Age goes by last write, not last use. Returns how many files were removed; a folder that cannot
// be opened lists nothing and gives 0.
int RasterCache::trim(uintmax_t maxBytes) const {
  if (!enabled()) return 0;
  struct Kept {
    std::filesystem::file_time_type written;
    uintmax_t bytes;
    std::filesystem::path file;
  };
  std::vector<Kept> kept;
  uintmax_t total = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder_, ec)) {
    std::error_code fileEc;
    if (e.path().extension() != ".runs" || !e.is_regular_file(fileEc)) continue;
    const uintmax_t bytes = e.file_size(fileEc);
    const auto written = e.last_write_time(fileEc);
    if (fileEc) continue;
    kept.push_back({written, bytes, e.path()});
    total += bytes;
  }
  if (total <= maxBytes) return 0;
  std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.written < b.written; });
  int removed = 0;
  for (const Kept& k : kept) {
    // Goes below the limit, to three quarters, so that the next few stores do not call for another
    // trim. With maxBytes 1000 and 1100 bytes kept, files go until at most 750 remain.
    if (total <= maxBytes / 4 * 3) break;
    std::error_code removeEc;
    if (std::filesystem::remove(k.file, removeEc)) {
      total -= k.bytes;
      ++removed;
    }
  }
  return removed;
}

// False with an empty problem is an ordinary miss or a disabled cache; false with a problem means
// that a file was there but could not be used.
bool RasterCache::load(const std::string& svg, int w, int h, PixelRuns& runs, std::string& problem) const {
  problem.clear();
  if (!enabled()) return false;
  const std::filesystem::path file = fileOf(svg, w, h);
  engine::Files::ReadFault fault = engine::Files::ReadFault::None;
  std::string why;
  const std::optional<std::string> bytes = engine::Files::readCapped(file, kFileCap, why, &fault);
  if (!bytes) {
    // No file, or no folder (one that cannot be made says so when a raster is stored).
    std::error_code ec;
    if (fault != engine::Files::ReadFault::Missing && std::filesystem::is_directory(folder_, ec))
      problem = file.string() + ": " + why + "; the picture is rasterised again";
    return false;
  }
  auto bad = [&](const std::string& what) {
    problem = file.string() + ": " + what + "; the picture is rasterised again";
    return false;
  };
  const size_t words = bytes->size() / 4;
  // The smallest length, 11 words, is the header plus the two checksum words, so the header reads
  // below stay in range.
  if (bytes->size() % 4 != 0 || words < kHeaderWords + 2) return bad("cut off or not a cached raster");
  std::vector<uint32_t> data(words);
  std::memcpy(data.data(), bytes->data(), bytes->size());
  const uint64_t key = keyOf(svg, version_, w, h);
  if (data[0] != kMagic || data[1] != kFormat) return bad("not a cached raster of this version");
  if (data[2] != static_cast<uint32_t>(key) || data[3] != static_cast<uint32_t>(key >> 32) || data[4] != static_cast<uint32_t>(w) ||
      data[5] != static_cast<uint32_t>(h))
    return bad("a raster of another picture or size");
  const uint32_t rw = data[6], rh = data[7];
  const uint64_t runWords = data[8];
  if (rw == 0 || rh == 0 || rw > kLargest || rh > kLargest) return bad("its raster's size is out of range");
  // Must pass before the iterators below are formed, since they trust rh and runWords. With 2 rows
  // and 5 run words the file has 9 + 3 + 5 + 2 = 19 words. The sum is 64-bit, so a huge count
  // cannot wrap into a match.
  if (words != kHeaderWords + static_cast<uint64_t>(rh) + 1 + runWords + 2) return bad("its length does not match its header");
  const uint64_t sum = checksum(data.data(), words - 2);
  if (data[words - 2] != static_cast<uint32_t>(sum) || data[words - 1] != static_cast<uint32_t>(sum >> 32)) return bad("its checksum does not match");
  const auto rows = data.begin() + kHeaderWords, runsAt = rows + rh + 1;
  if (!PixelRuns::fromRows(static_cast<int>(rw), static_cast<int>(rh), std::vector<uint32_t>(rows, runsAt), std::vector<uint32_t>(runsAt, runsAt + static_cast<std::ptrdiff_t>(runWords)),
                           runs))
    return bad("its rows do not make a picture of its size");
  return true;
}

// A raster over the file cap counts as success though nothing is written, because load would not
// read it.
bool RasterCache::store(const std::string& svg, int w, int h, const PixelRuns& runs, std::string& problem) const {
  problem.clear();
  if (!enabled() || runs.w <= 0 || runs.h <= 0 || runs.w > static_cast<int>(kLargest) || runs.h > static_cast<int>(kLargest)) return false;
  // Load expects runs.h + 1 row starts and rejects a file with any other number.
  const size_t words = kHeaderWords + runs.rowStart.size() + runs.runs.size() + 2;
  if (words * 4 > kFileCap) return true;
  const uint64_t key = keyOf(svg, version_, w, h);
  std::vector<uint32_t> data;
  data.reserve(words);
  data.insert(data.end(), {kMagic, kFormat, static_cast<uint32_t>(key), static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(w),
                           static_cast<uint32_t>(h), static_cast<uint32_t>(runs.w), static_cast<uint32_t>(runs.h),
                           static_cast<uint32_t>(runs.runs.size())});
  data.insert(data.end(), runs.rowStart.begin(), runs.rowStart.end());
  data.insert(data.end(), runs.runs.begin(), runs.runs.end());
  // Taken before its own two words are appended, low half first, just as load recomputes it over
  // words - 2.
  const uint64_t sum = checksum(data.data(), data.size());
  data.push_back(static_cast<uint32_t>(sum));
  data.push_back(static_cast<uint32_t>(sum >> 32));
  // After one failed write, later stores give up here without touching the disk.
  if (unwritable_->load()) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  std::string why;
  if (ec)
    why = "cannot make the folder: " + ec.message();
  else if (engine::Files::writeAtomic(fileOf(svg, w, h), std::string_view(reinterpret_cast<const char*>(data.data()), data.size() * 4), &why))
    return true;
  // The exchange returns the old value, so only the first failure reports a problem, even if
  // several stores fail at once.
  if (!unwritable_->exchange(true))
    problem = "the raster cache " + folder_.string() + " cannot be written (" + why + "); pictures are rasterised again in every run";
  return false;
}

}  // namespace app
