// The script text file: the line-oriented file through which generation writes a Quake script.
// Each appended record becomes its bytes without trailing spaces, then CR LF, collected in a
// 2048-byte buffer so that the operating system sees one write per full buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "records/records.h"

namespace vorka::textfile {

// One script file, used in this order: create, open, append per line, flush, close. Every
// operation returns an error code of platform/errors.h (0 for success).
//
// Names are Windows style as the records hold them (trailing spaces are ignored); native paths
// pass unchanged. A name of any length is used whole.
//
// Durability contract: flush and close return 0 only when every byte appended so far has been
// written and the file has been forced to disk; otherwise the first error met.
class ScriptFile {
 public:
  // The larger of 1024 and twice the record length.
  static constexpr std::size_t kBufferSize = 2 * records::ScriptLineRecord::kSize;
  static constexpr char kCtrlZ = 26;

  explicit ScriptFile(platform::FileSystem& fs);
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;
  // Closes a file left open (flushing it); the result is lost, so callers close themselves.
  ~ScriptFile();

  // Creates the file, or empties an existing one, and closes it again. The file is held with
  // sharing "deny all" for that moment. REQUIRES: the file is not open (else 52).
  [[nodiscard]] int create(std::string_view name);
  // Opens the existing file for reading and writing; others may read, not write, meanwhile.
  // REQUIRES: the file is not open (else 52).
  [[nodiscard]] int open(std::string_view name);
  // Appends one line: `recordImage` (at most its first 1024 bytes, the record's width) without
  // trailing spaces, then CR LF. On the first append after an open of a non-empty file whose last
  // byte is Ctrl-Z, the line overwrites that byte. A short write gives 5; the line may then be
  // partly in the file.
  [[nodiscard]] int append(std::string_view recordImage);
  [[nodiscard]] int append(const records::ScriptLineRecord& record);
  // Writes the buffer out and forces the file to disk.
  [[nodiscard]] int flush();
  // Flushes, then closes the file and discards the writer state, whatever the flush gave.
  [[nodiscard]] int close();

  // Positions at the start of the file for reading. Nothing reads a script back and appends
  // always go to the end, so this has no effect. REQUIRES: the file is open (else 37).
  [[nodiscard]] int positionAtStart();
  // Streaming mode is not supported by this layer: always 80.
  [[nodiscard]] int enterStreamingMode();

  bool isOpen() const { return file_ != nullptr; }
  // The file length as the writer knows it: the length at open plus every byte appended.
  std::uint64_t knownLength() const { return bufferStart_ + bufferUsed_; }

 private:
  [[nodiscard]] int writeBuffered(std::string_view bytes);
  [[nodiscard]] int writeBufferOut();
  [[nodiscard]] static int nameToPath(std::string_view name, std::string* path);

  platform::FileSystem& fs_;
  std::unique_ptr<platform::File> file_;
  std::vector<char> buffer_;
  // The buffer holds the bytes of the file from bufferStart_ on; bufferUsed_ of them are
  // not yet written. Appends go to the end, so the write position is always bufferUsed_.
  std::uint64_t bufferStart_ = 0;
  std::size_t bufferUsed_ = 0;
  bool endChecked_ = false;  // the Ctrl-Z check of the first append after open is done
  bool unforced_ = false;    // bytes were written since the last force to disk
};

}  // namespace vorka::textfile
