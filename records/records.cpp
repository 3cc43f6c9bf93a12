/*
 * Turns the four records into their packed byte images and back, and supplies the starting values
 * of a message and a setup. For the message, setup and letter, toBytes() and fromBytes() run the
 * same field list over a writer or a reader, which moves its own offset on by the width of each
 * field. The order of calls in a field list is therefore the stored layout and must agree with
 * kFields in the header.
 */
#include "records/records.h"

#include <cstring>

namespace vorka::records {
namespace {

// Writes fields one after another into a byte image.
class ImageWriter {
 public:
  // The buffer must hold the summed widths of all fields written, since no call compares the
  // offset with a size.
  explicit ImageWriter(std::uint8_t* out) : out_(out) {}
  template <std::size_t N>
  void text(const FixedText<N>& value) {
    std::memcpy(out_ + at_, value.data(), N);
    at_ += N;
  }
  void byte(std::uint8_t value) { out_[at_++] = value; }
  void shortLE(std::int16_t value) {
    // Going through the unsigned type makes the high byte a plain shift: -2 becomes 0xFFFE and is
    // stored as FE FF.
    const auto u = static_cast<std::uint16_t>(value);
    out_[at_++] = static_cast<std::uint8_t>(u & 0xFF);
    out_[at_++] = static_cast<std::uint8_t>(u >> 8);
  }

 private:
  std::uint8_t* out_;
  std::size_t at_ = 0;
};

// Reads fields one after another from a byte image.
class ImageReader {
 public:
  explicit ImageReader(const std::uint8_t* in) : in_(in) {}
  template <std::size_t N>
  void text(FixedText<N>& value) {
    std::memcpy(value.data(), in_ + at_, N);
    at_ += N;
  }
  void byte(std::uint8_t& value) { value = in_[at_++]; }
  void shortLE(std::int16_t& value) {
    // Low byte first: 96 00 in the image gives 0x96 | (0x00 << 8) = 150.
    const auto u = static_cast<std::uint16_t>(in_[at_] | (in_[at_ + 1] << 8));
    value = static_cast<std::int16_t>(u);
    at_ += 2;
  }

 private:
  const std::uint8_t* in_;
  std::size_t at_ = 0;
};

// One field list per record serves both directions, so the image and its reader cannot drift.
template <typename Io, typename Record>
void messageFields(Io& io, Record& r) {
  // The widths must add up to kSize: 255 + 12 + 6 single bytes + 12 + 1 = 286.
  io.text(r.MESSAGETEXT);
  io.text(r.SCRIPTNAME);
  io.byte(r.SCROLLDIRECTION);
  io.byte(r.SCROLLDELAY);
  io.byte(r.ROWDELAY);
  io.byte(r.FULLLINESCROLL);
  io.byte(r.ANONYMOUS);
  io.byte(r.MESSAGECHAR);
  io.text(r.FONT);
  io.byte(r.OLDQUAKE);
}

template <typename Io, typename Record>
void setupFields(Io& io, Record& r) {
  // 64 + 1 + 1 + 12 + 2 + 30 + 10 = 120, the kSize of the setup.
  io.text(r.QUAKECFGDIR);
  io.byte(r.NAMELENGTH);
  io.byte(r.MESSAGECHAR);
  io.text(r.NAMESCRIPT);
  io.shortLE(r.MAXLINESPERSCRIPT);
  io.text(r.RESERVED1);
  io.text(r.RESERVED2);
}

template <typename Io, typename Record>
void letterFields(Io& io, Record& r) {
  io.text(r.LETTER);
  io.byte(r.STARTCOL);
  io.byte(r.ENDCOL);
  io.text(r.ROW1);
  io.text(r.ROW2);
  io.text(r.ROW3);
  io.text(r.ROW4);
}

}  // namespace

MessageRecord MessageRecord::newMessageDefaults() {
  MessageRecord r;
  r.SCROLLDIRECTION = 1;
  r.SCROLLDELAY = 3;
  r.ROWDELAY = 20;
  r.FULLLINESCROLL = 1;
  r.ANONYMOUS = 0;
  r.MESSAGECHAR = 11;
  r.FONT = "DEFFONT.FNT";
  r.OLDQUAKE = 1;
  return r;
}

MessageRecord::Bytes MessageRecord::toBytes() const {
  Bytes out{};
  ImageWriter w(out.data());
  // Record is deduced as const here, which the writer accepts; the reader in fromBytes() needs a
  // record it can change.
  messageFields(w, *this);
  return out;
}

MessageRecord MessageRecord::fromBytes(std::span<const std::uint8_t, kSize> bytes) {
  MessageRecord r;
  ImageReader in(bytes.data());
  messageFields(in, r);
  return r;
}

SetupRecord SetupRecord::setupDefaults() {
  // Texts not set below stay all spaces.
  SetupRecord r;
  r.QUAKECFGDIR = "C:\\GAMES\\QUAKE\\ID1\\";
  r.NAMELENGTH = 0;
  r.MESSAGECHAR = 11;
  r.MAXLINESPERSCRIPT = 150;
  return r;
}

SetupRecord::Bytes SetupRecord::toBytes() const {
  Bytes out{};
  ImageWriter w(out.data());
  setupFields(w, *this);
  return out;
}

SetupRecord SetupRecord::fromBytes(std::span<const std::uint8_t, kSize> bytes) {
  SetupRecord r;
  ImageReader in(bytes.data());
  setupFields(in, r);
  return r;
}

// Any k other than 1, 2 or 3 yields ROW4. The reference is valid only as long as this record.
const FixedText<5>& LetterRecord::row(int k) const {
  switch (k) {
    case 1:
      return ROW1;
    case 2:
      return ROW2;
    case 3:
      return ROW3;
    default:
      return ROW4;
  }
}

LetterRecord::Bytes LetterRecord::toBytes() const {
  Bytes out{};
  ImageWriter w(out.data());
  letterFields(w, *this);
  return out;
}

LetterRecord LetterRecord::fromBytes(std::span<const std::uint8_t, kSize> bytes) {
  LetterRecord r;
  ImageReader in(bytes.data());
  letterFields(in, r);
  return r;
}

ScriptLineRecord::Bytes ScriptLineRecord::toBytes() const {
  Bytes out{};
  // The record is a single text of kSize bytes, so one copy makes the whole image.
  std::memcpy(out.data(), OUTPUTLINE.data(), kSize);
  return out;
}

ScriptLineRecord ScriptLineRecord::fromBytes(std::span<const std::uint8_t, kSize> bytes) {
  ScriptLineRecord r;
  std::memcpy(r.OUTPUTLINE.data(), bytes.data(), kSize);
  return r;
}

}  // namespace vorka::records
