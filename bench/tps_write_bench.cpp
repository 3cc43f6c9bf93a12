// Writing the message file of 32767 messages through the TPS file object (one rewrite batch:
// CREATE's re-creation and every ADD in one commit, then CLOSE) beside SQLite writing the same
// rows in one transaction with synchronous FULL, and the floor: the same number of bytes written
// to a new file with one force to disk. Reports times, file sizes and forced writes per save.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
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
#include "platform/fault_injecting_file_system.h"
#include "platform/file_system.h"
#include "tps/tps_file.h"

namespace {

using vorka::bench::check;
using vorka::bench::insertMessageRows;
using vorka::bench::kMessages;
using vorka::bench::medianMilliseconds;
using vorka::bench::messageImages;

// The directory is made on the first call and its path kept, so that the three kinds of save write
// side by side on the same file system and main can remove it at the end.
std::string directory() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/vorka-write-bench-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return dir;
}

// Gives 0 when the file cannot be examined.
std::uint64_t fileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// The result of one save: how many times data was forced to disk, and the size of the finished
// file in bytes.
struct Save {
  std::uint64_t forces = 0;
  std::uint64_t size = 0;
};

// Writes the images as the whole table of a new message file; counts the forced writes.
Save saveTps(const std::vector<vorka::tps::Bytes>& images) {
  const std::string path = directory() + "/VORKA.TPS";
  // Each save starts without the file of the run before.
  std::remove(path.c_str());
  // The counting layer lives for one call, so its counts cover this save alone.
  vorka::platform::FaultInjectingFileSystem counting(vorka::platform::systemFileSystem());
  vorka::tps::TpsFile file(counting, path, vorka::data::messageDeclaration());
  if (file.createForRewrite() != 0) std::abort();
  for (const auto& image : images) {
    // add() takes its record from the file object's buffer, so each image is copied there first.
    std::copy(image.begin(), image.end(), file.buffer().begin());
    if (file.add() != 0) std::abort();
  }
  // Closing comes before the counts and the size are read, so whatever it writes or forces is
  // included in both.
  if (file.close() != 0) std::abort();
  return {
      counting.count(vorka::platform::Call::kSync) + counting.count(vorka::platform::Call::kSyncDirectory),
      fileSize(path)};
}

// SQLite's default VFS with every xSync counted.
struct CountingFile {
  // This must stay the first member: SQLite passes a pointer to it, and the casts back to
  // CountingFile rely on both having the same address.
  sqlite3_file base;
  sqlite3_file* real;
};
// Set by countingVfs(), which therefore has to run before a file is opened through countingOpen.
sqlite3_vfs* realVfs = nullptr;
sqlite3_io_methods countingMethods;
std::uint64_t sqliteSyncs = 0;

// Counts the call before forwarding it, so a sync that fails is counted too.
int countingSync(sqlite3_file* f, int flags) {
  ++sqliteSyncs;
  sqlite3_file* real = reinterpret_cast<CountingFile*>(f)->real;
  return real->pMethods->xSync(real, flags);
}

