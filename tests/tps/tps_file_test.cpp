/*
 * Runs TpsFile against real files in a temporary directory. The tests build a table as records,
 * turn them into file bytes, sometimes damage those bytes, and then open, position and read
 * through the public operations. The order of calls matters: OPEN comes first, SET starts a
 * sequence, and NEXT fills the buffer until it reports that no record is left. Besides the
 * delivered records, the tests check the error state and, where an operation is refused, that the
 * file on disk keeps its bytes.
 */
#include "tps/tps_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/file_system.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tps_builder.h"
#include "tests/support/tps_declarations.h"
#include "tests/support/tps_tables.h"
#include "tps/format.h"

namespace vorka::tps {
namespace {

using testing::BuildOptions;
using testing::TableOptions;

// Copies by range, so zero bytes inside the file survive; a conversion through a C string would
// stop at the first one.
std::string asText(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A 23-byte font record. The two spaces after the character hold the places of bytes 1 and 2,
// which are then overwritten with the numbers 1 and 5.
Bytes letter(char c, const char* row1 = "X X X") {
  Bytes image = testing::textImage(23, std::string(1, c) + "  " + row1);
  image[1] = 1;
  image[2] = 5;
  return image;
}

// The images depend only on their index, so messages(3) equals the first three of messages(5), and
// a test can call this again for the expected value. Byte 267 cycles through 1 to 5: index 4 gives
// 5, index 5 gives 1 again.
std::vector<Bytes> messages(int count) {
  std::vector<Bytes> images;
  for (int i = 0; i < count; ++i) {
    Bytes image = testing::textImage(286, "MESSAGE " + std::to_string(i));
    image[267] = static_cast<std::uint8_t>(1 + i % 5);
    images.push_back(image);
  }
  return images;
}

class TpsFileTest : public ::testing::Test {
 protected:
  // Writes a file holding the table of `declaration` with `images`, returns its path.
  std::string writeTable(const std::string& name, const Declaration& declaration,
                         const std::vector<Bytes>& images, const TableOptions& table = {},
                         BuildOptions build = {}) {
    // Replaces any lastNumber set by the caller, so that it agrees with the images; `build` is
    // taken by value for this. Tests that need another last number call buildFile themselves.
    build.lastNumber = testing::lastNumberOf(images, table);
    testing::BuiltFile built = testing::buildFile(testing::tableRecords(declaration, images, table), build);
    std::string path = dir.file(name);
    vorka::testing::writeFile(path, asText(built.bytes));
    return path;
  }

  // Opens with `declaration`, reads every record; returns the open code, fills `out`.
  int readAll(const std::string& name, const Declaration& declaration, std::vector<Bytes>* out,
              std::vector<std::uint32_t>* numbers = nullptr) {
    TpsFile file(fs, dir.file(name), declaration);
    // A failed OPEN is handed to the caller with `out` untouched. Later failures are reported as
    // test failures here, and the function still returns kOk.
    if (int code = file.open(); code != kOk) return code;
    EXPECT_EQ(file.set(), kOk);
    int code;
    while ((code = file.next()) == kOk) {
      // The next call to next() reuses the buffer, so the bytes are copied out now.
      out->emplace_back(file.buffer().begin(), file.buffer().end());
      if (numbers) numbers->push_back(file.currentRecord());
    }
    // The loop stops at any code but kOk; this check tells the normal end of the table from an
    // error on the way.
    EXPECT_EQ(code, kRecordNotAvailable);
    EXPECT_EQ(file.close(), kOk);
    return kOk;
  }

  platform::FileSystem& fs = platform::systemFileSystem();
  vorka::testing::TempDir dir;
};

TEST_F(TpsFileTest, ReadsEachKindOfFileInFileOrder) {
  struct Case {
    const char* name;
    const Declaration* declaration;
    std::vector<Bytes> images;
    BuildOptions build;
  } cases[] = {
      {"SETUP.TPS", &setupDeclaration(), {testing::textImage(120, "C:\\GAMES\\QUAKE\\ID1\\")}, {}},
      {"VORKA.TPS", &messageDeclaration(), messages(300), {}},  // several leaves and a root
      {"VORKA.TPS", &messageDeclaration(), messages(40), {.maxRecordsPerPage = 3}},  // three levels
      {"DEFFONT.FNT", &fontDeclaration(), {letter('a'), letter('A'), letter(' ', "     "), letter('1')}, {}},
      {"EMPTY.TPS", &messageDeclaration(), {}, {}},
  };
  for (const Case& c : cases) {
    // Two cases share the name VORKA.TPS; the later one replaces the file of the earlier one,
    // which has been closed by then.
    writeTable(c.name, *c.declaration, c.images, {}, c.build);
    std::vector<Bytes> read;
    std::vector<std::uint32_t> numbers;
    ASSERT_EQ(readAll(c.name, *c.declaration, &read, &numbers), kOk) << c.name;
    EXPECT_EQ(read, c.images) << c.name;
    // With the default table options the first data record has number 2, so record i has number 2
    // + i.
    for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], 2 + i);

    TpsFile file(fs, dir.file(c.name), *c.declaration);
    ASSERT_EQ(file.open(), kOk);
    // Starts at a value that no case expects, so a records() that leaves the count alone is
    // noticed, also for the empty table.
    std::uint32_t count = 99;
    EXPECT_EQ(file.records(&count), kOk);
    EXPECT_EQ(count, c.images.size());
    EXPECT_EQ(file.close(), kOk);
  }
}

// The numbers 0x01FF to 0x0201 carry from the low byte into the next one. Record number 0x0201
// also exists in table LATER, so only the table number in the key keeps the two records apart.
TEST_F(TpsFileTest, RecordNumbersAboveOneByteAndOtherTablesStayApart) {
  // Table 0x0134 follows an older table 7 of the same file and a named table 0x200.
  TableOptions current{.table = 0x0134, .firstRecord = 0x01FF};
  TableOptions old{.table = 7, .firstRecord = 8, .name = "OLD"};
  TableOptions later{.table = 0x0200, .firstRecord = 0x0201, .name = "LATER"};
  std::vector<Record> all = testing::tableRecords(messageDeclaration(), messages(3), current);
  for (Record& r : testing::tableRecords(messageDeclaration(), messages(5), old)) all.push_back(r);
  for (Record& r : testing::tableRecords(messageDeclaration(), messages(2), later)) all.push_back(r);
  // The highest record number in the file is that of the second LATER record: 0x0201 + 1 = 0x0202.
  testing::BuiltFile built = testing::buildFile(all, {.lastNumber = 0x0202});
  vorka::testing::writeFile(dir.file("VORKA.TPS"), asText(built.bytes));

  std::vector<Bytes> read;
  std::vector<std::uint32_t> numbers;
  ASSERT_EQ(readAll("VORKA.TPS", messageDeclaration(), &read, &numbers), kOk);
  EXPECT_EQ(read, messages(3));
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{0x01FF, 0x0200, 0x0201}));

  read.clear();
  // The part after the \! selects a table inside the file. The path has no extension and the name
  // is in lower case, yet it must find table OLD in VORKA.TPS.
  ASSERT_EQ(readAll("VORKA\\!old", messageDeclaration(), &read), kOk);
  EXPECT_EQ(read.size(), 5u);
}

