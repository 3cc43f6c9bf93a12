// This program's declarations, built from the record layouts, store exactly the definition streams
// that the format gives for its three files (the driver's tests use those streams' fixture).
#include "data/system_declarations.h"

#include <gtest/gtest.h>

#include "tests/support/tps_declarations.h"

namespace vorka::data {
namespace {

TEST(SystemDeclarations, StoreTheFormatsDefinitionStreams) {
  EXPECT_EQ(tps::serialiseDefinition(setupDeclaration()), tps::serialiseDefinition(tps::setupDeclaration()));
  EXPECT_EQ(tps::serialiseDefinition(messageDeclaration()),
            tps::serialiseDefinition(tps::messageDeclaration()));
  EXPECT_EQ(tps::serialiseDefinition(fontDeclaration()), tps::serialiseDefinition(tps::fontDeclaration()));
  EXPECT_EQ(tps::serialiseDefinition(fontDeclaration()).size(), 193u);
}

}  // namespace
}  // namespace vorka::data
