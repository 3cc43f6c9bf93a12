/*
 * Tests the checker by building small table files in memory, damaging one thing in each and
 * looking for the matching message. Sound files must give no message at all, which keeps the
 * checks from being too strict. Damage is done either to the finished bytes or to the record list
 * before the file is built, depending on which level the broken rule belongs to. Helpers supply
 * the images, a matching last number and the call to the checker.
 */
#include "tps/checker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/support/tps_builder.h"
#include "tests/support/tps_declarations.h"
#include "tests/support/tps_tables.h"
#include "tps/format.h"
#include "tps/keys.h"
#include "tps/page.h"
#include "tps/record_area.h"
#include "tps/table_records.h"

namespace vorka::tps {
namespace {

using testing::BuildOptions;
using testing::BuiltFile;
using ::testing::HasSubstr;
using testing::TableOptions;

// The checker must return kOk even for damaged files, since damage is reported in the list and not
// through the code. The bytes are taken by value, so a test can go on changing its own copy.
std::vector<std::string> check(Bytes bytes, CheckOptions options = {}) {
  testing::MemoryFile file(std::move(bytes));
  std::vector<std::string> violations;
  EXPECT_EQ(checkFile(file, options, &violations), kOk);
  return violations;
}

// Bytes 1 and 2 are STARTCOL and ENDCOL, and they replace the two spaces after the character. The
// glyph rows start at byte 3.
Bytes letter(char c) {
  Bytes image = testing::textImage(23, std::string(1, c) + "  XXXXX X X X XXXXX");
  image[1] = 1;
  image[2] = 5;
  return image;
}

std::vector<Bytes> letters(const std::string& chars) {
  std::vector<Bytes> images;
  for (char c : chars) images.push_back(letter(c));
  return images;
}

std::vector<Bytes> messages(int count) {
  std::vector<Bytes> images;
  for (int i = 0; i < count; ++i)
    images.push_back(testing::textImage(286, "MESSAGE NUMBER " + std::to_string(i)));
  return images;
}

// Overwrites the `lastNumber` in `options` with the one that fits the images and the table. Cases
// that need a different record list call buildFile directly and must set the number themselves.
BuiltFile build(const Declaration& declaration, const std::vector<Bytes>& images, BuildOptions options = {},
                const TableOptions& table = {}) {
  options.lastNumber = testing::lastNumberOf(images, table);
  return testing::buildFile(testing::tableRecords(declaration, images, table), options);
}

const testing::BuiltPage& firstLeaf(const BuiltFile& file) {
  return file.pages.front();
}

TEST(CheckerTest, SoundFilesHaveNoViolation) {
  BuildOptions deep;
  deep.maxEstimate = 1200;  // several levels of separators
  // The letters include a and A, b and B, which are equal under the case-insensitive font key, so
  // duplicates must pass. The last file has a definition but no data records.
  const std::vector<BuiltFile> files = {
      build(fontDeclaration(), letters("aAbB !xyz")),
      build(messageDeclaration(), messages(300), deep),
      build(setupDeclaration(), {testing::textImage(120, "C:\\QUAKE\\ID1")}),
      build(messageDeclaration(), {}),
  };
  for (const BuiltFile& file : files) EXPECT_THAT(check(file.bytes), ::testing::IsEmpty());
  // A new file's empty header has no tree and no pages.
  EXPECT_THAT(check(serializeHeader(newFileHeader())), ::testing::IsEmpty());
}

// Each case makes its own damaged copy, so `font` and `tree` stay intact for the next one. The
// cases capture them by reference and run inside this test.
TEST(CheckerTest, ReportsEachBrokenInvariant) {
  BuildOptions deep;
  deep.maxEstimate = 1200;
  const BuiltFile font = build(fontDeclaration(), letters("aAbB"));
  const BuiltFile tree = build(messageDeclaration(), messages(300), deep);
  // Images are numbered from 2, so in "aAbB" the b is record 4. The entry is removed in one case
  // below and added as a stray in another.
  const Bytes fontEntryOfB = [] {
    std::optional<Record> entry;
    EXPECT_EQ(buildKeyEntry(1, fontDeclaration(), 0, systemCollation(), letter('b'), 4, &entry), 0);
    return entry->bytes;
  }();

  struct Case {
    const char* name;
    std::function<Bytes()> make;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"magic",
       [&] {
         Bytes b = font.bytes;
         b[kMagicOffset] = 'T';
         return b;
       },
       "magic"},
      {"short file", [&] { return Bytes(100, 0); }, "shorter than a 512-byte header"},
      {"reserved bytes",
       [&] {
         Bytes b = font.bytes;
         b[kReservedOffset] = 1;
         return b;
       },
       "reserved"},
      {"LastNumber below the numbers used",
       [&] {
         Bytes b = font.bytes;
         // The four letters use the numbers 2 to 5, so a limit of 3 leaves records 4 and 5 above
         // it. This header field is stored big-endian, unlike the page fields patched below.
         putBig32(b.data() + kLastNumberOffset, 3);
         return b;
       },
       "above LastNumber"},
      {"region not a multiple of its class",
       [&] {
         Header h = font.header;
         // Regions are counted in blocks, and a class 4 slot takes 4 of them, so one extra block
         // cannot be a whole slot. The later regions are moved to the new end as empty ones, so
         // that they neither overlap it nor leave a gap.
         h.regionEnd[4] += 1;
         for (int c = 5; c <= kMaxClass; ++c) h.regionStart[c] = h.regionEnd[c] = h.regionEnd[4];
         Bytes b = font.bytes;
         testing::patchHeader(b, h);
         return b;
       },
       "not a multiple of 4"},
      {"gap below a region",
       [&] {
         Header h = font.header;
         Bytes b = font.bytes;
         const int c = firstLeaf(font).blocks;
         const std::uint32_t n = firstLeaf(font).number;
         // Moves the only leaf up by its own size and leaves zeroed blocks where it stood. The
         // copy must be taken before the resize cuts the page off.
         Bytes page(b.begin() + static_cast<long>(pageOffset(n)),
                    b.begin() + static_cast<long>(pageOffset(n) + c * kBlockSize));
         b.resize(pageOffset(n));
         b.insert(b.end(), static_cast<std::size_t>(c) * kBlockSize, 0);
         // The page records its own file offset in its first four bytes, so that must follow the
         // move, or a different rule would be broken too.
         putLittle32(page.data(), static_cast<std::uint32_t>(pageOffset(n + static_cast<std::uint32_t>(c))));
         b.insert(b.end(), page.begin(), page.end());
         // For a four-block leaf the region's start, its end and the root each rise by 4. Only the
         // start not meeting the end of the region before it is then wrong.
         h.regionStart[c] += static_cast<std::uint32_t>(c);
         h.regionEnd[c] += static_cast<std::uint32_t>(c);
         h.root += static_cast<std::uint32_t>(c);
         for (int k = c + 1; k <= kMaxClass; ++k) h.regionStart[k] = h.regionEnd[k] = h.regionEnd[c];
         // The file has grown, so the empty log is put at its new end.
         h.logStart = h.logEnd = static_cast<std::uint32_t>(b.size());
         testing::patchHeader(b, h);
         return b;
       },
       "gap of"},
      {"page's own offset",
       [&] {
         Bytes b = font.bytes;
         testing::patchLittle32(b, pageOffset(firstLeaf(font).number), 7);
         return b;
       },
       "own offset field"},
      {"size estimate",
       [&] {
         Bytes b = font.bytes;
         const std::uint64_t at = pageOffset(firstLeaf(font).number) + kSizeEstimateOffset;
         // Adds 1 to the value found, so the estimate is wrong whatever the page holds.
         testing::patchLittle16(b, at, static_cast<std::uint16_t>(getLittle16(ByteSpan(b).subspan(at)) + 1));
         return b;
       },
       "SizeEstimate"},
      {"filler",
       [&] {
         Bytes b = font.bytes;
         const testing::BuiltPage& p = firstLeaf(font);
         // The last byte of the slot lies behind the page's stored data, so only the filler
         // changes and the records still decode.
         b[pageOffset(p.number) + static_cast<std::size_t>(p.blocks) * kBlockSize - 1] = 0;
         return b;
       },
       "is not B0"},
      {"compression that would save a block not kept",
       [&] {
         // The font's one leaf stored uncompressed in the class of its full size.
         Page page;
         const Bytes& b = font.bytes;
         EXPECT_EQ(decodePage(ByteSpan(b).subspan(kHeaderSize, 4 * kBlockSize), 4, 0, &page), 0);
         Bytes image(kPageHeadSize, 0);
         encodeRecordArea(page.records, &image);
         const auto size = static_cast<std::uint16_t>(image.size());
         putLittle32(image.data(), kHeaderSize);
         // Stored size and full size are equal, which marks the page as not compressed.
         putLittle16(image.data() + kStoredSizeOffset, size);
         putLittle16(image.data() + kFullSizeOffset, size);
         putLittle16(image.data() + kSizeEstimateOffset,
                     static_cast<std::uint16_t>(computeSizeEstimate(page)));
         putLittle16(image.data() + kRecordCountOffset, static_cast<std::uint16_t>(page.records.size()));
         // Rounds up to whole blocks: 1100 bytes give (1100 + 255) / 256 = 5.
         const int c = (size + 255) / 256;
         image.resize(static_cast<std::size_t>(c) * kBlockSize, kFillerByte);
         Header h = font.header;
         // Lays out the regions again for one slot of class `c`: smaller classes are empty at
         // block 0, class `c` runs from 0 to `c`, and larger ones are empty at `c`. The rest of
         // the header is kept, root included, as the page still starts at block 0.
         for (int k = 1; k <= kMaxClass; ++k) {
           h.regionStart[k] = k <= c ? 0 : static_cast<std::uint32_t>(c);
           h.regionEnd[k] = k < c ? 0 : static_cast<std::uint32_t>(c);
         }
         h.logStart = h.logEnd = static_cast<std::uint32_t>(kHeaderSize + image.size());
         Bytes out = serializeHeader(h);
         out.insert(out.end(), image.begin(), image.end());
         return out;
       },
       "encoding needs"},
      {"child shared by two separators",
       [&] {
         Bytes b = tree.bytes;
         // The root is the last page of the built file. Its child numbers follow the page head,
         // four bytes each, and copying the first over the second makes two separators lead to one
         // child.
         const testing::BuiltPage& root = tree.pages.back();
         const std::uint64_t children = pageOffset(root.number) + kPageHeadSize;
         testing::patchLittle32(b, children + 4, getLittle32(ByteSpan(b).subspan(children)));
         return b;
       },
       "reached twice"},
      {"not cut at its end of data",
       [&] {
         Bytes b = font.bytes;
         // One more block behind the end of data is a violation only for a closed file, which is
         // what the default options ask for.
         b.resize(b.size() + 256, 0);
         return b;
       },
       "not cut"},
      {"pending log",
       [&] { return testing::withPendingLog(font, build(fontDeclaration(), letters("aA")), false); },
       "pending"},
      {"data statistics count",
       [&] {
         std::vector<Record> records = testing::tableRecords(fontDeclaration(), letters("aAbB"));
         // States 3 data records where there are 4, leaving the records themselves as they are.
         for (Record& r : records) {
           if (std::ranges::equal(r.key(), statisticsKey(1, kStatisticsOfData)))
             r = statisticsRecord(1, kDataKind, {3, 0});
         }
         BuildOptions o;
         // Four images from number 2 end at 5; buildFile does not go through the helper that works
         // this out.
         o.lastNumber = 5;
         return testing::buildFile(records, o).bytes;
       },
       "data statistics count 3"},
      {"missing key entry",
       [&] {
         std::vector<Record> records = testing::tableRecords(fontDeclaration(), letters("aAbB"));
         // Removes the entry of b but keeps its data record, so the record is there and the key
         // does not lead to it.
         std::erase_if(records, [&](const Record& r) { return r.bytes == fontEntryOfB; });
         BuildOptions o;
         o.lastNumber = 5;
         return testing::buildFile(records, o).bytes;
       },
       "is missing"},
      {"key entry of no record",
       [&] {
         std::vector<Record> records = testing::tableRecords(fontDeclaration(), letters("aA"));
         // The table holds only records 2 and 3, while this entry points to record 4.
         Bytes stray = fontEntryOfB;
         records.push_back(Record{stray, static_cast<std::uint16_t>(stray.size())});
         BuildOptions o;
         // Higher than the numbers used, so that the stray entry does not also break the
         // LastNumber rule.
         o.lastNumber = 5;
         return testing::buildFile(records, o).bytes;
       },
       "matches no data record"},
      {"records of an unnamed table",
       [&] {
         std::vector<Record> records = testing::tableRecords(setupDeclaration(), {});
         TableOptions second;
         second.table = 2;
         for (Record& r : testing::tableRecords(setupDeclaration(), {}, second)) {
           // Keeps the definition, statistics and collation records of table 2 but not its name
           // record.
           if (r.key()[0] != kTableNameKind) records.push_back(r);
         }
         BuildOptions o;
         o.lastNumber = 2;
         return testing::buildFile(records, o).bytes;
       },
       "no table name record names"},
      {"data record of the wrong length",
       [&] {
         std::vector<Record> records = testing::tableRecords(messageDeclaration(), {});
         // One byte short of the 286 that the definition states. The statistics are set to 1
         // below, so that the count agrees and the length alone is wrong.
         records.push_back(makeRecord(dataKey(1, 2), Bytes(285, ' ')));
         for (Record& r : records) {
           if (std::ranges::equal(r.key(), statisticsKey(1, kStatisticsOfData)))
             r = statisticsRecord(1, kDataKind, {1, 0});
         }
         BuildOptions o;
         o.lastNumber = 2;
         return testing::buildFile(records, o).bytes;
       },
       "holds 285 bytes"},
      {"no definition",
       [&] {
         TableOptions t;
         // A stream that is present but empty makes tableRecords write no definition block.
         t.definition = Bytes{};
         return build(setupDeclaration(), {}, {}, t).bytes;
       },
       "no definition record"},
      {"stored field index not the field's position",
       [&] {
         // Only the stored definition is damaged; the records and key entries still come from the
         // sound declaration.
         Declaration damaged = fontDeclaration();
         damaged.fields[1].index = 133;
         TableOptions t;
         t.definition = serialiseDefinition(damaged);
         return build(fontDeclaration(), letters("ab"), {}, t).bytes;
       },
       "definition: field 1 (\"FF:STARTCOL\") has index 133, not its position 1"},
      {"stored key component naming a missing field",
       [&] {
         Declaration damaged = fontDeclaration();
         // The font table has the fields 0 to 6, so 9 is out of range.
         damaged.keys[0].components[0].field = 9;
         TableOptions t;
         t.definition = serialiseDefinition(damaged);
         return build(fontDeclaration(), letters("ab"), {}, t).bytes;
       },
       "definition: key 0 (\"FF:LETTERKEY\") component 0 names field 9, which does not exist"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> violations = check(c.make());
    // Damage may lead to further messages, so it is enough that the expected one is among them.
    EXPECT_THAT(violations, ::testing::Contains(HasSubstr(c.expected))) << c.name;
  }
}

TEST(CheckerTest, SlotsClaimedPastTheEndOfAShortFileAreReportedInOneLine) {
  // A damaged header: the last region claims a million class 59 slots beyond the file's end.
  const BuiltFile font = build(fontDeclaration(), letters("ab"));
  Header h = font.header;
  // The end lies 1,000,000 slots of 59 blocks after the start. The first missing slot gets the
  // message, and the 999,999 after it are only counted there.
  h.regionEnd[kMaxClass] = h.regionStart[kMaxClass] + kMaxClass * 1000000u;
  Bytes bytes = font.bytes;
  testing::patchHeader(bytes, h);
  std::vector<std::string> violations = check(bytes);
  // A message per missing slot would fill the list, so its length is limited as well.
  EXPECT_LT(violations.size(), 5u);
  EXPECT_THAT(violations,
              ::testing::Contains(HasSubstr("class 59 slot runs past the end of the file, as do the "
                                            "999999 slots after it in its region")));

  // Points to the eleventh slot of the region: a valid slot start by the header, but without bytes
  // in the file.
  h.root = h.regionStart[kMaxClass] + kMaxClass * 10u;
  testing::patchHeader(bytes, h);
  violations = check(bytes);
  EXPECT_THAT(violations, ::testing::Contains("tree: Root " + std::to_string(h.root) +
                                              " is a slot past the end of the file"));
}

TEST(CheckerTest, AnOpenFileMayContinuePastItsEndOfData) {
  Bytes bytes = build(fontDeclaration(), letters("ab")).bytes;
  // Filled with a value other than zero, to show that the content past the end of data does not
  // matter while the file is open.
  bytes.resize(bytes.size() + 1024, 0x55);
  CheckOptions open;
  open.closed = false;
  EXPECT_THAT(check(bytes, open), ::testing::IsEmpty());
  // Takes off the 1024 bytes added above and 1024 more, so the file now ends inside its own data.
  // Even the open check must report that.
  bytes.resize(bytes.size() - 2048);
  EXPECT_THAT(check(bytes, open), ::testing::Contains(HasSubstr("shorter than its end of data")));
}

}  // namespace
}  // namespace vorka::tps