TEST_F(TpsFileTest, FilesThatAreNotTablesFailAndStayUnchanged) {
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"text file of 600 bytes", std::string(600, 'x'), kInvalidDataFile},
      {"text file of 100 bytes", std::string(100, 'x'), kInvalidDataFile},
      {"zero length", std::string(), kFileNotFound},
      {"magic in the wrong case",
       [] {
         Bytes header = testing::buildFile({}).bytes;
         // Changes one byte of an otherwise well-formed header, so the magic alone is the reason
         // for the refusal.
         header[kMagicOffset] = 'T';
         return asText(header);
       }(),
       kInvalidDataFile},
      {"a header and no table", asText(testing::buildFile({}).bytes), kFileNotFound},
  };
  for (const Case& c : cases) {
    std::string path = dir.file("FILE.TPS");
    vorka::testing::writeFile(path, c.bytes);
    TpsFile file(fs, path, messageDeclaration());
    EXPECT_EQ(file.open(), c.code) << c.what;
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.errorCode(), c.code);
    EXPECT_EQ(file.errorFile(), path);
    // Compares the whole file after the failed OPEN: a refused file must not be repaired, extended
    // or initialised.
    EXPECT_EQ(vorka::testing::readFile(path), c.bytes) << c.what;
  }
  TpsFile missing(fs, dir.file("MISSING"), messageDeclaration());
  EXPECT_EQ(missing.open(), kFileNotFound);
  EXPECT_EQ(missing.errorText(), "File Not Found");
}

