// Generation against the bare cost of its output: the time to generate a message's scripts
// beside the time the script text file alone takes to write the same lines.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "generation/generate.h"
#include "platform/errors.h"
#include "platform/memory_file_system.h"
#include "records/letter_table.h"
#include "records/records.h"
#include "textfile/script_file.h"

namespace {

using namespace vorka;

// Five columns of ink for every printable character: the widest rendering there is.
records::LetterTable wideFont() {
  records::LetterTable table;
  for (int c = 33; c < 127; ++c) {
    records::LetterRecord g;
    const char letter = static_cast<char>(c);
    g.LETTER = std::string_view(&letter, 1);
    g.STARTCOL = 1;
    g.ENDCOL = 5;
    g.ROW1 = "XXXXX";
    g.ROW2 = "X X X";
    g.ROW3 = "X   X";
    g.ROW4 = "XXXXX";
    table.add(g);
  }
  return table;
}

struct Job {
  const char* name;
  records::MessageRecord message = records::MessageRecord::newMessageDefaults();
  records::SetupRecord setup = records::SetupRecord::setupDefaults();
};

Job worstCase() {
  Job j{"worst: 255 characters, effect 2, delays 204"};
  std::string text;
  while (text.size() < 255) text += "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! ";
  j.message.MESSAGETEXT = text.substr(0, 255);
  j.message.SCRIPTNAME = "WORST.CFG";
  j.message.SCROLLDIRECTION = 2;
  j.message.SCROLLDELAY = 204;
  j.message.ROWDELAY = 204;
  return j;
}

Job typical() {
  Job j{"typical: 18 characters, effect 3, exit 2"};
  j.message.MESSAGETEXT = "GOOD GAME EVERYONE";
  j.message.SCRIPTNAME = "GG.CFG";
  j.message.SCROLLDIRECTION = 3;
  j.message.FULLLINESCROLL = 2;
  j.setup.NAMELENGTH = 10;
  return j;
}

generation::GenerationResult generate(platform::MemoryFileSystem& fs, const Job& job,
                                      const records::LetterTable& font) {
  generation::GenerationState state;
  return generation::generateMessageScript(fs, job.message, job.setup, font, state);
}

// Every script the job writes, as the 1024-byte records that make up its lines. Equal lines share
// one record, as the generator reuses its wait lines, so the baseline is not slowed by touching
// megabytes of copies.
struct Output {
  std::vector<std::string> paths;
  std::vector<std::vector<const std::string*>> records;
  std::set<std::string> distinct;
};

Output outputOf(const Job& job, const records::LetterTable& font) {
  platform::MemoryFileSystem fs;
  (void)fs.createDirectory("/GAMES/QUAKE/ID1");
  const generation::GenerationResult result = generate(fs, job, font);
  if (result.code != kOk) std::fprintf(stderr, "generation failed: %s\n", result.text.c_str());
  Output out;
  out.paths = result.filesWritten;
  for (const std::string& path : out.paths) {
    std::unique_ptr<platform::File> file;
    std::string bytes;
    if (fs.open(path, {platform::Access::kRead, platform::Sharing::kDenyNone}, &file) == kOk) {
      std::uint64_t length = 0;
      std::size_t done = 0;
      (void)file->length(&length);
      bytes.resize(length);
      (void)file->read(0, bytes.data(), bytes.size(), &done);
    }
    std::vector<const std::string*> lines;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", at);
      std::string line = bytes.substr(at, end - at);
      line.resize(records::ScriptLineRecord::kSize, ' ');
      lines.push_back(&*out.distinct.insert(std::move(line)).first);
      at = end + 2;
    }
    out.records.push_back(std::move(lines));
  }
  return out;
}

void writeOnly(platform::MemoryFileSystem& fs, const Output& out) {
  textfile::ScriptFile file(fs);
  for (std::size_t i = 0; i < out.paths.size(); ++i) {
    int rc = file.create(out.paths[i]);
    rc |= file.open(out.paths[i]);
    for (const std::string* record : out.records[i]) rc |= file.append(*record);
    rc |= file.flush();
    rc |= file.close();
    if (rc != kOk) std::fprintf(stderr, "write failed\n");
  }
}

void BM_Generate(benchmark::State& st, Job (*make)()) {
  const Job job = make();
  const records::LetterTable font = wideFont();
  for (auto _ : st) {
    platform::MemoryFileSystem fs;
    (void)fs.createDirectory("/GAMES/QUAKE/ID1");
    benchmark::DoNotOptimize(generate(fs, job, font).code);
  }
}

void BM_TextFileOnly(benchmark::State& st, Job (*make)()) {
  const Output out = outputOf(make(), wideFont());
  std::size_t lines = 0;
  for (const auto& script : out.records) lines += script.size();
  for (auto _ : st) {
    platform::MemoryFileSystem fs;
    (void)fs.createDirectory("/GAMES/QUAKE/ID1");
    writeOnly(fs, out);
  }
  st.counters["lines"] = static_cast<double>(lines);
  st.counters["files"] = static_cast<double>(out.paths.size());
}

BENCHMARK_CAPTURE(BM_Generate, worst, worstCase)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextFileOnly, worst, worstCase)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Generate, typical, typical)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextFileOnly, typical, typical)->Unit(benchmark::kMicrosecond);

struct Timing {
  double best;  // microseconds
  double mean;
};

// The best and the mean of `runs` timings of `work`.
template <typename Work>
Timing timeRuns(int runs, Work work) {
  Timing t{1e300, 0};
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    t.best = std::min(t.best, took.count());
    t.mean += took.count() / runs;
  }
  return t;
}

void printRatios(const char* heading) {
  const records::LetterTable font = wideFont();
  std::printf("\n%s (30 runs each, microseconds)\n%-45s %21s %21s %13s\n", heading, "message",
              "generate best/mean", "textfile best/mean", "ratio b/m");
  for (Job (*make)() : {worstCase, typical}) {
    const Job job = make();
    const Output out = outputOf(job, font);
    const Timing gen = timeRuns(30, [&] {
      platform::MemoryFileSystem fs;
      (void)fs.createDirectory("/GAMES/QUAKE/ID1");
      benchmark::DoNotOptimize(generate(fs, job, font).code);
    });
    const Timing write = timeRuns(30, [&] {
      platform::MemoryFileSystem fs;
      (void)fs.createDirectory("/GAMES/QUAKE/ID1");
      writeOnly(fs, out);
    });
    std::printf("%-45s %10.1f/%10.1f %10.1f/%10.1f %6.2f/%6.2f\n", job.name, gen.best, gen.mean, write.best,
                write.mean, gen.best / write.best, gen.mean / write.mean);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  printRatios("Default allocator");
  // The in-memory files grow block by block; the allocator then returns freed file memory to the
  // system and faults it in again on the next run, a cost of this stand-in for the disk that
  // depends on how other small allocations fall between the blocks (it hits generation more than
  // the bare writes). Keeping the memory shows the work itself; the benchmarks below run so.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  printRatios("Allocator keeping freed memory");
  std::printf("\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