// Opens the real file behind the wrapper. SQLite allocates the wrapper itself, but the size of the
// real file object is known only at run time from szOsFile, so that object gets its own heap
// block, owned by the wrapper until close.
int countingOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<CountingFile*>(f);
  wrapper->real = static_cast<sqlite3_file*>(std::malloc(static_cast<std::size_t>(realVfs->szOsFile)));
  int rc = realVfs->xOpen(realVfs, name, wrapper->real, flags, outFlags);
  // With pMethods left null SQLite does not call xClose on the wrapper, so the block has to be
  // released here.
  if (rc != SQLITE_OK || wrapper->real->pMethods == nullptr) {
    std::free(wrapper->real);
    wrapper->base.pMethods = nullptr;
    return rc;
  }
  // Forward every method, replacing xSync and xClose.
  static bool built = false;
  // One table serves all the wrapped files. It is filled from the first file opened, and that is
  // enough because each forwarder reaches the real file, and that file's own methods, through the
  // wrapper it is given.
  if (!built) {
    countingMethods = *wrapper->real->pMethods;
    // The copied entries of later versions would take the wrapper for a real file object; version
    // 1 keeps SQLite from calling them.
    countingMethods.iVersion = 1;  // no shared memory or memory-mapped I/O
    countingMethods.xSync = countingSync;
    built = true;
  }
  // The real file is closed before its block is freed. The wrapper's own memory belongs to SQLite
  // and is left alone.
  countingMethods.xClose = [](sqlite3_file* file) {
    sqlite3_file* r = reinterpret_cast<CountingFile*>(file)->real;
    int result = r->pMethods->xClose(r);
    std::free(r);
    return result;
  };
  // This and the following entries cannot keep the copied function pointers: those expect the real
  // file object, while SQLite passes the wrapper.
  countingMethods.xRead = [](sqlite3_file* file, void* b, int n, sqlite3_int64 o) {
    sqlite3_file* r = reinterpret_cast<CountingFile*>(file)->real;
    return r->pMethods->xRead(r, b, n, o);
  };
  countingMethods.xWrite = [](sqlite3_file* file, const void* b, int n, sqlite3_int64 o) {
    sqlite3_file* r = reinterpret_cast<CountingFile*>(file)->real;
    return r->pMethods->xWrite(r, b, n, o);
  };
  countingMethods.xTruncate = [](sqlite3_file* file, sqlite3_int64 size) {
    sqlite3_file* r = reinterpret_cast<CountingFile*>(file)->real;
    return r->pMethods->xTruncate(r, size);
  };
  countingMethods.xFileSize = [](sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* r = reinterpret_cast<CountingFile*>(file)->real;
    return r->pMethods->xFileSize(r, size);
  };
  countingMethods.xLock = [](sqlite3_file* file, int l) {
    sqlite3_file* r = reinterpret_cast<CountingFile*>(file)->real;
    return r->pMethods->xLock(r, l);
  };
  countingMethods.xUnlock = [](sqlite3_file* file, int l) {
    sqlite3_file* r = reinterpret_cast<CountingFile*>(file)->real;
    return r->pMethods->xUnlock(r, l);
  };
  countingMethods.xCheckReservedLock = [](sqlite3_file* file, int* out) {
    sqlite3_file* r = reinterpret_cast<CountingFile*>(file)->real;
    return r->pMethods->xCheckReservedLock(r, out);
  };
  countingMethods.xFileControl = [](sqlite3_file* file, int op, void* arg) {
    sqlite3_file* r = reinterpret_cast<CountingFile*>(file)->real;
    return r->pMethods->xFileControl(r, op, arg);
  };
  countingMethods.xSectorSize = [](sqlite3_file* file) {
    sqlite3_file* r = reinterpret_cast<CountingFile*>(file)->real;
    return r->pMethods->xSectorSize(r);
  };
  // SQLite consults these flags when deciding how to write and sync, so the real answer is passed
  // on to keep its behaviour as it is without the wrapper.
  countingMethods.xDeviceCharacteristics = [](sqlite3_file* file) {
    sqlite3_file* r = reinterpret_cast<CountingFile*>(file)->real;
    return r->pMethods->xDeviceCharacteristics(r);
  };
  wrapper->base.pMethods = &countingMethods;
  return SQLITE_OK;
}

// Copies the default VFS and changes only its name, file object size and open function. szOsFile
// has to match CountingFile, since SQLite allocates that many bytes for each file it opens.
sqlite3_vfs* countingVfs() {
  static sqlite3_vfs vfs = [] {
    realVfs = sqlite3_vfs_find(nullptr);
    sqlite3_vfs v = *realVfs;
    v.zName = "vorka-counting";
    v.szOsFile = static_cast<int>(sizeof(CountingFile));
    v.xOpen = countingOpen;
    return v;
  }();
  // The 0 leaves the default VFS as it was, so only connections that ask for this one by name are
  // counted. SQLite keeps the pointer, hence the static object.
  static bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  (void)registered;
  return &vfs;
}

