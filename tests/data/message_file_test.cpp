#include "data/message_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/system_declarations.h"
#include "platform/errors.h"
#include "platform/fault_injecting_file_system.h"
#include "platform/memory_file_system.h"
#include "tests/support/data_files.h"
#include "tests/support/late_write_failures.h"
#include "tests/support/open_hook_file_system.h"
#include "tps/format.h"
#include "tps/header.h"

namespace vorka::data {
namespace {

using records::MessageRecord;
using vorka::testing::buildDataFile;
using vorka::testing::fileBytes;
using vorka::testing::imagesOf;
using vorka::testing::putFile;
using vorka::testing::recordImage;

constexpr const char* kPath = "/VORKA.TPS";
constexpr const char* kBeside = "/VORKA-1.TPS";

// Messages whose fields use their whole range: trailing spaces, a message character of 0, an
// out-of-range effect and a blank font are all kept as stored.
std::vector<MessageRecord> sampleMessages(int count) {
  std::vector<MessageRecord> list;
  for (int i = 0; i < count; ++i) {
    MessageRecord m = MessageRecord::newMessageDefaults();
    m.MESSAGETEXT = "  message " + std::to_string(i) + "   ";
    m.SCRIPTNAME = "M" + std::to_string(i) + ".CFG";
    m.SCROLLDIRECTION = static_cast<std::uint8_t>(i % 7);
    m.MESSAGECHAR = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 200 + i % 50);
    m.FONT = i % 4 == 0 ? "" : "BIG.FNT";
    m.OLDQUAKE = static_cast<std::uint8_t>(i % 2);
    list.push_back(m);
  }
  return list;
}

void expectSameList(const std::vector<MessageRecord>& got, const std::vector<MessageRecord>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(recordImage(got[i]), recordImage(want[i])) << i;
}

TEST(MessageFile, LoadsEveryMessageUnchangedInFileOrder) {
  for (int count : {1, 3, 40}) {
    platform::MemoryFileSystem fs;
    const std::vector<MessageRecord> want = sampleMessages(count);
    putFile(fs, kPath,
            buildDataFile(data::messageDeclaration(), imagesOf(want), {.maxRecordsPerPage = 4}).bytes);
    MessageFile file(fs);
    std::vector<MessageRecord> list = sampleMessages(2);  // emptied first
    const Outcome outcome = file.load(&list);
    EXPECT_EQ(outcome.code, kOk) << outcome.notice;
    EXPECT_EQ(outcome.notice, "");
    expectSameList(list, want);
  }
}

// A file that exists but cannot be opened or read whole is reported, and the save never
// overwrites it: the list goes beside it under a reported name. Of a damaged file every message
// that can still be read is listed, also those after the damage.
TEST(MessageFile, AFileThatFailedToLoadIsReportedAndNeverOverwritten) {
  const std::vector<MessageRecord> messages = sampleMessages(12);
  const tps::testing::BuiltFile sound =
      buildDataFile(data::messageDeclaration(), imagesOf(messages), {.maxRecordsPerPage = 4});
  // Leaves of four records, the empty record first: the third leaf holds messages 8 to 11. Its
  // stored size no longer fits its page.
  tps::Bytes corrupt = sound.bytes;
  tps::testing::patchLittle16(corrupt, tps::pageOffset(sound.pages[2].number) + 4, 7);
  std::vector<MessageRecord> readable = messages;
  readable.erase(readable.begin() + 7, readable.begin() + 11);
  const records::SetupRecord setup = records::SetupRecord::setupDefaults();

  struct Case {
    const char* what;
    tps::Bytes file;
    bool locked;
    int code;
    std::vector<MessageRecord> listed;
    const char* noticeHas;
  };
  const Case cases[] = {
      {"not a TPS file", tps::Bytes(600, 'x'), false, kInvalidDataFile, {}, "could not be opened (36 "},
      {"a setup table",
       buildDataFile(data::setupDeclaration(), {recordImage(setup)}).bytes,
       false,
       kInvalidRecordDeclaration,
       {},
       "could not be opened (47 "},
      {"locked by another program", sound.bytes, true, kAccessDenied, {}, "could not be opened (5 "},
      {"damaged in the middle", corrupt, false, kFileSystemError, readable,
       "4 messages could not be read; the 8 messages that could be read are listed"},
  };
  for (const Case& c : cases) {
    platform::MemoryFileSystem fs;
    putFile(fs, kPath, c.file);
    std::unique_ptr<platform::File> holder;
    if (c.locked) {
      // Held as the program holds its files (a reader that denies write refuses write access
      // only, so the file is read; see the read-only cases).
      ASSERT_EQ(fs.open(kPath, {platform::Access::kReadWrite, platform::Sharing::kDenyWrite}, &holder), kOk);
    }
    MessageFile file(fs);
    std::vector<MessageRecord> list;
    const Outcome loaded = file.load(&list);
    EXPECT_EQ(loaded.code, c.code) << c.what;
    expectSameList(list, c.listed);
    EXPECT_NE(loaded.notice.find(std::string("The message file ") + kPath), std::string::npos) << c.what;
    EXPECT_NE(loaded.notice.find(c.noticeHas), std::string::npos) << c.what << ": " << loaded.notice;
    holder.reset();

    list.push_back(MessageRecord::newMessageDefaults());
    const Outcome saved = file.save(list);
    EXPECT_EQ(fileBytes(fs, kPath), c.file) << c.what;
    EXPECT_EQ(saved.file, kBeside) << c.what;
    EXPECT_NE(saved.notice.find(kPath), std::string::npos) << c.what;
    EXPECT_NE(saved.notice.find(kBeside), std::string::npos) << c.what << ": " << saved.notice;
  }
}

// One damaged page in a file of many messages: a leaf costs only its own messages, a parent page
// or the root (which OPEN needs) none; the messages after the damage are listed too, in file order,
// and the notice tells how many could not be read.
TEST(MessageFile, ADamagedPageInALargeFileCostsOnlyTheMessagesItHolds) {
  const std::vector<MessageRecord> messages = sampleMessages(32757);
  const tps::testing::BuiltFile sound = buildDataFile(data::messageDeclaration(), imagesOf(messages));
  // Leaves come first in key order, then the parents, the root last.
  std::size_t leaves = 0;
  while (sound.pages[leaves].level == 0) ++leaves;
  ASSERT_GT(sound.pages.size() - leaves, 2u) << "the fixture needs parents below the root";
  const std::size_t leaf = leaves / 2;
  std::size_t first = 0;  // the first message of that leaf: the empty record leads the first leaf
  for (std::size_t i = 0; i < leaf; ++i) first += sound.pages[i].recordCount;
  first -= 1;
  const std::size_t lost = sound.pages[leaf].recordCount;
  std::vector<MessageRecord> withoutLeaf = messages;
  withoutLeaf.erase(withoutLeaf.begin() + static_cast<std::ptrdiff_t>(first),
                    withoutLeaf.begin() + static_cast<std::ptrdiff_t>(first + lost));

  struct Case {
    const char* what;
    std::size_t page;
    const std::vector<MessageRecord>& listed;
    std::string noticeHas;
  };
  const Case cases[] = {
      {"a leaf in the middle", leaf, withoutLeaf, std::to_string(lost) + " messages could not be read"},
      {"a parent page", leaves + 1, messages, "every message could still be read"},
      {"the root", sound.pages.size() - 1, messages, "every message could still be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tps::Bytes damaged = sound.bytes;
    tps::testing::patchLittle16(damaged, tps::pageOffset(sound.pages[c.page].number) + tps::kStoredSizeOffset,
                                7);
    platform::MemoryFileSystem fs;
    putFile(fs, kPath, damaged);
    MessageFile file(fs);
    std::vector<MessageRecord> list;
    const Outcome loaded = file.load(&list);
    EXPECT_EQ(loaded.code, kFileSystemError);
    expectSameList(list, c.listed);
    EXPECT_NE(loaded.notice.find(c.noticeHas), std::string::npos) << loaded.notice;
    EXPECT_NE(loaded.notice.find("the " + std::to_string(c.listed.size()) + " messages that could be read"),
              std::string::npos)
        << loaded.notice;
    EXPECT_EQ(file.save(list).file, kBeside);
    EXPECT_EQ(fileBytes(fs, kPath), damaged) << "the damaged file is kept";
  }
}

// A folder that cannot be written: every message is loaded and the user told once. Saving the list
// as loaded writes nothing and says nothing; a changed list is refused and reported, and nothing
// is made beside the file. An empty read-only folder gets no file either.
TEST(MessageFile, AReadOnlyFolderIsLoadedWholeAndNeverWritten) {
  const std::vector<MessageRecord> messages = sampleMessages(30);
  const tps::Bytes bytes =
      buildDataFile(data::messageDeclaration(), imagesOf(messages), {.maxRecordsPerPage = 4}).bytes;
  constexpr const char* kFolder = "/ro";
  constexpr const char* kFile = "/ro/VORKA.TPS";
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "an empty folder" : "a folder with a message file");
    platform::MemoryFileSystem memory;
    ASSERT_EQ(memory.createDirectory(kFolder), kOk);
    if (!empty) putFile(memory, kFile, bytes);
    ASSERT_EQ(memory.setCurrentDirectory(kFolder), kOk);
    platform::FaultInjectingFileSystem fs(memory);
    fs.writeProtect(kFolder);

    MessageFile file(fs);
    std::vector<MessageRecord> list;
    const Outcome loaded = file.load(&list);
    expectSameList(list, empty ? std::vector<MessageRecord>{} : messages);
    EXPECT_EQ(loaded.code, empty ? kAccessDenied : kOk);
    EXPECT_NE(loaded.notice.find(std::string("The message file ") + kFile), std::string::npos)
        << loaded.notice;
    EXPECT_NE(loaded.notice.find("saved"), std::string::npos) << loaded.notice;

    const Outcome unchanged = file.save(list);
    EXPECT_EQ(unchanged.code, kOk);
    EXPECT_EQ(unchanged.notice, "") << "the user was told at the load";
    list.push_back(MessageRecord::newMessageDefaults());
    const Outcome changed = file.save(list);
    EXPECT_EQ(changed.code, kAccessDenied);
    EXPECT_NE(changed.notice.find(kFile), std::string::npos) << changed.notice;
    EXPECT_EQ(fs.total(), 0u) << "nothing was written";
    EXPECT_EQ(fileBytes(memory, kFile), empty ? tps::Bytes{} : bytes);
    EXPECT_FALSE(memory.exists("/ro/VORKA-1.TPS"));
  }
}