TEST_F(TpsFileTest, StoredDefinitionMustMatchTheDeclaration) {
  Bytes font = serialiseDefinition(fontDeclaration());
  // The key flags byte lies seven bytes before the end of the serialised font definition. The
  // first two cases change only this byte: 0x15 must still match the declaration, 0x04 must not.
  const std::size_t flags = font.size() - 7;
  Bytes message = serialiseDefinition(messageDeclaration());
  struct Case {
    const char* what;
    const Declaration* declaration;
    Bytes stored;
    int code;
  } cases[] = {
      {"key flags 15", &fontDeclaration(),
       [&] {
         Bytes s = font;
         s[flags] = 0x15;
         return s;
       }(),
       kOk},
      {"key flags 04", &fontDeclaration(),
       [&] {
         Bytes s = font;
         s[flags] = 0x04;
         return s;
       }(),
       kInvalidRecordDeclaration},
      {"first field name in lower case", &messageDeclaration(),
       [&] {
         Bytes s = message;
         s[13 + 4] = 'm';
         return s;
       }(),
       kInvalidRecordDeclaration},
      {"a font opened as messages", &messageDeclaration(), font, kInvalidRecordDeclaration},
      {"the stream cut short", &messageDeclaration(), Bytes(message.begin(), message.end() - 2),
       kInvalidRecordDeclaration},
  };
  for (const Case& c : cases) {
    // No images are needed, since the definitions are compared during OPEN, before a data record
    // is read.
    writeTable("FILE.TPS", *c.declaration, {}, {.definition = c.stored});
    TpsFile file(fs, dir.file("FILE.TPS"), *c.declaration);
    EXPECT_EQ(file.open(), c.code) << c.what;
    EXPECT_EQ(file.isOpen(), c.code == kOk);
  }
  // The file now holds a table named OTHER only. A path without a table name looks for UNNAMED, so
  // OPEN reports a missing file although the file exists.
  writeTable("FILE.TPS", messageDeclaration(), {}, {.name = "OTHER"});
  TpsFile file(fs, dir.file("FILE.TPS"), messageDeclaration());
  EXPECT_EQ(file.open(), kFileNotFound) << "no table UNNAMED";
  Declaration tooLong = messageDeclaration();
  tooLong.recordLength = 15001;
  // Names the table that does exist, so the refusal comes from the declaration and not from a
  // failed search.
  TpsFile refused(fs, dir.file("FILE.TPS\\!OTHER"), tooLong);
  EXPECT_EQ(refused.open(), kInvalidRecordDeclaration);
}

