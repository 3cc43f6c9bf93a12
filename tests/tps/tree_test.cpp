// The split rule's thresholds and the division of a splitting page, at their boundaries.
#include "tps/tree.h"

#include <gtest/gtest.h>

#include "tps/format.h"

namespace vorka::tps {
namespace {

TEST(Tree, SplitRuleAtItsBoundaries) {
  struct Case {
    const char* name;
    std::size_t estimate;
    std::size_t records;
    bool splits;
  };
  const Case cases[] = {
      {"at the large estimate, one record", kSplitEstimate, 1, false},
      {"one byte above the large estimate, one record", kSplitEstimate + 1, 1, true},
      {"at the small estimate, many records", kSplitEstimateMany, kSplitRecordCount + 1, false},
      {"above the small estimate, exactly the record count", kSplitEstimateMany + 1, kSplitRecordCount,
       false},
      {"above the small estimate, one record more", kSplitEstimateMany + 1, kSplitRecordCount + 1, true},
      {"many records, small estimate", kEstimateBase, 500, false},
  };
  for (const Case& c : cases) {
    Page page;
    page.sizeEstimate = static_cast<std::uint32_t>(c.estimate);
    page.records.resize(c.records);
    EXPECT_EQ(needsSplit(page), c.splits) << c.name;
  }
  // The figures themselves belong to the format: every writer of these files splits alike.
  EXPECT_EQ(kSplitEstimate, 15094u);
  EXPECT_EQ(kSplitEstimateMany, 4096u);
  EXPECT_EQ(kSplitRecordCount, 20u);
}

TEST(Tree, SplitKeepsTheRecordsBeforeTheMiddleAndMovesTheMiddleOnATie) {
  struct Case {
    std::size_t count;
    std::size_t kept;
  };
  // The middle record (index count / 2) has as many records before it as after it when count is
  // odd (a tie: it moves), and one more before it when count is even (it joins the new page).
  const Case cases[] = {{2, 1}, {3, 1}, {4, 2}, {5, 2}, {21, 10}, {22, 11}};
  for (const Case& c : cases) EXPECT_EQ(recordsKeptBySplit(c.count), c.kept) << c.count << " records";
}

}  // namespace
}  // namespace vorka::tps
