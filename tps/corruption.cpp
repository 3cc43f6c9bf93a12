/*
 * Turns a numeric corruption status into a short text by searching a constant table from the
 * front. The table is built at compile time and nothing modifies it, so lookups share no mutable
 * state.
 */
#include "tps/corruption.h"

#include <array>
#include <utility>

namespace vorka::tps {
namespace {

// Pairs each status of the enum with its text; a new status needs an entry here as well as in the
// header. The size is written out, so it must grow with the list: a 28th entry under a size of 27
// does not compile, while a size set too large would leave trailing entries of status 0 with empty
// text.
constexpr std::array<std::pair<int, std::string_view>, 27> kDescriptions{{
    {kNoCorruption, "no corruption"},
    {kDuplicateKey, "a record would be inserted whose key is already in the file"},
    {kRemovedRecordMissing, "a record to be removed is not in the file"},
    {kRecordTooLong, "a record longer than 15093 bytes would be built"},
    {kNumberExhausted, "a number above FDFFFFFF would be issued"},
    {kChangeWithoutWrite, "the tree would be changed by an operation that does not write"},
    {kSplitTooFewRecords, "a page that must split holds fewer than 2 records"},
    {kStoredSizeNotClass, "a page's stored size does not fit the class of its region"},
    {kRecordAreaMismatch, "a page's record area does not decode to its stated size"},
    {kEncodedAboveEstimate, "an encoded page is larger than its size estimate"},
    {kEncodedTooLarge, "an encoded page is larger than 15104 bytes"},
    {kPageInNoRegion, "a page number lies in no class region"},
    {kShortRead, "a page or header could not be read in full"},
    {kReadFailed, "reading failed"},
    {kSeekFailed, "positioning in the file failed"},
    {kChildLevelMismatch, "a child page's level is not its parent's level minus one"},
    {kSeparatorMismatch, "a child page's first key differs from its separator"},
    {kPageReachedTwice, "a page is reached twice in the tree (a loop or a shared child)"},
    {kBadHeaderRegions, "the header's class regions or root break their invariants"},
    {kLogOutsideFile, "the commit log is aimed outside the file's data"},
    {kBadRecordCount, "a page's record count or sizes cannot fit the page"},
    {kKeyOutOfOrder, "records out of key order or outside their parent's range"},
    {kSlotTaken, "a page would be moved onto a slot that holds another page"},
    {kBadTableNameRecord, "a table name record's data part is shorter than 4 bytes"},
    {kBadStatisticsRecord, "a statistics record's data part is shorter than 8 bytes"},
    {kBadCollationRecord, "a collation record's data part is shorter than 1153 bytes"},
    {kBadDataRecord, "a data record's key or data part does not fit the table"},
}};

}  // namespace

std::string_view corruptionDescription(int status) {
  // The scan compares values and does not rely on the entries being sorted. Status 1602 matches
  // the ninth entry, and 0 has an entry of its own, so it gives "no corruption".
  for (const auto& [s, text] : kDescriptions) {
    // The view refers to a string literal, so callers may keep it for the life of the program.
    if (s == status) return text;
  }
  // Reached for a number between known ones too, such as 1603: there is no nearest match.
  return "unknown";
}

}  // namespace vorka::tps
