#include "textfile/script_file.h"

#include <cstring>
#include <string>

#include "platform/errors.h"
#include "records/fixed_string.h"

namespace vorka::textfile {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

ScriptFile::ScriptFile(platform::FileSystem& fs) : fs_(fs) {}

ScriptFile::~ScriptFile() {
  if (isOpen()) (void)close();
}

int ScriptFile::nameToPath(std::string_view name, std::string* path) {
  const std::string_view clipped = records::clip(name);
  if (clipped.empty()) return kInvalidFilename;
  // The operating system would end the name at a NUL byte and reach another file.
  if (clipped.find('\0') != std::string_view::npos) return kPathNotFound;
  *path = platform::nativePath(clipped);
  if (path->empty()) return kPathNotFound;
  return kOk;
}

int ScriptFile::create(std::string_view name) {
  if (isOpen()) return kFileAlreadyOpen;
  std::string path;
  if (const int rc = nameToPath(name, &path); rc != kOk) return rc;
  std::unique_ptr<platform::File> file;
  const platform::OpenMode mode{platform::Access::kReadWrite, platform::Sharing::kDenyAll,
                                platform::Disposition::kCreateOrTruncate};
  return fs_.open(path, mode, &file);
}

int ScriptFile::open(std::string_view name) {
  if (isOpen()) return kFileAlreadyOpen;
  std::string path;
  if (const int rc = nameToPath(name, &path); rc != kOk) return rc;
  std::unique_ptr<platform::File> file;
  const platform::OpenMode mode{platform::Access::kReadWrite, platform::Sharing::kDenyWrite,
                                platform::Disposition::kOpenExisting};
  if (const int rc = fs_.open(path, mode, &file); rc != kOk) return rc;
  std::uint64_t length = 0;
  if (const int rc = file->length(&length); rc != kOk) return rc;
  file_ = std::move(file);
  buffer_.assign(kBufferSize, '\0');
  bufferStart_ = length;
  bufferUsed_ = 0;
  endChecked_ = false;
  unforced_ = true;  // the first FLUSH forces the file whatever was appended (a CREATE may have cut it)
  return kOk;
}

int ScriptFile::append(const records::ScriptLineRecord& record) {
  return append(record.OUTPUTLINE.view());
}

int ScriptFile::append(std::string_view recordImage) {
  if (!isOpen()) return kFileNotOpen;
  if (!endChecked_) {
    endChecked_ = true;
    // Only the first append can find the marker: nothing is buffered yet, so the file's last
    // byte is at knownLength() - 1.
    if (knownLength() > 0) {
      char last = 0;
      std::size_t done = 0;
      if (const int rc = file_->read(knownLength() - 1, &last, 1, &done); rc != kOk) return rc;
      if (done == 1 && last == kCtrlZ) --bufferStart_;
    }
  }
  const std::string_view text = records::clip(recordImage.substr(0, records::ScriptLineRecord::kSize));
  if (const int rc = writeBuffered(text); rc != kOk) return rc;
  return writeBuffered(kLineEnd);
}

int ScriptFile::writeBuffered(std::string_view bytes) {
  // A record is at most half the buffer, so after one write-out the bytes always fit.
  if (bytes.size() > kBufferSize - bufferUsed_) {
    if (const int rc = writeBufferOut(); rc != kOk) return rc;
  }
  std::memcpy(buffer_.data() + bufferUsed_, bytes.data(), bytes.size());
  bufferUsed_ += bytes.size();
  return kOk;
}

// Writes the buffered bytes at their offset and empties the buffer. On failure the buffer keeps
// its bytes, so a later flush writes them again at the same offset rather than leaving a gap.
int ScriptFile::writeBufferOut() {
  if (bufferUsed_ == 0) return kOk;
  std::size_t done = 0;
  if (const int rc = file_->write(bufferStart_, buffer_.data(), bufferUsed_, &done); rc != kOk) return rc;
  if (done != bufferUsed_) return kAccessDenied;
  bufferStart_ += bufferUsed_;
  bufferUsed_ = 0;
  unforced_ = true;
  return kOk;
}

int ScriptFile::flush() {
  if (!isOpen()) return kFileNotOpen;
  if (const int rc = writeBufferOut(); rc != kOk) return rc;
  // A CLOSE right after a FLUSH finds nothing new to force: the file is not forced twice.
  if (!unforced_) return kOk;
  if (const int rc = file_->sync(); rc != kOk) return rc;
  unforced_ = false;
  return kOk;
}

int ScriptFile::close() {
  if (!isOpen()) return kFileNotOpen;
  const int rc = flush();
  file_.reset();
  buffer_.clear();
  buffer_.shrink_to_fit();
  bufferStart_ = 0;
  bufferUsed_ = 0;
  endChecked_ = false;
  unforced_ = false;
  return rc;
}

int ScriptFile::positionAtStart() {
  return isOpen() ? kOk : kFileNotOpen;
}

int ScriptFile::enterStreamingMode() {
  return kUnsupportedFileDriverFunction;
}

}  // namespace vorka::textfile
