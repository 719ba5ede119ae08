#include "engine/audio/audio_clip.h"

#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/context.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// The largest Ogg page: a 27-byte header, 255 lacing values and 255 segments of 255 bytes. The
// last page of a stream therefore starts within this many bytes of the end of the file.
constexpr size_t kMaxOggPage = 27 + 255 + 255 * 255;
// Opus streams count granules at 48 kHz whatever the input rate.
constexpr int kOpusGranuleRate = 48000;

// The top byte is widened before its shift: as a plain int, a value of 128 or more shifted by 24
// would not fit.
uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Goes from the highest byte down, so eight 0xFF bytes come out as -1, the granule that readOgg
// skips.
int64_t le64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

// Returns fewer than `n` bytes when the file ends first, so callers check the size before they
// index. Such a short read leaves the stream failed, and without the clear() the next seek would
// do nothing.
std::vector<unsigned char> readAt(std::ifstream& in, uint64_t offset, size_t n) {
  std::vector<unsigned char> b(n);
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(n));
  b.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return b;
}

// RIFF/WAVE: walk the chunks for "fmt " (channels, rate, bytes per second) and "data" (its size).
bool readWav(std::ifstream& in, uint64_t fileSize, AudioClip& c, std::string& problem) {
  uint64_t pos = 12;
  uint32_t byteRate = 0;
  bool haveFmt = false;
  while (pos + 8 <= fileSize) {
    const auto h = readAt(in, pos, 8);
    if (h.size() < 8) break;
    const uint64_t size = le32(h.data() + 4);
    if (std::memcmp(h.data(), "fmt ", 4) == 0) {
      const auto f = readAt(in, pos + 8, 16);
      if (size < 16 || f.size() < 16) {
        problem = "its WAV format chunk is too short";
        return false;
      }
      c.channels = le16(f.data() + 2);
      c.sampleRate = static_cast<int>(le32(f.data() + 4));
      byteRate = le32(f.data() + 8);
      haveFmt = true;
    } else if (std::memcmp(h.data(), "data", 4) == 0) {
      if (!haveFmt) {
        problem = "its WAV data comes before the format chunk";
        return false;
      }
      // A rate past 2^31 reads as a negative int: no real file has one.
      if (c.channels == 0 || c.sampleRate <= 0 || byteRate == 0) {
        problem = "its WAV format gives no channels, sample rate or byte rate";
        return false;
      }
      // A file cut short (or written while streaming, with a size of 0xFFFFFFFF) holds what it holds.
      const uint64_t bytes = std::min(size, fileSize - (pos + 8));
      c.format = AudioFormat::Wav;
      c.length = static_cast<float>(static_cast<double>(bytes) / byteRate);
      return true;
    }
    pos += 8 + size + (size & 1);  // chunks are padded to an even size
  }
  problem = haveFmt ? "its WAV has no data chunk" : "its WAV has no format chunk";
  return false;
}

// Ogg: the codec and rate from the first packet of the first page, the length from the granule
// position of the stream's last page.
bool readOgg(std::ifstream& in, uint64_t fileSize, AudioClip& c, std::string& problem) {
  // Room for the longest page header with its lacing values, plus 64 bytes of the first packet; a
  // short file may give less.
  const auto head = readAt(in, 0, 27 + 255 + 64);
  if (head.size() < 28) {
    problem = "its first Ogg page is cut short";
    return false;
  }
  const uint32_t serial = le32(head.data() + 14);
  const size_t segments = head[26];
  const size_t packet = 27 + segments;
  // The fields below reach no further than byte 15 of the packet, so this check covers both
  // codecs.
  if (head.size() < packet + 19) {
    problem = "its first Ogg page is cut short";
    return false;
  }
  const unsigned char* p = head.data() + packet;
  int64_t preSkip = 0;
  int granuleRate = 0;
  if (p[0] == 1 && std::memcmp(p + 1, "vorbis", 6) == 0) {
    c.format = AudioFormat::OggVorbis;
    c.channels = p[11];
    c.sampleRate = static_cast<int>(le32(p + 12));
    granuleRate = c.sampleRate;
  } else if (std::memcmp(p, "OpusHead", 8) == 0) {
    c.format = AudioFormat::OggOpus;
    c.channels = p[9];
    // Samples the decoder throws away at the start. Granules count them, so they are taken off the
    // length.
    preSkip = le16(p + 10);
    c.sampleRate = kOpusGranuleRate;
    granuleRate = kOpusGranuleRate;
  } else {
    problem = "its Ogg stream is neither Vorbis nor Opus";
    return false;
  }
  // A Vorbis rate too large for an int turns negative and is refused here too.
  if (c.channels == 0 || granuleRate <= 0) {
    problem = "its Ogg header gives no channels or sample rate";
    return false;
  }
  const uint64_t tailStart = fileSize > kMaxOggPage ? fileSize - kMaxOggPage : 0;
  const auto tail = readAt(in, tailStart, static_cast<size_t>(fileSize - tailStart));
  // The last page of this stream that ends a packet (a granule of -1 means none ends on it).
  for (size_t i = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; i-- > 0;) {
    // The scan runs backwards from the last place where a 27-byte header still fits, so the header
    // reads below stay inside `tail`. The first match is the latest page.
    const unsigned char* g = tail.data() + i;
    // The four letters can turn up by chance inside packet data, so the version byte and the
    // stream's serial must agree as well.
    if (std::memcmp(g, "OggS", 4) != 0 || g[4] != 0 || le32(g + 14) != serial) continue;
    const int64_t granule = le64(g + 6);
    if (granule < 0) continue;
    // An Opus granule of 480312 with a pre-skip of 312 leaves 480000 samples, or 10 seconds at 48
    // kHz. Vorbis has a pre-skip of 0 here.
    c.length = static_cast<float>(static_cast<double>(std::max<int64_t>(granule - preSkip, 0)) / granuleRate);
    return true;
  }
  problem = "its last Ogg page was not found";
  return false;
}

