/*
 * Moves whole inputs and outputs between the command line's names and memory, and turns JSON-lines
 * files into records. Input is mapped where that works and otherwise read, from the named file or
 * in blocks from the stream, under the same size limit. Output to a file goes through a temporary
 * neighbour that is renamed into place. The record loaders read the file, pass its text to
 * parseRecordLines and put the path in front of whatever error comes back.
 */
#include "cli/input_files.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <sstream>

#include "cli/commands.h"
#include "cli/reporting.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

namespace vorka::cli {

int readWholeFile(platform::FileSystem& fs, const std::string& path, std::string* bytes) {
  return platform::readWholeFile(fs, path, kMaxInputBytes, bytes);
}

int readInput(platform::FileSystem& fs, const std::string& name, std::istream& in, std::string* bytes) {
  if (name != kStandardStream) return readWholeFile(fs, name, bytes);
  bytes->clear();
  // Standard input redirected from a file tells how much is left: room for all of it is taken
  // at once, instead of growing (and being copied) block after block. A pipe tells nothing.
  const std::istream::pos_type here = in.tellg();
  if (here != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
    const std::istream::pos_type end = in.tellg();
    in.seekg(here);
    if (end > here)
      bytes->reserve(std::min<std::size_t>(static_cast<std::size_t>(end - here), kMaxInputBytes + 1));
  }
  // A failed seek leaves failbit set, and every read below would then fail at once, making a pipe
  // look empty.
  in.clear();
  char chunk[64u << 10];
  // The last block is usually short, which makes read() report failure although gcount() bytes
  // arrived. For 100000 bytes the reads give 65536, then 34464 through the gcount() test, then 0,
  // which ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes->append(chunk, static_cast<std::size_t>(in.gcount()));
    // Checked after the append, so exactly kMaxInputBytes is accepted, and an endless input stops
    // within one chunk past it.
    if (bytes->size() > kMaxInputBytes) return kInsufficientMemory;
  }
  return in.bad() ? kInputOutputError : kOk;
}

int takeInput(platform::FileSystem& fs, const std::string& name, std::istream& in, InputBytes* input) {
  *input = InputBytes();
  if (name == kStandardStream) {
    // Only std::cin reads the process's standard input; it has read nothing of it yet.
    if (&in == &std::cin && platform::mapStandardInput(kMaxInputBytes, &input->mapped)) return kOk;
  } else {
    std::unique_ptr<platform::File> file;
    const platform::OpenMode mode{platform::Access::kRead, platform::Sharing::kDenyNone,
                                  platform::Disposition::kOpenExisting};
    // The file object closes on return, so the mapping must stay valid without it.
    if (fs.open(name, mode, &file) == kOk && file->map(kMaxInputBytes, &input->mapped) == kOk) return kOk;
  }
  // Anything else is read, and a failure to open is reported by the read.
  return readInput(fs, name, in, &input->read);
}

std::string inputName(const std::string& name) {
  return name == kStandardStream ? "standard input" : name;
}

int writeOutput(platform::FileSystem& fs, const std::string& name, std::string_view bytes,
                std::ostream& out) {
  if (name == kStandardStream) {
    out << bytes;
    out.flush();
    // Tested after the flush, since a write error may only show once buffered bytes leave the
    // stream.
    return out ? kOk : kInputOutputError;
  }
  // A new file beside the old one, forced to disk and renamed over it: the old content stays
  // until the new one is complete.
  const std::string part = name + ".part";
  std::unique_ptr<platform::File> file;
  const platform::OpenMode mode{platform::Access::kWrite, platform::Sharing::kDenyWrite,
                                platform::Disposition::kCreateOrTruncate};
  int rc = fs.open(part, mode, &file);
  if (rc != kOk) return rc;
  std::size_t done = 0;
  rc = file->write(0, bytes.data(), bytes.size(), &done);
  // A short write can come back as kOk; without this check a truncated file would replace the old
  // one.
  if (rc == kOk && done != bytes.size()) rc = kDiskFull;
  if (rc == kOk) rc = file->sync();
  // Closed before the rename or the removal, so that neither acts on a file still held open with
  // writers denied.
  file.reset();
  if (rc == kOk) rc = fs.rename(part, name);
  if (rc != kOk) {
    (void)fs.remove(part);
    return rc;
  }
  // The rename changes the directory, which needs its own sync for the new name to survive a
  // crash.
  return fs.syncDirectory(platform::parentDirectory(name));
}

int printTo(platform::FileSystem& fs, const std::string& output, std::ostream& out, std::ostream& err,
            const std::function<int(std::ostream&)>& command) {
  if (output == kStandardStream) return command(out);
  std::ostringstream whole;
  // A failed command's buffered text is dropped and its own status passed on.
  if (const int status = command(whole); status != 0) return status;
  if (const int code = writeOutput(fs, output, whole.str(), out); code != kOk) {
    err << describeFailure(output, code) << '\n';
    return kExitFailure;
  }
  return 0;
}

template <typename Record>
bool loadRecords(platform::FileSystem& fs, const std::string& path, std::vector<Record>* records,
                 std::string* error) {
  std::string text;
  if (const int rc = readWholeFile(fs, path, &text); rc != kOk) {
    *error = describeFailure(path, rc);
    return false;
  }
  if (!parseRecordLines(text, records, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

template <typename Record>
bool loadOneRecord(platform::FileSystem& fs, const std::string& path, Record* record, std::string* error) {
  std::vector<Record> records;
  if (!loadRecords(fs, path, &records, error)) return false;
  // An empty or blank file gives 0 records and is refused too; *record is assigned only past this
  // check.
  if (records.size() != 1) {
    *error = path + ": holds " + std::to_string(records.size()) + " records; expected one " +
             std::string(JsonForm<Record>::kWhat) + " record";
    return false;
  }
  *record = records.front();
  return true;
}

// The template bodies are visible only in this source file, so a caller needing another record
// type must have its instantiation added here or it will not link.
template bool loadRecords(platform::FileSystem&, const std::string&, std::vector<records::LetterRecord>*,
                          std::string*);
template bool loadOneRecord(platform::FileSystem&, const std::string&, records::MessageRecord*, std::string*);
template bool loadOneRecord(platform::FileSystem&, const std::string&, records::SetupRecord*, std::string*);

}  // namespace vorka::cli
