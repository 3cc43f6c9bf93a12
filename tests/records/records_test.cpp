/*
 * Checks the fixed-size images of the four record kinds against literal offsets and bytes. Records
 * are filled, turned into bytes with toBytes, compared field by field, then read back with
 * fromBytes and turned into bytes again, which must give the same image. Text fields are padded
 * with spaces, byte fields take one byte and shorts two.
 */
#include "records/records.h"

#include <gtest/gtest.h>

#include <string>

namespace vorka::records {
namespace {

// Copies exactly `width` bytes, padding and zero bytes included. Nothing checks the bounds, so
// offset + width must stay within the image.
std::string imageText(std::span<const std::uint8_t> image, std::size_t offset, std::size_t width) {
  return std::string(reinterpret_cast<const char*>(image.data()) + offset, width);
}

// Every descriptor table covers its record's image exactly, in order, with no gap.
template <typename Record>
void expectContiguous() {
  // The running end of the fields seen so far. A gap or an overlap shows at the first field whose
  // offset differs from it, and the final comparison with kSize catches uncovered bytes at the
  // end.
  std::size_t at = 0;
  for (const FieldDescriptor& f : Record::kFields) {
    EXPECT_EQ(f.offset, at) << f.name;
    // Only bytes and shorts have a width fixed by their type. For other types the declared width
    // is accepted here, and the next offset or the total has to confirm it.
    const std::size_t typeWidth = f.type == FieldType::kByte ? 1 : f.type == FieldType::kShort ? 2 : f.width;
    EXPECT_EQ(f.width, typeWidth) << f.name;
    at += f.width;
  }
  EXPECT_EQ(at, Record::kSize);
}

TEST(Records, DescriptorsCoverTheImages) {
  expectContiguous<MessageRecord>();
  expectContiguous<SetupRecord>();
  expectContiguous<LetterRecord>();
  expectContiguous<ScriptLineRecord>();
  EXPECT_EQ(sizeof(MessageRecord::Bytes), 286u);
  EXPECT_EQ(sizeof(SetupRecord::Bytes), 120u);
  EXPECT_EQ(sizeof(LetterRecord::Bytes), 23u);
  EXPECT_EQ(sizeof(ScriptLineRecord::Bytes), 1024u);
}

TEST(Records, MessageImageHasEveryFieldAtItsOffset) {
  MessageRecord m;
  m.MESSAGETEXT = "HI \xff\x01";
  m.SCRIPTNAME = "HELLO.CFG";
  m.SCROLLDIRECTION = 2;
  m.SCROLLDELAY = 3;
  m.ROWDELAY = 204;
  m.FULLLINESCROLL = 5;
  m.ANONYMOUS = 1;
  m.MESSAGECHAR = 139;
  m.FONT = "DEFFONT.FNT";
  m.OLDQUAKE = 1;
  const MessageRecord::Bytes b = m.toBytes();
  // The text has 5 bytes, so 250 spaces fill the field to 255. The bytes 0xff and 0x01 must pass
  // through unchanged.
  EXPECT_EQ(imageText(b, 0, 255), "HI \xff\x01" + std::string(250, ' '));
  EXPECT_EQ(imageText(b, 255, 12), "HELLO.CFG   ");
  EXPECT_EQ(b[267], 2);
  EXPECT_EQ(b[268], 3);
  EXPECT_EQ(b[269], 204);
  EXPECT_EQ(b[270], 5);
  EXPECT_EQ(b[271], 1);
  EXPECT_EQ(b[272], 139);
  EXPECT_EQ(imageText(b, 273, 12), "DEFFONT.FNT ");
  EXPECT_EQ(b[285], 1);
  EXPECT_EQ(MessageRecord::fromBytes(b).toBytes(), b);
}

TEST(Records, SetupImageStoresShortLittleEndian) {
  struct Case {
    std::int16_t value;
    std::uint8_t low, high;
  };
  // The low byte comes first: 10000 is 0x2710 and is stored as 10 27. The negative cases are
  // stored in two's complement, so -32768 becomes 00 80.
  const Case cases[] = {{150, 0x96, 0x00}, {10000, 0x10, 0x27}, {-1, 0xff, 0xff}, {-32768, 0x00, 0x80}};
  for (const Case& c : cases) {
    SetupRecord s;
    s.QUAKECFGDIR = "C:\\GAMES\\QUAKE\\ID1\\";
    s.NAMELENGTH = 10;
    s.MESSAGECHAR = 11;
    s.NAMESCRIPT = "NAME.CFG";
    s.MAXLINESPERSCRIPT = c.value;
    s.RESERVED1 = "R1";
    s.RESERVED2 = "R2";
    const SetupRecord::Bytes b = s.toBytes();
    EXPECT_EQ(imageText(b, 0, 19), "C:\\GAMES\\QUAKE\\ID1\\");
    EXPECT_EQ(imageText(b, 19, 45), std::string(45, ' '));
    EXPECT_EQ(b[64], 10);
    EXPECT_EQ(b[65], 11);
    EXPECT_EQ(imageText(b, 66, 12), "NAME.CFG    ");
    EXPECT_EQ(b[78], c.low) << c.value;
    EXPECT_EQ(b[79], c.high) << c.value;
    EXPECT_EQ(imageText(b, 80, 30), "R1" + std::string(28, ' '));
    EXPECT_EQ(imageText(b, 110, 10), "R2        ");
    const SetupRecord back = SetupRecord::fromBytes(b);
    // Reading back has to restore the sign: ff ff must give -1, not 65535.
    EXPECT_EQ(back.MAXLINESPERSCRIPT, c.value);
    EXPECT_EQ(back.toBytes(), b);
  }
}

TEST(Records, LetterAndScriptLineImages) {
  LetterRecord l;
  l.LETTER = "H";
  l.STARTCOL = 1;
  l.ENDCOL = 3;
  l.ROW1 = "X X";
  l.ROW2 = "XXX";
  l.ROW3 = "X X";
  l.ROW4 = "X x";
  const LetterRecord::Bytes b = l.toBytes();
  // One letter byte, two column bytes and four rows of five make 23. Each row has three characters
  // here and gets two spaces.
  EXPECT_EQ(imageText(b, 0, 23), std::string("H\x01\x03X X  XXX  X X  X x  ", 23));
  const LetterRecord back = LetterRecord::fromBytes(b);
  EXPECT_EQ(back.row(4).view(), "X x  ");
  EXPECT_EQ(back.toBytes(), b);

  ScriptLineRecord s;
  s.OUTPUTLINE = "SAY \"X";
  const ScriptLineRecord::Bytes sb = s.toBytes();
  EXPECT_EQ(imageText(sb, 0, 1024), "SAY \"X" + std::string(1018, ' '));
  EXPECT_EQ(ScriptLineRecord::fromBytes(sb).OUTPUTLINE.clipped(), "SAY \"X");
}

TEST(Records, ClearAndDefaults) {
  MessageRecord m = MessageRecord::newMessageDefaults();
  EXPECT_TRUE(m.MESSAGETEXT.blank());
  EXPECT_TRUE(m.SCRIPTNAME.blank());
  EXPECT_EQ(m.SCROLLDIRECTION, 1);
  EXPECT_EQ(m.SCROLLDELAY, 3);
  EXPECT_EQ(m.ROWDELAY, 20);
  EXPECT_EQ(m.FULLLINESCROLL, 1);
  EXPECT_EQ(m.ANONYMOUS, 0);
  EXPECT_EQ(m.MESSAGECHAR, 11);
  EXPECT_EQ(m.FONT.clipped(), "DEFFONT.FNT");
  EXPECT_EQ(m.OLDQUAKE, 1);
  m.clear();
  MessageRecord::Bytes blank{};
  blank.fill(0);
  // Cleared text is spaces and cleared numbers are zero. Bytes 0 to 266 are MESSAGETEXT (255) and
  // SCRIPTNAME (12), and 273 to 284 are FONT; the numeric bytes 267 to 272 and 285 stay 0.
  for (std::size_t i = 0; i < 267; ++i) blank[i] = ' ';
  for (std::size_t i = 273; i < 285; ++i) blank[i] = ' ';
  EXPECT_EQ(m.toBytes(), blank);

  SetupRecord s = SetupRecord::setupDefaults();
  EXPECT_EQ(s.QUAKECFGDIR.clipped(), "C:\\GAMES\\QUAKE\\ID1\\");
  EXPECT_EQ(s.NAMELENGTH, 0);
  EXPECT_EQ(s.MESSAGECHAR, 11);
  EXPECT_EQ(s.MAXLINESPERSCRIPT, 150);
  EXPECT_TRUE(s.RESERVED1.blank());
  s.clear();
  EXPECT_EQ(s.MAXLINESPERSCRIPT, 0);
  EXPECT_EQ(s.MESSAGECHAR, 0);
  EXPECT_TRUE(s.QUAKECFGDIR.blank());
}

}  // namespace
}  // namespace vorka::records
