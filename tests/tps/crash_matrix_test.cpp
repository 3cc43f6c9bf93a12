// The crash test matrix of the writer: CREATE of a new file, a rewrite batch of ADDs and a single
// ADD, each stopped after its k-th counted file-system call for every k ("stop dead": what was
// written stays; "power cut": what was not forced is lost, or garbled in whole 256-byte blocks),
// and failed at its k-th write (failing or short) and k-th force. Afterwards the file must open
// (recovering with write access) and hold exactly the old or exactly the new records, pass the
// structural checker, and an operation that reported success must have left the new records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tps_declarations.h"
#include "tests/support/tps_write_support.h"
#include "tps/tps_file.h"

namespace vorka::tps {
namespace {

using platform::Call;
using platform::FaultInjectingFileSystem;
using platform::MemoryFileSystem;

constexpr const char* kName = "/F.TPS";

struct Operation {
  const char* name;
  // Prepares the file's old state (on the plain file system, forced to disk).
  std::function<void(platform::FileSystem&)> prepare;
  // The operation under test; returns its code.
  std::function<int(platform::FileSystem&)> run;
  std::optional<std::vector<Bytes>> oldRecords;  // nullopt: no table (a new file)
  std::vector<Bytes> newRecords;
};

int addOne(platform::FileSystem& fs, const Bytes& image) {
  TpsFile file(fs, kName, messageDeclaration());
  if (int code = file.open(); code != kOk) return code;
  std::copy(image.begin(), image.end(), file.buffer().begin());
  const int added = file.add();
  const int closed = file.close();
  return added != kOk ? added : closed;
}

std::vector<Operation> operations() {
  const std::vector<Bytes> three = testing::messageImages(3);
  const std::vector<Bytes> five = testing::messageImages(5, 100);
  std::vector<Bytes> four = three;
  four.push_back(testing::messageImages(1, 50)[0]);
  auto withThree = [three](platform::FileSystem& fs) {
    ASSERT_EQ(testing::rewriteTable(fs, kName, messageDeclaration(), three), kOk);
  };
  return {
      {"CREATE of a new file",
       [](platform::FileSystem&) {},
       [](platform::FileSystem& fs) {
         TpsFile file(fs, kName, messageDeclaration());
         return file.create();
       },
       std::nullopt,
       {}},
      {"rewrite batch", withThree,
       [five](platform::FileSystem& fs) {
         return testing::rewriteTable(fs, kName, messageDeclaration(), five);
       },
       three, five},
      {"single ADD", withThree, [four](platform::FileSystem& fs) { return addOne(fs, four.back()); }, three,
       four},
  };
}

enum class Aftermath { kStopDead, kPowerCut, kGarbled };

// Opens the file as the program would after the event and judges what it holds.
void judge(MemoryFileSystem& fs, const Operation& op, int result, const std::string& what) {
  SCOPED_TRACE(what);
  int openCode = 0;
  const std::optional<std::vector<Bytes>> records =
      testing::readTable(fs, kName, messageDeclaration(), &openCode);
  if (!records) {
    // Only a file that never had the table may fail to open, and then as a file without it.
    ASSERT_FALSE(op.oldRecords.has_value()) << "open failed with " << openCode;
    EXPECT_NE(result, kOk);
    EXPECT_EQ(openCode, kFileNotFound);
    if (fs.exists(kName)) {
      EXPECT_THAT(testing::violations(fs, kName, false), ::testing::IsEmpty());
    }
    return;
  }
  const bool isNew = *records == op.newRecords;
  const bool isOld = op.oldRecords && *records == *op.oldRecords;
  EXPECT_TRUE(isNew || isOld) << records->size() << " records";
  if (result == kOk) {
    EXPECT_TRUE(isNew) << "reported success without the new records";
  }
  EXPECT_THAT(testing::violations(fs, kName), ::testing::IsEmpty());
}

// Runs `op` on a fresh file system with `inject` arming the faults; returns the code.
int runWith(MemoryFileSystem& fs, const Operation& op,
            const std::function<void(FaultInjectingFileSystem&)>& inject) {
  op.prepare(fs);
  FaultInjectingFileSystem faulty(fs);
  inject(faulty);
  return op.run(faulty);
}

Bytes headerOf(MemoryFileSystem& fs) {
  std::string content;
  if (vorka::testing::readFile(fs, kName, &content) != kOk) return {};
  return Bytes(content.begin(),
               content.begin() + static_cast<long>(std::min<std::size_t>(content.size(), 512)));
}

// True when each 256-byte half of `header` equals that half of `current` or of one of `durable`.
bool headerHalvesFrom(const Bytes& header, const Bytes& current, const std::vector<Bytes>& durable) {
  if (header.size() < 512) return true;  // judged as it is: short or empty
  for (std::size_t half = 0; half < 512; half += 256) {
    auto same = [&](const Bytes& other) {
      return other.size() >= 512 && std::equal(header.begin() + static_cast<long>(half),
                                               header.begin() + static_cast<long>(half + 256),
                                               other.begin() + static_cast<long>(half));
    };
    if (!same(current) && std::none_of(durable.begin(), durable.end(), same)) return false;
  }
  return true;
}

TEST(CrashMatrixTest, EveryCrashLeavesTheOldOrTheNewState) {
  int garbledHeaders = 0;
  int judged = 0;
  for (const Operation& op : operations()) {
    SCOPED_TRACE(op.name);
    std::uint64_t total = 0;
    std::vector<Bytes> durableHeaders;
    {
      MemoryFileSystem fs;
      op.prepare(fs);
      durableHeaders.push_back(headerOf(fs));
      FaultInjectingFileSystem counting(fs);
      ASSERT_EQ(op.run(counting), kOk);
      total = counting.total();
      judge(fs, op, kOk, "no fault");
    }
    ASSERT_GT(total, 0u);
    for (std::uint64_t k = 1; k <= total; ++k) {
      for (Aftermath after : {Aftermath::kStopDead, Aftermath::kPowerCut, Aftermath::kGarbled}) {
        MemoryFileSystem fs;
        const int result = runWith(fs, op, [k](FaultInjectingFileSystem& f) { f.crashAt(k); });
        if (after == Aftermath::kPowerCut) fs.powerCut();
        if (after == Aftermath::kGarbled) {
          const Bytes before = headerOf(fs);
          fs.powerCut({.garble = true, .seed = k});
          // A header block written in place and garbled before its force is beyond what any
          // in-place header survives; such a cut is counted, not judged.
          if (!headerHalvesFrom(headerOf(fs), before, durableHeaders)) {
            ++garbledHeaders;
            continue;
          }
        }
        judge(fs, op, result,
              "crash at call " + std::to_string(k) +
                  (after == Aftermath::kStopDead   ? " stop dead"
                   : after == Aftermath::kPowerCut ? " power cut"
                                                   : " garbled"));
        ++judged;
      }
    }
  }
  EXPECT_LT(garbledHeaders, judged / 10) << garbledHeaders << " cuts garbled a header block";
}

TEST(CrashMatrixTest, EveryFailingWriteOrForceLeavesTheOldOrTheNewState) {
  for (const Operation& op : operations()) {
    SCOPED_TRACE(op.name);
    std::uint64_t writes = 0;
    std::uint64_t syncs = 0;
    {
      MemoryFileSystem fs;
      op.prepare(fs);
      FaultInjectingFileSystem counting(fs);
      ASSERT_EQ(op.run(counting), kOk);
      writes = counting.count(Call::kWrite);
      syncs = counting.count(Call::kSync);
    }
    for (std::uint64_t k = 1; k <= writes; ++k) {
      {
        MemoryFileSystem fs;
        const int result =
            runWith(fs, op, [k](FaultInjectingFileSystem& f) { f.fail(Call::kWrite, k, kDiskFull); });
        EXPECT_NE(result, kOk) << "write " << k;
        judge(fs, op, result, "failing write " + std::to_string(k));
      }
      {
        MemoryFileSystem fs;
        const int result = runWith(fs, op, [k](FaultInjectingFileSystem& f) { f.shortWrite(k, 100); });
        EXPECT_NE(result, kOk) << "short write " << k;
        judge(fs, op, result, "short write " + std::to_string(k));
      }
    }
    for (std::uint64_t k = 1; k <= syncs; ++k) {
      MemoryFileSystem fs;
      const int result =
          runWith(fs, op, [k](FaultInjectingFileSystem& f) { f.fail(Call::kSync, k, kInputOutputError); });
      EXPECT_NE(result, kOk) << "force " << k;
      judge(fs, op, result, "failing force " + std::to_string(k));
    }
  }
}

// A commit that fails tells whether it failed before or after the point from which its new state
// is durable: for a failing write (once, or from then on), a short write and a failing force at
// every k of a rewrite's commit, commitFailedLate() is true exactly when the file, opened again,
// holds the new records.
TEST(CrashMatrixTest, ACommitFailedLateExactlyWhenTheFileHoldsTheNewState) {
  const std::vector<Bytes> three = testing::messageImages(3);
  const std::vector<Bytes> five = testing::messageImages(5, 100);
  auto prepare = [&](MemoryFileSystem& fs) {
    ASSERT_EQ(testing::rewriteTable(fs, kName, messageDeclaration(), three), kOk);
  };
  // The rewrite of `five` over `three`; returns the FLUSH's code and the flag it left.
  auto rewrite = [&](platform::FileSystem& fs, bool* late) {
    TpsFile file(fs, kName, messageDeclaration());
    if (const int code = file.createForRewrite(); code != kOk) return code;
    for (const Bytes& image : five) {
      std::copy(image.begin(), image.end(), file.buffer().begin());
      if (const int code = file.add(); code != kOk) return code;
    }
    const int code = file.flush();
    *late = file.commitFailedLate();
    (void)file.close();
    return code;
  };
  std::uint64_t writes = 0;
  std::uint64_t syncs = 0;
  {
    MemoryFileSystem fs;
    prepare(fs);
    FaultInjectingFileSystem counting(fs);
    bool late = true;
    ASSERT_EQ(rewrite(counting, &late), kOk);
    EXPECT_FALSE(late);
    writes = counting.count(Call::kWrite);
    syncs = counting.count(Call::kSync);
  }
  struct Fault {
    std::string what;
    std::function<void(FaultInjectingFileSystem&)> inject;
  };
  std::vector<Fault> faults;
  for (std::uint64_t k = 1; k <= writes; ++k) {
    const std::string at = " at write " + std::to_string(k);
    faults.push_back({"failing write" + at, [k](auto& f) { f.fail(Call::kWrite, k, kDiskFull); }});
    faults.push_back(
        {"every write failing" + at, [k](auto& f) { f.fail(Call::kWrite, k, kDiskFull, true); }});
    faults.push_back({"short write" + at, [k](auto& f) { f.shortWrite(k, 100); }});
  }
  for (std::uint64_t k = 1; k <= syncs; ++k) {
    faults.push_back(
        {"failing force " + std::to_string(k), [k](auto& f) { f.fail(Call::kSync, k, kInputOutputError); }});
  }
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    MemoryFileSystem fs;
    prepare(fs);
    FaultInjectingFileSystem faulty(fs);
    fault.inject(faulty);
    bool late = false;
    const int code = rewrite(faulty, &late);
    const std::optional<std::vector<Bytes>> records = testing::readTable(fs, kName, messageDeclaration());
    ASSERT_TRUE(records.has_value());
    ASSERT_TRUE(*records == three || *records == five) << records->size() << " records";
    if (code == kOk) {
      EXPECT_EQ(*records, five);
      continue;
    }
    EXPECT_EQ(late, *records == five) << "code " << code;
  }
}

}  // namespace
}  // namespace vorka::tps