TEST_F(TpsFileTest, OperationStates) {
  writeTable("VORKA.TPS", messageDeclaration(), messages(2));
  TpsFile file(fs, dir.file("VORKA"), messageDeclaration());
  std::uint32_t count = 0;
  EXPECT_EQ(file.set(), kFileNotOpen);
  EXPECT_EQ(file.next(), kFileNotOpen);
  EXPECT_EQ(file.records(&count), kFileNotOpen);
  EXPECT_EQ(file.close(), kFileNotOpen);
  EXPECT_EQ(file.errorText(), "File Not Open");

  // Read access only: the ADD below must be refused for lack of write access.
  ASSERT_EQ(file.open(kAccessRead | kShareDenyNone), kOk);
  EXPECT_EQ(file.errorCode(), kOk);
  EXPECT_EQ(file.next(), kRecordNotAvailable) << "NEXT without SET";
  EXPECT_EQ(file.open(), kFileAlreadyOpen);
  EXPECT_TRUE(file.isOpen()) << "a second OPEN leaves the file open";
  EXPECT_EQ(file.add(), kAccessDenied) << "ADD without write access";
  ASSERT_EQ(file.set(), kOk);
  ASSERT_EQ(file.next(), kOk);
  // The table has two records, numbers 2 and 3. This call delivers the last one, so the following
  // NEXT runs past the end.
  ASSERT_EQ(file.next(), kOk);
  Bytes last(file.buffer().begin(), file.buffer().end());
  EXPECT_EQ(file.next(), kRecordNotAvailable) << "past the end";
  EXPECT_EQ(Bytes(file.buffer().begin(), file.buffer().end()), last) << "the buffer is unchanged";
  EXPECT_EQ(file.currentRecord(), 3u);
  // Running past the end finishes the sequence. A repeated NEXT does not start over; that takes
  // another SET.
  EXPECT_EQ(file.next(), kRecordNotAvailable) << "the sequence has ended";
  EXPECT_EQ(file.stream(), kOk);
  EXPECT_TRUE(file.streaming());
  // FLUSH also ends the streaming state that STREAM began.
  EXPECT_EQ(file.flush(), kOk);
  EXPECT_FALSE(file.streaming());
  EXPECT_EQ(file.close(), kOk);
  EXPECT_FALSE(file.isOpen());
}

// The count comes from the statistics record and not from counting data: four records are present,
// yet records() succeeds and sets 0. Without a stored collation, the system collation is used.
TEST_F(TpsFileTest, TableWithoutStatisticsHasNoRecordCount) {
  writeTable("VORKA.TPS", messageDeclaration(), messages(4), {.statistics = false, .collation = false});
  TpsFile file(fs, dir.file("VORKA.TPS"), messageDeclaration());
  ASSERT_EQ(file.open(), kOk);
  std::uint32_t count = 7;
  EXPECT_EQ(file.records(&count), kOk);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(file.collation(), systemCollation());
}

TEST_F(TpsFileTest, OemTablesAreReadWithoutConversion) {
  // All four letters are bytes above 0x7F, where a conversion between character sets would show;
  // the buffer must equal the stored image byte for byte.
  Bytes image = testing::textImage(286, "\x84\x94\x81 \xE1");
  writeTable("VORKA.TPS", messageDeclaration(), {image}, {.oem = true});
  TpsFile file(fs, dir.file("VORKA.TPS"), messageDeclaration());
  ASSERT_EQ(file.open(), kOk);
  EXPECT_TRUE(file.declaration().oem);
  ASSERT_EQ(file.set(), kOk);
  ASSERT_EQ(file.next(), kOk);
  EXPECT_EQ(Bytes(file.buffer().begin(), file.buffer().end()), image);
}