// Writes the same rows to a new SQLite database in one transaction, synchronous FULL.
Save saveSqlite(const std::vector<vorka::tps::Bytes>& images) {
  const std::string path = directory() + "/vorka.sqlite";
  std::remove(path.c_str());
  // The VFS must be registered before the open below can find it by name.
  countingVfs();
  // Reset before opening, so the count spans everything from open to close.
  sqliteSyncs = 0;
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "vorka-counting"), db,
        "open");
  // SQLite does not change this setting inside a transaction, so it is set before the rows are
  // inserted.
  check(sqlite3_exec(db, "PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr), db, "pragma");
  insertMessageRows(db, images);
  sqlite3_close(db);
  return {sqliteSyncs, fileSize(path)};
}

// The floor: `size` bytes to a new file in one write, one force to disk.
void saveFloor(std::uint64_t size) {
  // The buffer keeps its capacity between calls, so repeated runs of one size do not allocate
  // again.
  static std::vector<char> bytes;
  bytes.assign(static_cast<std::size_t>(size), 'x');
  const std::string path = directory() + "/floor.bin";
  std::remove(path.c_str());
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
  // A short write counts as a failure, as the floor is meant to be a single write of all the
  // bytes.
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(fd) != 0) {
    std::abort();
  }
  ::close(fd);
}

// Generated once and shared, so both formats store identical messages.
const std::vector<vorka::tps::Bytes>& images() {
  static const std::vector<vorka::tps::Bytes> all = messageImages(kMessages);
  return all;
}

void BM_TpsWriteMessageFile(benchmark::State& state) {
  Save save;
  for (auto _ : state) save = saveTps(images());
  // The counters show the last iteration's save, not a sum over the iterations.
  state.counters["bytes"] = static_cast<double>(save.size);
  state.counters["forces"] = static_cast<double>(save.forces);
}
BENCHMARK(BM_TpsWriteMessageFile)->Unit(benchmark::kMillisecond);

void BM_SqliteWriteMessages(benchmark::State& state) {
  Save save;
  for (auto _ : state) save = saveSqlite(images());
  state.counters["bytes"] = static_cast<double>(save.size);
  state.counters["forces"] = static_cast<double>(save.forces);
}
BENCHMARK(BM_SqliteWriteMessages)->Unit(benchmark::kMillisecond);

void BM_FloorOneWriteOneForce(benchmark::State& state) {
  // One TPS save before the timed loop supplies the size, so the floor writes exactly as many
  // bytes as the TPS file holds.
  const std::uint64_t size = saveTps(images()).size;
  for (auto _ : state) saveFloor(size);
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_FloorOneWriteOneForce)->Unit(benchmark::kMillisecond);

}  // namespace

// The TPS runs have to come before the floor runs, because those take their size from the last TPS
// save. Each median is the fourth smallest of seven times.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  Save tps;
  Save sqlite;
  const double tpsTime = medianMilliseconds([&] { tps = saveTps(images()); }, 7);
  const double sqliteTime = medianMilliseconds([&] { sqlite = saveSqlite(images()); }, 7);
  const double floorTime = medianMilliseconds([&] { saveFloor(tps.size); }, 7);
  std::printf(
      "write %d messages: TPS %.1f ms, SQLite %.1f ms, floor %.1f ms; TPS/SQLite %.2f (target <= 1), "
      "TPS/floor %.2f (target <= 2)\n",
      kMessages, tpsTime, sqliteTime, floorTime, tpsTime / sqliteTime, tpsTime / floorTime);
  std::printf("file size: TPS %llu bytes, SQLite %llu bytes, TPS/SQLite %.3f (target <= 0.25)\n",
              static_cast<unsigned long long>(tps.size), static_cast<unsigned long long>(sqlite.size),
              static_cast<double>(tps.size) / static_cast<double>(sqlite.size));
  std::printf("forced writes per save (TPS: file and directory): TPS %llu, SQLite %llu\n",
              static_cast<unsigned long long>(tps.forces), static_cast<unsigned long long>(sqlite.forces));
  // Repeats the save with fewer messages to show whether the number of forced writes depends on
  // how many there are. Each pass replaces the TPS file, whose size has already been printed.
  for (int count : {1, 100, 2000}) {
    const std::vector<vorka::tps::Bytes> some = messageImages(count);
    std::printf("  TPS forced writes for %d messages: %llu\n", count,
                static_cast<unsigned long long>(saveTps(some).forces));
  }
  // The directory can be removed only once the three files in it are gone.
  std::remove((directory() + "/VORKA.TPS").c_str());
  std::remove((directory() + "/vorka.sqlite").c_str());
  std::remove((directory() + "/floor.bin").c_str());
  rmdir(directory().c_str());
  benchmark::Shutdown();
  return 0;
}
