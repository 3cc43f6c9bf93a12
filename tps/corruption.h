// The one table of corruption statuses of the TPS driver. A failed consistency check ends the
// operation with code 90 (kFileSystemError); the status, in decimal, is the error-code text.
#pragma once

#include <string_view>

namespace vorka::tps {

enum CorruptionStatus : int {
  kNoCorruption = 0,
  // Statuses of the format.
  kDuplicateKey = 706,           // a record would be inserted whose key is already in the file
  kRemovedRecordMissing = 780,   // a record to be removed is not in the file
  kRecordTooLong = 824,          // a record longer than 15093 bytes would be built
  kNumberExhausted = 1173,       // a number above FDFFFFFF would be issued
  kChangeWithoutWrite = 1194,    // the tree would be changed by an operation that does not write
  kSplitTooFewRecords = 1364,    // a page that must split holds fewer than 2 records
  kStoredSizeNotClass = 1477,    // a page's StoredSize does not fit the class of its region
  kRecordAreaMismatch = 1602,    // a record area (or its compressed form) does not decode to FullSize
  kEncodedAboveEstimate = 1659,  // an encoded page is larger than its size estimate
  kEncodedTooLarge = 1678,       // an encoded page is larger than 15104 bytes
  kPageInNoRegion = 1735,        // a page number lies in no class region
  kShortRead = 2172,             // a page or header could not be read in full
  kReadFailed = 2277,            // reading failed
  kSeekFailed = 2341,            // positioning in the file failed
  // Statuses of this driver for checks the format leaves unnumbered.
  kChildLevelMismatch = 3001,  // a child's Level is not its parent's Level minus one
  kSeparatorMismatch = 3002,   // a child's first key differs from its separator in the parent
  kPageReachedTwice = 3003,    // a page is reached twice: a loop or a child shared by two parents
  kBadHeaderRegions = 3004,    // the header's region arrays break their invariants
  kLogOutsideFile = 3005,      // a complete commit log whose header copy is not a valid header,
                               // or a copy aimed off a block boundary, into the header or past
                               // the new state's data; such a log is refused, never applied
  kBadRecordCount = 3006,      // a RecordCount that cannot fit the page, or 0 on a non-leaf page
  kKeyOutOfOrder = 3007,       // records not strictly ascending, or outside their parent's range
  kSlotTaken = 3008,           // the writer would move a page onto a slot that holds another page
  // Statuses of the table layer: bookkeeping and data records whose size does not fit their kind.
  kBadTableNameRecord = 3101,   // a table name record whose data part is shorter than 4 bytes
  kBadStatisticsRecord = 3102,  // a statistics record whose data part is shorter than 8 bytes
  kBadCollationRecord = 3103,   // a collation record whose data part is shorter than 1153 bytes
  kBadDataRecord = 3104,        // a data record whose key is not 9 bytes or whose data part is not
                                // the table's record length
};

// A short description of a status for diagnostics (the checker, the dump tool); "unknown" for
// a number not in the table. The error-code text of a corruption is the number itself.
std::string_view corruptionDescription(int status);

}  // namespace vorka::tps
