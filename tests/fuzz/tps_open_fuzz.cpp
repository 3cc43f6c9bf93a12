// Opens arbitrary bytes as each of the system's three TPS files (setup, message, font) and
// walks them: through the file object (OPEN, RECORDS, SET, NEXT to the end, CLOSE) and
// through the pager (header, recovery with and without write access, every page of the tree).
// Any outcome is fine except a crash, a hang, a sanitizer report or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/system_declarations.h"
#include "platform/memory_file_system.h"
#include "tests/fuzz/fuzz_files.h"
#include "tps/pager.h"
#include "tps/tps_file.h"

namespace {

using vorka::platform::MemoryFileSystem;

constexpr const char* kPath = "/FUZZ.TPS";

void walkFileObject(const std::uint8_t* data, std::size_t size, const vorka::tps::Declaration& declaration,
                    std::uint8_t accessMode) {
  MemoryFileSystem fs;
  if (!vorka::fuzz::putFile(fs, kPath, data, size)) return;
  vorka::tps::TpsFile file(fs, kPath, declaration);
  if (file.open(accessMode) != 0) return;
  std::uint32_t count = 0;
  (void)file.records(&count);
  if (file.set() == 0) {
    while (file.next() == 0) {
    }
  }
  (void)file.close();
}

void walkPager(const std::uint8_t* data, std::size_t size, bool writeAccess) {
  MemoryFileSystem fs;
  if (!vorka::fuzz::putFile(fs, kPath, data, size)) return;
  std::unique_ptr<vorka::platform::File> file;
  if (fs.open(kPath, vorka::platform::OpenMode{}, &file) != 0) return;
  vorka::tps::Pager pager(*file, writeAccess);
  if (pager.open() != 0) return;
  std::size_t records = 0;
  (void)pager.walkTree([&](const vorka::tps::Record&) { return ++records, 0; });
  std::optional<vorka::tps::Record> found;
  const std::vector<std::uint8_t> key(data, data + std::min<std::size_t>(size, 9));
  (void)pager.find(key, &found);
  (void)pager.previousBefore(key, &found);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Read only first (recovery reads through a log), then with write access (recovery writes).
  for (const vorka::tps::Declaration* declaration :
       {&vorka::data::setupDeclaration(), &vorka::data::messageDeclaration(),
        &vorka::data::fontDeclaration()}) {
    walkFileObject(data, size, *declaration, vorka::tps::kAccessRead | vorka::tps::kShareDenyWrite);
  }
  walkFileObject(data, size, vorka::data::messageDeclaration(), vorka::tps::kSystemAccessMode);
  walkPager(data, size, false);
  walkPager(data, size, true);
  return 0;
}