TEST(MessageFile, AFileChangedOnDiskSinceTheLoadIsNotOverwritten) {
  platform::MemoryFileSystem fs;
  putFile(fs, kPath, buildDataFile(data::messageDeclaration(), imagesOf(sampleMessages(2))).bytes);
  MessageFile file(fs);
  std::vector<MessageRecord> list;
  ASSERT_EQ(file.load(&list).code, kOk);
  EXPECT_TRUE(file.unchangedSinceLoad());

  // Another copy of the program saves three messages meanwhile.
  const tps::Bytes other = buildDataFile(data::messageDeclaration(), imagesOf(sampleMessages(3))).bytes;
  putFile(fs, kPath, other);
  EXPECT_FALSE(file.unchangedSinceLoad());
  const Outcome saved = file.save(list);
  EXPECT_EQ(fileBytes(fs, kPath), other);
  EXPECT_EQ(saved.file, kBeside);
  EXPECT_NE(saved.notice.find("another program changed it"), std::string::npos) << saved.notice;
}

TEST(MessageFile, AFileHoldingMoreThanTheListCanIsReportedNotCut) {
  std::vector<tps::Bytes> images(kMaxMessages + 1, recordImage(MessageRecord::newMessageDefaults()));
  platform::MemoryFileSystem fs;
  const tps::Bytes bytes = buildDataFile(data::messageDeclaration(), images).bytes;
  putFile(fs, kPath, bytes);
  MessageFile file(fs);
  std::vector<MessageRecord> list;
  const Outcome loaded = file.load(&list);
  EXPECT_NE(loaded.code, kOk);
  EXPECT_EQ(list.size(), kMaxMessages);
  EXPECT_NE(loaded.notice.find("more than 32767 messages"), std::string::npos) << loaded.notice;
  EXPECT_EQ(file.save(list).file, kBeside);
  EXPECT_EQ(fileBytes(fs, kPath), bytes);

  EXPECT_TRUE(canAddMessage(kMaxMessages - 1));
  EXPECT_FALSE(canAddMessage(kMaxMessages));
}