TEST_F(TpsFileTest, CorruptionFoundByNextSticksUntilClose) {
  // Many small leaves; a leaf in the middle of the data gets a StoredSize that no longer fits its
  // class, so OPEN (whose records sort after the data) succeeds and NEXT meets the damage.
  std::string path = writeTable("VORKA.TPS", messageDeclaration(), messages(30), {},
                                {.compress = false, .maxRecordsPerPage = 4});
  // writeTable returns only a path, so the file is built again with the same layout options to
  // learn where its pages lie. The patched copy of these bytes then replaces the file.
  testing::BuiltFile built = testing::buildFile(testing::tableRecords(messageDeclaration(), messages(30)),
                                                {.compress = false, .maxRecordsPerPage = 4});
  Bytes bytes = built.bytes;
  std::vector<testing::BuiltPage> leaves;
  for (const testing::BuiltPage& page : built.pages) {
    if (page.level == 0) leaves.push_back(page);
  }
  // With at least five leaves the middle one (index 2 of 5) has leaves on both sides, away from
  // both ends of the file.
  ASSERT_GE(leaves.size(), 5u);
  const testing::BuiltPage& damaged = leaves[leaves.size() / 2];
  testing::patchLittle16(bytes, pageOffset(damaged.number) + kStoredSizeOffset,
                         static_cast<std::uint16_t>(damaged.storedSize + 256));
  vorka::testing::writeFile(path, asText(bytes));

  TpsFile file(fs, dir.file("VORKA"), messageDeclaration());
  ASSERT_EQ(file.open(), kOk);
  ASSERT_EQ(file.set(), kOk);
  int code;
  int delivered = 0;
  while ((code = file.next()) == kOk) ++delivered;
  // Records of earlier leaves may still be delivered, but the loop must end with the corruption
  // code and not with the normal end of the table. For this code errorText() is the status number
  // as text.
  EXPECT_EQ(code, kFileSystemError);
  EXPECT_LT(delivered, 30);
  EXPECT_EQ(file.corruptionStatus(), 1477);
  EXPECT_EQ(file.errorText(), "1477");
  EXPECT_EQ(file.fileErrorText(), "Possible data corruption in file " + path);

  std::uint32_t count = 0;
  // From here the operations return the corruption code instead of their usual answers. OPEN, too,
  // gives it, where an undamaged open file gives kFileAlreadyOpen. CLOSE succeeds and clears the
  // status.
  EXPECT_EQ(file.set(), kFileSystemError);
  EXPECT_EQ(file.next(), kFileSystemError);
  EXPECT_EQ(file.records(&count), kFileSystemError);
  EXPECT_EQ(file.flush(), kFileSystemError);
  EXPECT_EQ(file.add(), kFileSystemError);
  EXPECT_EQ(file.open(), kFileSystemError);
  EXPECT_EQ(file.errorText(), "1477");
  EXPECT_EQ(file.close(), kOk);
  EXPECT_EQ(file.corruptionStatus(), 0);
  EXPECT_EQ(file.errorCode(), kOk);
  EXPECT_EQ(vorka::testing::readFile(path), asText(bytes)) << "nothing was written";
}

TEST_F(TpsFileTest, MalformedBookkeepingIsCorruption) {
  struct Case {
    const char* what;
    Record record;
    int status;
  } cases[] = {
      {"short table name data", makeRecord(tableNameKey("UNNAMED"), Bytes{0, 0, 1}), kBadTableNameRecord},
      {"short collation", makeRecord(collationKey(1), Bytes(1152, 0)), kBadCollationRecord},
      {"short data record", makeRecord(dataKey(1, 2), Bytes(285, ' ')), kBadDataRecord},
      {"long data key", makeRecord(Bytes{0, 0, 0, 1, 0xF3, 0, 0, 0, 2, 0}, Bytes(286, ' ')), kBadDataRecord},
      {"short data statistics", makeRecord(statisticsKey(1, kStatisticsOfData), Bytes(7, 0)),
       kBadStatisticsRecord},
  };
  for (const Case& c : cases) {
    std::vector<Record> records = testing::tableRecords(messageDeclaration(), {});
    // Removes the sound record with the same key, so that the malformed one takes its place
    // instead of standing beside it. For the two data record cases nothing matches, as the table
    // was built without images.
    std::erase_if(records, [&](const Record& r) {
      return r.key().size() == c.record.key().size() &&
             std::equal(r.key().begin(), r.key().end(), c.record.key().begin());
    });
    records.push_back(c.record);
    vorka::testing::writeFile(dir.file("VORKA.TPS"),
                              asText(testing::buildFile(records, {.lastNumber = 2}).bytes));
    TpsFile file(fs, dir.file("VORKA.TPS"), messageDeclaration());
    // Tries OPEN, then the record count, then the first NEXT, and keeps the first failure, because
    // the kinds of damage are met at different steps. The status number tells which record was at
    // fault.
    int code = file.open();
    std::uint32_t count = 0;
    if (code == kOk) code = file.records(&count);
    if (code == kOk) {
      ASSERT_EQ(file.set(), kOk);
      code = file.next();
    }
    EXPECT_EQ(code, kFileSystemError) << c.what;
    EXPECT_EQ(file.errorText(), std::to_string(c.status)) << c.what;
    // If OPEN itself was refused, there is no open file to hold a status or to close.
    if (file.isOpen()) {
      EXPECT_EQ(file.corruptionStatus(), c.status) << c.what << ": the first corruption is the one kept";
      EXPECT_EQ(file.add(), kFileSystemError) << c.what;
      EXPECT_EQ(file.errorText(), std::to_string(c.status)) << c.what;
      EXPECT_EQ(file.close(), kOk) << c.what;
    }
    // CREATE over the damaged file: the old table's name record is read first.
    if (c.status == kBadTableNameRecord) {
      const std::string before = vorka::testing::readFile(dir.file("VORKA.TPS"));
      EXPECT_EQ(file.create(), kFileSystemError);
      EXPECT_EQ(file.errorText(), std::to_string(kBadTableNameRecord));
      EXPECT_EQ(vorka::testing::readFile(dir.file("VORKA.TPS")), before) << "nothing was written";
    }
  }
}

