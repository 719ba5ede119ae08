// The save file: writing the 90 records (JSON, AES, Base64, a temporary file flushed to disk and
// renamed over the old one) and reading them back (the reverse, with every check).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "engine/content/resources.h"
#include "flow/io_helper.h"

namespace {

namespace fs = std::filesystem;

struct SaveFolder {
  fs::path dir = fs::temp_directory_path() / ("qt-save-bench-" + std::to_string(::getpid()));
  std::string file = (dir / "GameData.sav").string();
  std::vector<game::Level> levels = std::vector<game::Level>(90);
  SaveFolder() {
    engine::Resources::setContentRoot(QT_CONTENT_DIR);  // the save key of the content's configuration
    fs::create_directories(dir);
    for (size_t i = 0; i < levels.size(); ++i) levels[i] = {static_cast<int>(i % 5), static_cast<int>(i * 7), i == 17};
  }
  ~SaveFolder() { fs::remove_all(dir); }
};

void BM_SaveWrite(benchmark::State& state) {
  SaveFolder f;
  for (auto _ : state)
    if (!game::IOHelper::SetData(f.file, f.levels)) state.SkipWithError("the save file could not be written");
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMicrosecond);

void BM_SaveRead(benchmark::State& state) {
  SaveFolder f;
  if (!game::IOHelper::SetData(f.file, f.levels)) state.SkipWithError("the save file could not be written");
  for (auto _ : state) {
    std::optional<std::vector<game::Level>> read = game::IOHelper::GetData(f.file);
    if (!read || *read != f.levels) state.SkipWithError("the save file did not read back");
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_SaveRead)->Unit(benchmark::kMicrosecond);

}  // namespace
