// Reading a message file of 32767 records through the TPS file object (OPEN, SET, NEXT to the
// end, CLOSE), side by side with reading the same rows from SQLite; prints the time ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/sqlite_messages.h"
#include "bench/tps_bench_messages.h"
#include "data/system_declarations.h"
#include "platform/file_system.h"
#include "tests/support/tps_builder.h"
#include "tps/tps_file.h"

namespace {

using vorka::bench::check;
using vorka::bench::insertMessageRows;
using vorka::bench::kMessages;
using vorka::bench::medianMilliseconds;
using vorka::bench::messageImages;

// The paths and record images that the benchmarks and the closing comparison share. The images
// stay in memory only to fill the two files; the timed reads go through the paths.
struct Fixture {
  std::string dir;
  std::string tpsPath;
  std::string sqlitePath;
  std::vector<vorka::tps::Bytes> images;
};

// Builds both files on the first call and hands out the same object afterwards. The benchmarks
// call it before their loops, so building is not part of the measured time.
const Fixture& fixture() {
  static const Fixture built = [] {
    Fixture f;
    // mkdtemp replaces the X characters in place and returns a pointer into this array, so it must
    // be writable; the name is copied into dir before the array goes out of scope.
    char pattern[] = "/tmp/vorka-bench-XXXXXX";
    f.dir = mkdtemp(pattern);
    f.tpsPath = f.dir + "/VORKA.TPS";
    f.sqlitePath = f.dir + "/vorka.sqlite";
    f.images = messageImages(kMessages);

    vorka::tps::testing::BuildOptions build;
    build.lastNumber = vorka::tps::testing::lastNumberOf(f.images);
    vorka::tps::Bytes bytes =
        vorka::tps::testing::buildFile(
            vorka::tps::testing::tableRecords(vorka::data::messageDeclaration(), f.images), build)
            .bytes;
    std::FILE* out = std::fopen(f.tpsPath.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);

    sqlite3* db = nullptr;
    check(sqlite3_open(f.sqlitePath.c_str(), &db), db, "open");
    insertMessageRows(db, f.images);
    sqlite3_close(db);
    return f;
  }();
  return built;
}

// Opens the message file and copies every record into the record buffer; returns the count.
int readTps(const Fixture& f) {
  vorka::tps::TpsFile file(vorka::platform::systemFileSystem(), f.tpsPath, vorka::data::messageDeclaration());
  // A failed open would otherwise be timed as a very quick read, so the run stops here.
  if (file.open() != 0 || file.set() != 0) std::abort();
  int count = 0;
  // A nonzero result ends the walk whatever its cause, which is why the benchmark compares the
  // count with kMessages.
  while (file.next() == 0) {
    benchmark::DoNotOptimize(file.buffer().data());
    ++count;
  }
  if (file.close() != 0) std::abort();
  return count;
}

// Reads every row into a record image of the same layout; returns the count.
int readSqlite(const Fixture& f) {
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(f.sqlitePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
  sqlite3_stmt* select = nullptr;
  // The reads below go by column position, so they depend on the column order of the table.
  check(sqlite3_prepare_v2(db, "SELECT * FROM messages ORDER BY rowid", -1, &select, nullptr), db, "prepare");
  std::uint8_t image[vorka::bench::kMessageSize];
  int count = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    auto text = [&](int column, std::size_t offset, std::size_t width) {
      // The text is fetched before its length, because sqlite3_column_bytes then gives the length
      // of the text form just returned.
      const unsigned char* value = sqlite3_column_text(select, column);
      std::size_t n =
          std::min<std::size_t>(width, static_cast<std::size_t>(sqlite3_column_bytes(select, column)));
      std::memcpy(image + offset, value, n);
    };
    // The fields fill the image without gaps: 255 bytes from 0, 12 from 255, six single bytes at
    // 267 to 272, 12 from 273 and one at 285, together 286.
    text(0, 0, 255);
    text(1, 255, 12);
    for (int c = 0; c < 6; ++c) image[267 + c] = static_cast<std::uint8_t>(sqlite3_column_int(select, 2 + c));
    text(8, 273, 12);
    image[285] = static_cast<std::uint8_t>(sqlite3_column_int(select, 9));
    benchmark::DoNotOptimize(image);
    ++count;
  }
  // sqlite3_close refuses to close a connection that still has an unfinalized statement, so the
  // statement goes first.
  sqlite3_finalize(select);
  sqlite3_close(db);
  return count;
}

void BM_TpsOpenAndWalk(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    if (readTps(f) != kMessages) state.SkipWithError("wrong record count");
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_TpsOpenAndWalk)->Unit(benchmark::kMillisecond);

void BM_SqliteOpenAndRead(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    if (readSqlite(f) != kMessages) state.SkipWithError("wrong row count");
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_SqliteOpenAndRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const Fixture& f = fixture();
  // With 11 runs the median is the sixth smallest time, so a few slow runs do not move it.
  double tps = medianMilliseconds([&] { readTps(f); }, 11);
  double sqlite = medianMilliseconds([&] { readSqlite(f); }, 11);
  std::printf("open and read %d messages: TPS %.2f ms, SQLite %.2f ms, ratio TPS/SQLite %.2f (target <= 1)\n",
              kMessages, tps, sqlite, tps / sqlite);
  // rmdir removes only an empty directory, so both files are deleted before it.
  std::remove(f.tpsPath.c_str());
  std::remove(f.sqlitePath.c_str());
  rmdir(f.dir.c_str());
  benchmark::Shutdown();
  return 0;
}
