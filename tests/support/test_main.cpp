// The main of the core test programs: the tests, or a child function when started as a child
// (child_mode.h).
#include <gmock/gmock.h>

#include "tests/support/child_mode.h"

int main(int argc, char** argv) {
  if (int code = 0; vorka::testing::runChildMain(argc, argv, &code)) return code;
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