TEST_F(TpsFileTest, PendingCommitLogAtOpen) {
  std::vector<Record> before = testing::tableRecords(messageDeclaration(), messages(5));
  std::vector<Record> after = testing::tableRecords(messageDeclaration(), messages(2));
  // The new state holds records 2, 3 and 9, with the third message under number 9. Reading it in
  // order gives messages(3), while the old state gives messages(5).
  after.push_back(makeRecord(dataKey(1, 9), messages(3)[2]));
  testing::BuiltFile oldFile = testing::buildFile(before, {.lastNumber = 6});
  testing::BuiltFile newFile = testing::buildFile(after, {.lastNumber = 9});
  // A complete log must show the new state, and a log that was cut short must leave the old one.
  // Both hold for a read-only OPEN as well as for the system access mode.
  for (bool cutShort : {false, true}) {
    for (std::uint8_t mode : {std::uint8_t{kAccessRead | kShareDenyNone}, kSystemAccessMode}) {
      // Written anew for each combination, so that every OPEN meets the log still pending.
      vorka::testing::writeFile(dir.file("VORKA.TPS"),
                                asText(testing::withPendingLog(oldFile, newFile, cutShort)));
      std::vector<Bytes> read;
      TpsFile file(fs, dir.file("VORKA.TPS"), messageDeclaration());
      ASSERT_EQ(file.open(mode), kOk);
      ASSERT_EQ(file.set(), kOk);
      while (file.next() == kOk) read.emplace_back(file.buffer().begin(), file.buffer().end());
      EXPECT_EQ(read, cutShort ? messages(5) : messages(3))
          << "cut short " << cutShort << " mode " << int{mode};
    }
  }
}

// The low hex digit selects the access: 0 reads, 1 and 2 both give read and write. The high digit
// selects the sharing, and the lock follows from that: deny none is shared, deny write is
// protected, deny read and deny all are exclusive. For example, 0x31 gives read and write, deny
// read, exclusive.
TEST(AccessMode, MapsToSharingAndLocks) {
  struct Case {
    std::uint8_t mode;
    platform::Access access;
    platform::Sharing sharing;
    LockMode lock;
  } cases[] = {
      {0x22, platform::Access::kReadWrite, platform::Sharing::kDenyWrite, LockMode::kProtected},
      {0x00, platform::Access::kRead, platform::Sharing::kDenyNone, LockMode::kShared},
      {0x40, platform::Access::kRead, platform::Sharing::kDenyNone, LockMode::kShared},
      {0x12, platform::Access::kReadWrite, platform::Sharing::kDenyAll, LockMode::kExclusive},
      {0x31, platform::Access::kReadWrite, platform::Sharing::kDenyRead, LockMode::kExclusive},
      {0x70, platform::Access::kRead, platform::Sharing::kDenyAll, LockMode::kExclusive},
  };
  for (const Case& c : cases) {
    platform::OpenMode mode = openModeFor(c.mode);
    EXPECT_EQ(mode.access, c.access) << int{c.mode};
    EXPECT_EQ(mode.sharing, c.sharing) << int{c.mode};
    EXPECT_EQ(mode.disposition, platform::Disposition::kOpenExisting);
    EXPECT_EQ(lockModeFor(c.mode), c.lock) << int{c.mode};
  }
}

}  // namespace
}  // namespace vorka::tps