TEST(MessageSave, FirstRunCreatesAnEmptyFileAndRoundTripsTheList) {
  platform::MemoryFileSystem fs;
  {
    MessageFile file(fs);
    std::vector<MessageRecord> list;
    const Outcome loaded = file.load(&list);
    EXPECT_EQ(loaded.code, kOk) << loaded.notice;
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(fs.exists(kPath));
    EXPECT_EQ(file.save({}).code, kOk);  // quitting at once leaves an existing, empty file
  }
  for (int count : {1, 10, 300}) {
    const std::vector<MessageRecord> want = sampleMessages(count);
    MessageFile writer(fs);
    std::vector<MessageRecord> list;
    ASSERT_EQ(writer.load(&list).code, kOk);
    const Outcome saved = writer.save(want);
    ASSERT_EQ(saved.code, kOk) << saved.notice;
    EXPECT_EQ(saved.notice, "");
    MessageFile reader(fs);
    ASSERT_EQ(reader.load(&list).code, kOk);
    expectSameList(list, want);
  }
  EXPECT_FALSE(fs.exists(kBeside));
}

// Two copies of the program in one directory: the one that saves second does not discard the
// messages the first one saved.
TEST(MessageSave, TheSecondOfTwoCopiesSavesBesideTheFileTheFirstChanged) {
  platform::MemoryFileSystem fs;
  putFile(fs, kPath, buildDataFile(data::messageDeclaration(), imagesOf(sampleMessages(1))).bytes);
  MessageFile first(fs);
  MessageFile second(fs);
  std::vector<MessageRecord> list;
  ASSERT_EQ(first.load(&list).code, kOk);
  ASSERT_EQ(second.load(&list).code, kOk);

  const Outcome firstSave = first.save(sampleMessages(3));
  ASSERT_EQ(firstSave.code, kOk) << firstSave.notice;
  EXPECT_EQ(firstSave.file, kPath);
  EXPECT_EQ(first.save(sampleMessages(4)).file, kPath) << "its own save does not count as a change";
  EXPECT_TRUE(first.unchangedSinceLoad());
  EXPECT_FALSE(second.unchangedSinceLoad());

  const Outcome secondSave = second.save(sampleMessages(2));
  ASSERT_EQ(secondSave.code, kOk) << secondSave.notice;
  EXPECT_EQ(secondSave.file, kBeside);
  EXPECT_NE(secondSave.notice.find("another program changed it"), std::string::npos) << secondSave.notice;

  for (const auto& [name, count] : {std::pair{"VORKA", 4}, std::pair{"VORKA-1", 2}}) {
    MessageFile reader(fs, name);
    ASSERT_EQ(reader.load(&list).code, kOk) << name;
    expectSameList(list, sampleMessages(count));
  }
}

