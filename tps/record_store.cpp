/*
 * Forwards the calls of the record store interface unchanged to the pager given at construction
 * and returns the pager's codes as they are, so code written against the interface works on an
 * open file.
 */
#include "tps/record_store.h"

#include "tps/pager.h"

namespace vorka::tps {

int PagerRecords::find(ByteSpan key, std::optional<Record>* record) {
  return pager_.find(key, record);
}
int PagerRecords::insertRecord(const Record& record) {
  return pager_.insertRecord(record);
}
int PagerRecords::removeRecord(ByteSpan key, Record* removed) {
  return pager_.removeRecord(key, removed);
}
int PagerRecords::removeTable(std::uint32_t table) {
  return pager_.removeTable(table);
}
int PagerRecords::issueNumber(std::uint32_t* number) {
  return pager_.issueNumber(number);
}
int PagerRecords::corrupt(int status) {
  return pager_.corrupt(status);
}

}  // namespace vorka::tps
