// The constants of the TPS file format: sizes, offsets of the header and page-head fields,
// record kinds and limits. Every other TPS file reads the layout from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorka::tps {

// Byte order: every integer of the header and of a page head is little-endian, except
// `LastNumber`, which is big-endian like the table and record numbers inside record keys.
//
// File: a 512-byte header, then blocks of 256 bytes; block n starts at 512 + 256 n. A page is a
// run of whole blocks named by its first block (its page number).
//
// Header (offset 0, 512 bytes); its first six bytes are laid out like a page head so that a copy
// of the header travels in the commit log like a page:
//   off  size  field
//     0     4  own offset, always 0
//     4     2  own size, always 512
//     6     4  LogStart      offset of the pending commit log; = end of data when none is pending
//    10     4  LogEnd        offset just after the pending log; = LogStart when none is pending
//    14     4  magic         "tOpS" (74 4F 70 53), compared exactly
//    18     2  reserved, 0
//    20     4  LastNumber    last table or record number issued, BIG-endian
//    24     4  Changes       commit counter; 0 means the file has no tree yet
//    28     4  Root          page number of the root page
//    32   240  RegionStart   60 x u32: first block of the region of class c (entry 0 unused, 0)
//   272   240  RegionEnd     60 x u32: block just after the region of class c (entry 0 unused, 0)
//
// Page (class c = c blocks of 256 bytes; c is 1..59):
//   off  size  field
//     0     4  own offset    512 + 256 x page number
//     4     2  StoredSize    bytes as stored, head and child list included, B0 filler excluded
//     6     2  FullSize      bytes with the record area decompressed
//     8     2  SizeEstimate  13 + sum(L + 5) over the records, + 4 x RecordCount on a non-leaf
//    10     2  RecordCount
//    12     1  Level         0 for a leaf; a parent's level is its children's level + 1
//    13  4xRC  child list    non-leaf only: one u32 page number per record
//     h     -  record area   compressed exactly when StoredSize < FullSize
//    StoredSize..end of class: filler bytes B0
//
// Commit-log entry: a page or header image whose first six bytes are its target offset and
// StoredSize; it occupies its size rounded up to 256. The header copy (target 0) is the last.

inline constexpr std::size_t kBlockSize = 256;
inline constexpr std::size_t kHeaderSize = 512;
inline constexpr int kClassCount = 60;  // indexes 0..59 of the region arrays; 0 is unused
inline constexpr int kMaxClass = 59;
inline constexpr std::size_t kMaxPageSize = kMaxClass * kBlockSize;  // 15104 (3B00)
inline constexpr std::size_t kPageHeadSize = 13;
inline constexpr std::size_t kChildEntrySize = 4;
inline constexpr std::size_t kMaxRecordLength = 15093;
inline constexpr std::uint8_t kFillerByte = 0xB0;

// Header field offsets.
inline constexpr std::size_t kHeaderOffsetField = 0;
inline constexpr std::size_t kHeaderSizeField = 4;
inline constexpr std::size_t kLogStartOffset = 6;
inline constexpr std::size_t kLogEndOffset = 10;
inline constexpr std::size_t kMagicOffset = 14;
inline constexpr std::size_t kReservedOffset = 18;
inline constexpr std::size_t kLastNumberOffset = 20;
inline constexpr std::size_t kChangesOffset = 24;
inline constexpr std::size_t kRootOffset = 28;
inline constexpr std::size_t kRegionStartOffset = 32;
inline constexpr std::size_t kRegionEndOffset = 272;
inline constexpr std::uint8_t kMagic[4] = {0x74, 0x4F, 0x70, 0x53};  // "tOpS"

// Page-head field offsets.
inline constexpr std::size_t kPageOffsetField = 0;
inline constexpr std::size_t kStoredSizeOffset = 4;
inline constexpr std::size_t kFullSizeOffset = 6;
inline constexpr std::size_t kSizeEstimateOffset = 8;
inline constexpr std::size_t kRecordCountOffset = 10;
inline constexpr std::size_t kLevelOffset = 12;

// Size estimate of a page: kEstimateBase + sum(L + kEstimatePerRecord), plus
// kChildEntrySize per record on a non-leaf page.
inline constexpr std::size_t kEstimateBase = 13;
inline constexpr std::size_t kEstimatePerRecord = 5;

// The split rule: a page splits when its size estimate is above kSplitEstimate, or above
// kSplitEstimateMany while it holds more than kSplitRecordCount records. A split keeps the
// records before the middle one (index n / 2) and moves the rest to the new page, the middle
// record joining the side with fewer records (the new page on a tie). A record above
// kSplitEstimate - kEstimateBase - kEstimatePerRecord (15076) bytes passes the estimate even in a
// leaf of its own, so its split fails (kSplitTooFewRecords).
inline constexpr std::size_t kSplitEstimate = 15094;
inline constexpr std::size_t kSplitEstimateMany = 4096;
inline constexpr std::size_t kSplitRecordCount = 20;

// Record kinds: the byte after the 4-byte big-endian table number. 0x00..0xEF are key entries
// of key number 0..239.
inline constexpr std::uint8_t kMaxKeyKind = 0xEF;
inline constexpr std::uint8_t kDataKind = 0xF3;
inline constexpr std::uint8_t kStatisticsKind = 0xF6;
inline constexpr std::uint8_t kDefinitionKind = 0xFA;
inline constexpr std::uint8_t kCollationKind = 0xFB;
inline constexpr std::uint8_t kMemoKind = 0xFC;
// Single leading bytes of keys that carry no table number.
inline constexpr std::uint8_t kTableNameKind = 0xFE;          // FE + upper-case table name
inline constexpr std::uint8_t kTransactionMarkerKind = 0xFF;  // the key is the single byte FF

// Key lengths of the bookkeeping records.
inline constexpr std::size_t kTablePrefixLength = 5;  // table number + kind
inline constexpr std::size_t kDataKeyLength = 9;
inline constexpr std::size_t kStatisticsKeyLength = 6;
inline constexpr std::size_t kDefinitionKeyLength = 7;
inline constexpr std::size_t kCollationKeyLength = 6;
inline constexpr std::size_t kMemoKeyLength = 12;
inline constexpr std::uint8_t kStatisticsOfData = kDataKind;  // the statistics record of the data
inline constexpr std::uint8_t kCollationWhich = 0x01;
inline constexpr std::size_t kDefinitionBlockSize = 512;

// Table and record numbers come from one counter; a number whose first byte would be FE or
// above is never issued.
inline constexpr std::uint32_t kMaxNumber = 0xFDFFFFFF;

}  // namespace vorka::tps