// Another copy saves after this one's check and before its rewrite opens the file: the check made
// once the rewrite holds the file finds the change, so the other copy's messages stay.
TEST(MessageSave, AChangeBetweenTheCheckAndTheRewriteIsNotOverwritten) {
  platform::MemoryFileSystem fs;
  putFile(fs, kPath, buildDataFile(data::messageDeclaration(), imagesOf(sampleMessages(1))).bytes);
  MessageFile other(fs);
  std::vector<MessageRecord> list;
  ASSERT_EQ(other.load(&list).code, kOk);
  vorka::testing::OpenHookFileSystem hooked(fs, kPath, [&] {
    const Outcome saved = other.save(sampleMessages(3));
    EXPECT_EQ(saved.code, kOk) << saved.notice;
    EXPECT_EQ(saved.file, kPath);
  });
  MessageFile file(hooked);
  ASSERT_EQ(file.load(&list).code, kOk);

  const Outcome saved = file.save(sampleMessages(2));
  ASSERT_TRUE(hooked.ran());
  EXPECT_EQ(saved.code, kOk) << saved.notice;
  EXPECT_EQ(saved.file, kBeside);
  EXPECT_EQ(saved.notice, std::string("The message file ") + kPath +
                              " was not overwritten because another program changed it after the messages "
                              "were loaded. The list was saved to " +
                              kBeside + ".");
  for (const auto& [name, count] : {std::pair{"VORKA", 3}, std::pair{"VORKA-1", 2}}) {
    MessageFile reader(fs, name);
    ASSERT_EQ(reader.load(&list).code, kOk) << name;
    expectSameList(list, sampleMessages(count));
  }
}

