#include "cli/import_command.h"

#include <algorithm>
#include <span>
#include <vector>

#include "cli/commands.h"
#include "cli/json_lines.h"
#include "cli/reporting.h"
#include "cli/table_import.h"
#include "data/message_file.h"
#include "data/setup_file.h"
#include "data/system_declarations.h"
#include "platform/errors.h"
#include "platform/heap_room.h"
#include "records/records.h"

namespace vorka::cli {
namespace {

// What the table's writer allocates for a record beside its image: the record's key and memory
// block, and its place in its page.
constexpr std::size_t kRoomPerRecord = 64;

// The images of `Record` laid end to end in `images`.
template <typename Record>
std::size_t countOf(std::span<const std::uint8_t> images) {
  return images.size() / Record::kSize;
}

// The records' images as the program itself would store them, or false with *error saying why
// not.
template <typename Record>
bool storable(std::span<std::uint8_t> images, std::string* error);

template <>
bool storable<records::MessageRecord>(std::span<std::uint8_t> images, std::string* error) {
  const std::size_t count = countOf<records::MessageRecord>(images);
  if (count <= data::kMaxMessages) return true;
  *error = "the input holds " + std::to_string(count) + " messages; the message list holds at most " +
           std::to_string(data::kMaxMessages);
  return false;
}
template <>
bool storable<records::SetupRecord>(std::span<std::uint8_t> images, std::string*) {
  using records::SetupRecord;
  for (std::size_t i = 0; i < countOf<SetupRecord>(images); ++i) {
    const std::span<std::uint8_t, SetupRecord::kSize> image(images.data() + i * SetupRecord::kSize,
                                                            SetupRecord::kSize);
    SetupRecord setup = SetupRecord::fromBytes(image);
    setup.QUAKECFGDIR = data::withTrailingSeparator(setup.QUAKECFGDIR);
    const SetupRecord::Bytes stored = setup.toBytes();
    std::copy(stored.begin(), stored.end(), image.begin());
  }
  return true;
}
template <>
bool storable<records::LetterRecord>(std::span<std::uint8_t>, std::string*) {
  return true;
}

// Parses every line first, straight into the records' images end to end, then writes them as
// the table of the file.
template <typename Record>
int importAs(platform::FileSystem& fs, const tps::Declaration& declaration, const ImportArguments& arguments,
             std::string_view text, std::ostream& out, std::ostream& err) {
  PackedImages images;
  std::string error;
  if (!parseRecordImages<Record>(text, &images, &error) || !storable<Record>(images.span(), &error)) {
    err << inputName(arguments.input) << ": " << error << "; nothing was written\n";
    return kExitFailure;
  }
  // The table is built record by record on this thread: the heap grows by about a record and its
  // bookkeeping for each, and that room is mapped ahead while the old table is looked at and
  // removed.
  const platform::HeapRoom room(countOf<Record>(images.span()) * (Record::kSize + kRoomPerRecord));
  const TableImport request{arguments.file, &declaration, JsonForm<Record>::kWhat, arguments.allowEmpty};
  std::string path;
  if (importTable(fs, request, data::RecordImages(images.span(), Record::kSize), &path, err) != 0)
    return kExitFailure;
  out << path << ": " << countOf<Record>(images.span()) << " records\n";
  return 0;
}

}  // namespace

int runImport(platform::FileSystem& fs, const ImportArguments& arguments, std::istream& in, std::ostream& out,
              std::ostream& err) {
  // One short run that builds a whole table at once: what it frees is kept for what it allocates
  // next, and the table's room is made ahead (see HeapRoom).
  platform::keepFreedHeap();
  InputBytes input;
  if (int code = takeInput(fs, arguments.input, in, &input); code != kOk) {
    err << describeFailure(inputName(arguments.input), code) << "; nothing was written\n";
    return kExitFailure;
  }
  const std::string_view text = input.bytes();
  switch (arguments.kind) {
    case ImportKind::kMessage:
      return importAs<records::MessageRecord>(fs, data::messageDeclaration(), arguments, text, out, err);
    case ImportKind::kSetup:
      return importAs<records::SetupRecord>(fs, data::setupDeclaration(), arguments, text, out, err);
    case ImportKind::kFont:
      break;
  }
  return importAs<records::LetterRecord>(fs, data::fontDeclaration(), arguments, text, out, err);
}

}  // namespace vorka::cli