struct CacheEntry {
  AudioClipPtr clip;
  std::filesystem::file_time_type written;
  uintmax_t size;
};
struct ClipCache {
  static constexpr bool kContentCache = true;
  std::map<std::string, CacheEntry> entries;  // by file
};
std::map<std::string, CacheEntry>& cache() { return Context::current().part<ClipCache>().entries; }

}  // namespace

// Does not touch the cache, so each call parses the file and makes a new clip.
AudioClipPtr AudioClip::fromFile(const std::filesystem::path& file, std::string resourceName, std::string& problem) {
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  const uintmax_t fileSize = std::filesystem::file_size(file, ec);
  if (!in || ec) {
    problem = "cannot be read";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->file = file;
  clip->name = file.stem().string();
  clip->resourceName = std::move(resourceName);
  const auto magic = readAt(in, 0, 12);
  bool ok = false;
  if (magic.size() >= 12 && std::memcmp(magic.data(), "RIFF", 4) == 0 && std::memcmp(magic.data() + 8, "WAVE", 4) == 0) {
    ok = readWav(in, fileSize, *clip, problem);
  } else if (magic.size() >= 4 && std::memcmp(magic.data(), "OggS", 4) == 0) {
    ok = readOgg(in, fileSize, *clip, problem);
  } else {
    problem = "it is not a sound file (it starts with neither OggS nor RIFF....WAVE)";
  }
  // After a failure the clip may be half filled, so it is dropped.
  return ok ? clip : nullptr;
}

AudioClipPtr AudioClip::load(std::string_view resourceName) {
  const auto file = Resources::find(resourceName, {".ogg", ".wav"});
  if (!file) {
    Log::once(Log::Level::Warning, "Audio clip \"" + std::string(resourceName) + "\": no " +
                                       (Resources::contentRoot() / "Resources" / resourceName).string() +
                                       ".ogg or .wav");
    return nullptr;
  }
  // With an error code these calls report failure through their results instead of throwing.
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(*file, ec);
  const uintmax_t size = std::filesystem::file_size(*file, ec);
  auto it = cache().find(file->string());
  if (it != cache().end() && it->second.written == written && it->second.size == size) return it->second.clip;
  std::string problem;
  AudioClipPtr clip = fromFile(*file, std::string(resourceName), problem);
  if (!clip) {
    Log::once(Log::Level::Warning, "Audio clip \"" + std::string(resourceName) + "\": " + file->string() + ": " +
                                       problem + "; no clip");
    return nullptr;
  }
  // Replaces a stale entry; whoever holds the old clip keeps it alive unchanged. Failures are not
  // stored, so a file that is repaired loads on the next call.
  cache()[file->string()] = {clip, written, size};
  return clip;
}

void AudioClip::clearCache() { cache().clear(); }

// Loads only when the visitor changed the name, so a visitor that merely reads it leaves the
// pointer alone. An emptied name, or one that fails to load, clears the clip.
void field(FieldVisitor& v, const char* name, AudioClipPtr& clip) {
  std::string resource = clip ? clip->resourceName : std::string();
  const std::string before = resource;
  v.visit(name, resource);
  if (resource != before) clip = resource.empty() ? nullptr : AudioClip::load(resource);
}

}  // namespace engine