// Another program saves the file at the moments when this one does not hold it although it is about
// to take what it finds for what it loaded: before the first run's creation (the read found no
// file), right after the load closed the file, right after a save closed it. Its messages stay,
// and the next save goes beside the file with the usual notice.
TEST(MessageSave, ASaveByAnotherProgramRightBeforeOrAfterThisOneHoldsTheFileIsNotOverwritten) {
  using Moment = vorka::testing::OpenHookFileSystem::Moment;
  struct Case {
    const char* what;
    bool fileExists;
    Moment moment;
    int close;
    bool saveFirst;
  };
  const Case cases[] = {
      {"before the first run's creation", false, Moment::kBeforeCreatingOpen, 1, false},
      {"right after the load", true, Moment::kAfterClose, 1, false},
      {"right after a save", true, Moment::kAfterClose, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemoryFileSystem fs;
    if (c.fileExists) {
      putFile(fs, kPath, buildDataFile(data::messageDeclaration(), imagesOf(sampleMessages(1))).bytes);
    }
    vorka::testing::OpenHookFileSystem hooked(
        fs, kPath,
        [&] {
          std::string written;
          EXPECT_EQ(writeMessageFile(fs, "VORKA", sampleMessages(3), &written), kOk);
        },
        c.moment, c.close);
    MessageFile file(hooked);
    std::vector<MessageRecord> list;
    const Outcome loaded = file.load(&list);
    ASSERT_EQ(loaded.code, kOk) << loaded.notice;
    if (c.saveFirst) {
      const Outcome first = file.save(sampleMessages(4));
      EXPECT_EQ(first.file, kPath);
      EXPECT_EQ(first.notice, "");
    }
    ASSERT_TRUE(hooked.ran());

    const Outcome saved = file.save(sampleMessages(2));
    EXPECT_EQ(saved.code, kOk) << saved.notice;
    EXPECT_EQ(saved.file, kBeside);
    EXPECT_NE(saved.notice.find("another program changed it after the messages were loaded"),
              std::string::npos)
        << saved.notice;
    for (const auto& [name, count] : {std::pair{"VORKA", 3}, std::pair{"VORKA-1", 2}}) {
      MessageFile reader(fs, name);
      ASSERT_EQ(reader.load(&list).code, kOk) << name;
      expectSameList(list, sampleMessages(count));
    }
  }
}

// Two copies save beside the same file at once, and the other one takes the first free name after
// this one has found it free: it has saved there, or its rewrite holds the file it has just made.
// This save takes the next name instead of overwriting it or failing.
TEST(MessageSave, TwoSavesBesideTheSameFileEachTakeANameOfTheirOwn) {
  constexpr const char* kNext = "/VORKA-2.TPS";
  for (const bool otherHolds : {false, true}) {
    SCOPED_TRACE(otherHolds ? "the other copy holds the name" : "the other copy saved there");
    platform::MemoryFileSystem fs;
    putFile(fs, kPath, tps::Bytes(600, 'x'));  // not a TPS file: neither copy may overwrite it
    MessageFile other(fs);
    std::vector<MessageRecord> list;
    ASSERT_NE(other.load(&list).code, kOk);
    std::unique_ptr<platform::File> holder;
    vorka::testing::OpenHookFileSystem hooked(fs, kBeside, [&] {
      if (otherHolds) {
        EXPECT_EQ(fs.open(kBeside,
                          {platform::Access::kReadWrite, platform::Sharing::kDenyWrite,
                           platform::Disposition::kOpenOrCreate},
                          &holder),
                  kOk);
      } else {
        EXPECT_EQ(other.save(sampleMessages(3)).file, kBeside);
      }
    });
    MessageFile file(hooked);
    ASSERT_NE(file.load(&list).code, kOk);

    const Outcome saved = file.save(sampleMessages(2));
    ASSERT_TRUE(hooked.ran());
    EXPECT_EQ(saved.code, kOk) << saved.notice;
    EXPECT_EQ(saved.file, kNext);
    EXPECT_NE(saved.notice.find(std::string("The list was saved to ") + kNext + "."), std::string::npos)
        << saved.notice;
    holder.reset();
    MessageFile mine(fs, "VORKA-2");
    ASSERT_EQ(mine.load(&list).code, kOk);
    expectSameList(list, sampleMessages(2));
    if (!otherHolds) {
      MessageFile theirs(fs, "VORKA-1");
      ASSERT_EQ(theirs.load(&list).code, kOk);
      expectSameList(list, sampleMessages(3));
    }
  }
}

// The message file `image`, loaded through a file system that counts, fails or crashes the calls
// made after the load.
struct LoadedFile {
  explicit LoadedFile(const tps::Bytes& image) { putFile(target, kPath, image); }
  // Loads the list and starts the counts afresh.
  int load() {
    const int code = file.load(&list).code;
    fs.reset();
    return code;
  }

  platform::MemoryFileSystem target;
  platform::FaultInjectingFileSystem fs{target};
  MessageFile file{fs};
  std::vector<MessageRecord> list;
};

// A write that fails after the commit has made the new list durable: the list is in the file, and
// the notice says so rather than that it could not be saved. A failure before that point keeps the
// old list and says it was not saved.
TEST(MessageSave, AFailureAfterTheCommitPointIsReportedAsSaved) {
  const std::vector<MessageRecord> before = sampleMessages(5);
  const std::vector<MessageRecord> after = sampleMessages(60);
  const tps::Bytes old = buildDataFile(data::messageDeclaration(), imagesOf(before)).bytes;
  std::uint64_t writes = 0;
  {
    LoadedFile loaded(old);
    ASSERT_EQ(loaded.load(), kOk);
    auto& [target, fs, file, list] = loaded;
    ASSERT_EQ(file.save(after).code, kOk);
    writes = fs.count(platform::Call::kWrite);  // the last one puts the completed header in place
  }
  const std::string failure = codeAndText(kInputOutputError);
  for (const vorka::testing::LateWriteFailure& c : vorka::testing::lateWriteFailures(writes)) {
    SCOPED_TRACE(c.what);
    LoadedFile loaded(old);
    ASSERT_EQ(loaded.load(), kOk);
    auto& [target, fs, file, list] = loaded;
    fs.fail(platform::Call::kWrite, c.write, kInputOutputError, c.persistent);
    const Outcome saved = file.save(after);
    EXPECT_EQ(saved.code, kInputOutputError);
    EXPECT_EQ(saved.file, kPath);
    EXPECT_EQ(saved.saved, c.saved);
    EXPECT_EQ(saved.completed, c.saved && !c.persistent);
    // Once the failed write passes, the save's own access after it completes the file.
    EXPECT_EQ(
        saved.notice,
        !c.saved ? std::string("The messages could not be saved to ") + kPath + " (" + failure + ")."
        : c.persistent
            ? std::string("The messages were saved to ") + kPath + ", but the file could not be completed (" +
                  failure + "). It will be completed the next time it is opened."
            : std::string("The messages were saved to ") + kPath +
                  "; a write at the end of the save failed (" + failure + "), but the file was completed.");
    MessageFile reader(target);
    ASSERT_EQ(reader.load(&list).code, kOk);
    expectSameList(list, c.saved ? after : before);
    if (!c.persistent) {
      // The file holds the save's own change, or none: the next save goes in place.
      fs.reset();
      const Outcome again = file.save(before);
      EXPECT_EQ(again.file, kPath) << again.notice;
      EXPECT_EQ(again.notice, "");
    }
  }
}

// A crash or a full disk at any write of the save leaves the old list or the new one, never an
// empty or a half-written file.
TEST(MessageSave, ACrashOrAFailedWriteAtAnyPointKeepsTheOldListOrTheNewOne) {
  const std::vector<MessageRecord> before = sampleMessages(5);
  const std::vector<MessageRecord> after = sampleMessages(60);
  const tps::Bytes old = buildDataFile(data::messageDeclaration(), imagesOf(before)).bytes;

  std::uint64_t calls = 0;
  {
    LoadedFile loaded(old);
    ASSERT_EQ(loaded.load(), kOk);
    auto& [target, fs, file, list] = loaded;
    ASSERT_EQ(file.save(after).code, kOk);
    calls = fs.total();
  }
  for (std::uint64_t k = 1; k <= calls; ++k) {
    // 0: power cut at the k-th call, 1: stop dead there, 2: the disk is full from the k-th write on,
    // 3: the k-th force to disk fails.
    for (int fault = 0; fault < 4; ++fault) {
      SCOPED_TRACE("fault " + std::to_string(fault) + " at call " + std::to_string(k));
      LoadedFile loaded(old);
      ASSERT_EQ(loaded.load(), kOk);
      auto& [target, fs, file, list] = loaded;
      if (fault <= 1) fs.crashAt(k);
      if (fault == 2) fs.fail(platform::Call::kWrite, k, kDiskFull, true);
      if (fault == 3) fs.fail(platform::Call::kSync, k, kInputOutputError);
      const Outcome saved = file.save(after);
      if (fault == 0) target.powerCut();
      if (saved.code != kOk) {
        EXPECT_NE(saved.notice, "") << k;
      }
      MessageFile reader(target);
      std::vector<MessageRecord> back;
      ASSERT_EQ(reader.load(&back).code, kOk) << "k=" << k << " fault " << fault;
      expectSameList(back, back.size() == before.size() ? before : after);
    }
  }
}

}  // namespace
}  // namespace vorka::data
