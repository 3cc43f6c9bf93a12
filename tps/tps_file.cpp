/*
 * Runs the operations on one table of a TPS file: opening and creating it, reading its records in
 * sequence, counting, adding and committing. openFile() stacks a pager, a record store and a
 * statistics cache on the open file, and release() takes them down again. Operations on the open
 * table first check that the file is open and free of recorded corruption, then bracket their
 * pager work with beginAccess() and endAccess(). Codes from the lower layers pass through
 * result(), which fills the error fields and drops uncommitted changes on a 90. commitPolicy()
 * then decides whether the operation ends in a commit or joins a batch.
 */
#include "tps/tps_file.h"

#include <algorithm>

#include "platform/errors.h"
#include "platform/paths.h"
#include "tps/create_table.h"
#include "tps/format.h"
#include "tps/key_entries.h"
#include "tps/pager.h"
#include "tps/table_records.h"

namespace vorka::tps {
namespace {

constexpr std::string_view kCorruptionText = "Possible data corruption in file ";
constexpr std::size_t kMaxDefinitionBlocks = 0x10000;  // block numbers are 16-bit

// Drops trailing spaces only; a name made up of spaces becomes empty.
std::string clipped(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

Pager::Locking lockingFor(LockMode mode) {
  switch (mode) {
    case LockMode::kShared:
      return Pager::Locking::kShared;
    case LockMode::kProtected:
      return Pager::Locking::kProtected;
    case LockMode::kExclusive:
      break;
  }
  return Pager::Locking::kExclusive;
}

}  // namespace

// The low two bits of the access mode choose reading or writing, bits 4 to 6 the sharing. A
// sharing value without a case of its own denies everything to others.
platform::OpenMode openModeFor(std::uint8_t accessMode) {
  platform::OpenMode mode;
  // The driver reads every file it opens (header, pages), so write access opens for both.
  mode.access = (accessMode & 0x03) == kAccessRead ? platform::Access::kRead : platform::Access::kReadWrite;
  switch (accessMode & 0x70) {
    case kShareCompatibility:
    case kShareDenyNone:
      mode.sharing = platform::Sharing::kDenyNone;
      break;
    case kShareDenyWrite:
      mode.sharing = platform::Sharing::kDenyWrite;
      break;
    case kShareDenyRead:
      mode.sharing = platform::Sharing::kDenyRead;
      break;
    default:
      mode.sharing = platform::Sharing::kDenyAll;
      break;
  }
  mode.disposition = platform::Disposition::kOpenExisting;
  return mode;
}

// Looks at the sharing bits only. Denying read and denying all both give the exclusive mode, as
// does a value without a case.
LockMode lockModeFor(std::uint8_t accessMode) {
  switch (accessMode & 0x70) {
    case kShareCompatibility:
    case kShareDenyNone:
      return LockMode::kShared;
    case kShareDenyWrite:
      return LockMode::kProtected;
    default:
      return LockMode::kExclusive;
  }
}

// The system collation set here holds only until openTable() finds a collation record in the file.
TpsFile::TpsFile(platform::FileSystem& fs, std::string_view name, Declaration declaration)
    : fs_(fs), name_(name), declared_(true), declaration_(std::move(declaration)) {
  buffer_.assign(declaration_.recordLength, 0);
  collation_ = systemCollation(declaration_.oem);
}

// Without a declaration the record buffer stays empty until openTable() has parsed the stored
// definition and knows the record length.
TpsFile::TpsFile(platform::FileSystem& fs, std::string_view name) : fs_(fs), name_(name), declared_(false) {
  collation_ = systemCollation();
}

TpsFile::~TpsFile() {
  release();
}

// The order matters: the statistics refer to the store, the store to the pager and the pager to
// the file, so each goes before what it refers to. No commit is made here; callers that want to
// keep changes commit first. The error fields are left alone, so a failure can still be read after
// the object has closed.
void TpsFile::release() {
  statistics_.reset();
  store_.reset();
  pager_.reset();
  file_.reset();
  writeAccess_ = false;
  streaming_ = false;
  commitOnce_ = false;
  operations_ = 0;
  position_.reset();
}

int TpsFile::succeed() {
  errorCode_ = kOk;
  errorText_.clear();
  errorFile_.clear();
  fileErrorText_.clear();
  return kOk;
}

// Until openFile() has resolved the name, the error names the file as the caller gave it, without
// trailing spaces.
int TpsFile::fail(int code) {
  errorCode_ = code;
  errorText_ = std::string(vorka::errorText(code));
  errorFile_ = resolved_.displayName.empty() ? clipped(name_) : resolved_.displayName;
  fileErrorText_.clear();
  return code;
}

// Gives 0 while no pager exists, so it can be called on a closed object.
int TpsFile::corruptionStatus() const {
  return pager_ ? pager_->corruptionStatus() : 0;
}

// Every code an operation returns passes here. A corruption recorded in the open file (by the
// pager, the tree or the table layer, see Pager::corrupt) becomes 90 with its status as the
// error text, and every change since the last commit is dropped; so is a 90 that the table layer
// returns without a status (a change refused before anything was stored). Other codes are
// reported as they are.
int TpsFile::result(int code) {
  if (code == kOk) return kOk;
  if (code != kFileSystemError || !pager_) return fail(code);
  // The status is read after the drop, so this relies on Pager::dropChanges() leaving it in place.
  dropChanges();
  const int status = pager_->corruptionStatus();
  if (status == 0) return fail(code);
  // Example: status 1602 is returned as code 90 with the error text "1602".
  errorCode_ = kFileSystemError;
  errorText_ = std::to_string(status);
  errorFile_ = resolved_.displayName;
  fileErrorText_ =
      errorFile_.empty() ? std::string("TPS File Driver Error") : std::string(kCorruptionText) + errorFile_;
  return kFileSystemError;
}

// A corruption that the file object itself finds in a record it reads.
int TpsFile::corrupt(int status) {
  return result(pager_->corrupt(status));
}

int TpsFile::openFile(platform::Disposition disposition, std::uint8_t accessMode) {
  // Clears the name of an earlier open, so that a failure to resolve the new one is not reported
  // under the old file.
  resolved_ = ResolvedName{};
  commitFailedLate_ = false;
  commitDurable_ = false;
  ResolvedName resolved;
  if (int code = resolveFileName(fs_, name_, &resolved); code != kOk) return fail(code);
  resolved_ = std::move(resolved);
  if (declared_) {
    if (int code = checkDeclaration(declaration_); code != kOk) return fail(code);
  }
  const bool writeAccess = (accessMode & 0x03) != kAccessRead;
  // Has to be asked before the open, which may create the file. commitNow() uses the answer to
  // sync the directory after the first successful commit.
  newDirectoryEntry_ = disposition != platform::Disposition::kOpenExisting && !fs_.exists(resolved_.path);
  platform::OpenMode mode = openModeFor(accessMode);
  mode.disposition = disposition;
  if (int code = fs_.open(resolved_.path, mode, &file_); code != kOk) {
    file_.reset();
    return fail(code);
  }
  lockMode_ = lockModeFor(accessMode);
  pager_ = std::make_unique<Pager>(*file_, writeAccess, lockingFor(lockMode_));
  store_ = std::make_unique<PagerRecords>(*pager_);
  // Table 0 stands in until the real number is known; open() and recreateTable() then call
  // setTable().
  statistics_ = std::make_unique<TableStatistics>(*store_, 0);
  // When this fails, the pager and file are still in place, and the callers release them.
  return result(pager_->open());
}

int TpsFile::open(std::uint8_t accessMode) {
  if (corruptionStatus() != 0) return result(kFileSystemError);
  if (isOpen()) return fail(kFileAlreadyOpen);
  int code = openFile(platform::Disposition::kOpenExisting, accessMode);
  // A file that is new to the pager or has no tree cannot hold the table, so it is reported as not
  // found.
  if (code == kOk && (pager_->isNew() || !pager_->hasTree())) code = fail(kFileNotFound);
  if (code == kOk) {
    code = result(pager_->beginAccess());
    if (code == kOk) code = openTable();
    pager_->endAccess();
  }
  if (code != kOk) {
    // A failed OPEN leaves the object closed; the corruption it found is reported, not kept.
    release();
    return code;
  }
  writeAccess_ = (accessMode & 0x03) != kAccessRead;
  statistics_->setTable(table_);
  streaming_ = false;
  position_.reset();
  currentRecord_ = 0;
  return succeed();
}

// Collects the definition in one of two ways. With untilMissing it reads until a block is missing
// or short, which gives the true length; otherwise it gives exactly `blocks` full blocks, padded
// with zeros. A definition of 1300 bytes is stored as 512 + 512 + 276: the first way returns 1300
// bytes, the second, asked for 3 blocks, 1536.
int TpsFile::readStoredDefinition(std::size_t blocks, bool untilMissing, Bytes* stream) {
  stream->clear();
  for (std::size_t b = 0; b < kMaxDefinitionBlocks && (untilMissing || b < blocks); ++b) {
    std::optional<Record> block;
    if (int code = result(pager_->find(definitionKey(table_, static_cast<std::uint16_t>(b)), &block));
        code != kOk) {
      return code;
    }
    if (!block) {
      if (untilMissing) break;
      stream->resize(stream->size() + kDefinitionBlockSize, 0);  // a missing block reads as zeros
      continue;
    }
    ByteSpan data = block->data().first(std::min(block->data().size(), kDefinitionBlockSize));
    stream->insert(stream->end(), data.begin(), data.end());
    if (data.size() < kDefinitionBlockSize) {
      if (untilMissing) break;  // the last block holds the rest of the stream
      stream->resize(stream->size() + kDefinitionBlockSize - data.size(), 0);
    }
  }
  return kOk;
}

// Goes from the table name to its number, then to the definition and the collation, since the
// later keys are built from the number. The caller must have begun pager access.
int TpsFile::openTable() {
  std::optional<Record> name;
  if (int code = result(pager_->find(tableNameKey(resolved_.table), &name)); code != kOk) return code;
  if (!name) return fail(kFileNotFound);
  if (name->data().size() < 4) return corrupt(kBadTableNameRecord);
  table_ = getBig32(name->data().first(4));

  Bytes stored;
  if (declared_) {
    const std::size_t length = serialiseDefinition(declaration_).size();
    // Rounds up to whole blocks: 1300 bytes give (1300 + 511) / 512 = 3.
    const std::size_t blocks = (length + kDefinitionBlockSize - 1) / kDefinitionBlockSize;
    if (int code = readStoredDefinition(blocks, false, &stored); code != kOk) return code;
    if (!definitionMatches(declaration_, stored)) return fail(kInvalidRecordDeclaration);
  } else {
    if (int code = readStoredDefinition(0, true, &stored); code != kOk) return code;
    Declaration parsed;
    if (int code = parseDefinition(stored, &parsed); code != kOk) return fail(code);
    // The stored definition drives the record buffer and the dump: it must pass the same checks.
    if (int code = checkDeclaration(parsed); code != kOk) return fail(code);
    declaration_ = std::move(parsed);
  }

  std::optional<Record> collation;
  if (int code = result(pager_->find(collationKey(table_), &collation)); code != kOk) return code;
  if (collation) {
    if (!decodeCollation(collation->data(), &collation_)) return corrupt(kBadCollationRecord);
    // The stored collation decides the character set flag, even over the one the caller declared.
    declaration_.oem = collation_.oem;
  } else {
    collation_ = systemCollation(declaration_.oem);
  }
  // Sized last, once the declaration is settled; next() accepts only data records of exactly this
  // size.
  buffer_.assign(declaration_.recordLength, 0);
  return kOk;
}

int TpsFile::close() {
  if (!isOpen()) return fail(kFileNotOpen);
  if (corruptionStatus() != 0) {
    // After a corruption nothing of the abandoned batch is written.
    pager_->dropChanges();
    release();
    return succeed();
  }
  // The cut runs only after a successful commit, but the object closes in either case. succeed()
  // is kept for the good path because it would erase the error.
  int code = commitNow();
  if (code == kOk) code = result(pager_->cut());
  release();
  return code != kOk ? code : succeed();
}

int TpsFile::abandon() {
  if (!isOpen()) return fail(kFileNotOpen);
  dropChanges();
  release();
  return succeed();
}

int TpsFile::set() {
  if (!isOpen()) return fail(kFileNotOpen);
  if (corruptionStatus() != 0) return result(kFileSystemError);
  // The 5-byte prefix is shorter than the 9-byte keys that begin with it and so sorts before them
  // all; the first next() therefore lands on the table's first data record.
  position_ = tablePrefix(table_, kDataKind);
  // succeed() runs before the commit, so an error from the commit is not wiped out.
  return commitPolicy(succeed());
}

int TpsFile::next() {
  if (!isOpen()) return fail(kFileNotOpen);
  if (corruptionStatus() != 0) return result(kFileSystemError);
  if (!position_) return commitPolicy(fail(kRecordNotAvailable));
  int code = result(pager_->beginAccess());
  // The record is read where the tree holds it, before anything else calls on the pager.
  const Record* record = nullptr;
  if (code == kOk) code = result(pager_->nextAfter(*position_, &record));
  // The following record may belong to another record kind or another table; that is the normal
  // end of the sequence, not an error in the file.
  const bool ofTable = code == kOk && record && hasPrefix(record->key(), tablePrefix(table_, kDataKind));
  // The size test has to come before the copy, which would otherwise run past the end of the
  // buffer.
  const bool sound =
      ofTable && record->keyLength == kDataKeyLength && record->data().size() == buffer_.size();
  if (sound) {
    std::copy(record->data().begin(), record->data().end(), buffer_.begin());
    // The full key becomes the new position, so the next call continues after this record.
    // `record` points into the tree, so everything needed from it is copied before endAccess().
    position_->assign(record->key().begin(), record->key().end());
    currentRecord_ = getBig32(record->key().subspan(kTablePrefixLength, 4));
  }
  pager_->endAccess();
  if (code != kOk) return code;
  if (sound) return commitPolicy(succeed());
  // A record under the table's data prefix but of the wrong shape is reported as corruption and
  // not skipped.
  if (ofTable) return corrupt(kBadDataRecord);
  position_.reset();  // the sequence has ended; a new SET is needed
  return commitPolicy(fail(kRecordNotAvailable));
}

int TpsFile::records(std::uint32_t* count) {
  *count = 0;
  if (!isOpen()) return fail(kFileNotOpen);
  if (corruptionStatus() != 0) return result(kFileSystemError);
  int code = result(pager_->beginAccess());
  if (code == kOk) {
    // In write state the count includes the additions not yet committed.
    Statistics* statistics = nullptr;
    const int rc = statistics_->get(kStatisticsOfData, &statistics);
    // kAccessDenied means that the table has no statistics record; the count then stays 0 and the
    // call succeeds.
    if (rc == kOk) {
      *count = statistics->count;
    } else if (rc != kAccessDenied) {
      code = result(rc);
    }
    // Outside write state the value is not kept, so the next call loads it from the store again
    // and can see a count changed by another process.
    if (!pager_->inWriteState()) statistics_->forget();
  }
  pager_->endAccess();
  return code != kOk ? code : commitPolicy(kOk);
}

int TpsFile::stream() {
  if (!isOpen()) return fail(kFileNotOpen);
  if (corruptionStatus() != 0) return result(kFileSystemError);
  streaming_ = true;
  return commitPolicy(succeed());
}

// Ends both kinds of batching and commits at once, without asking commitPolicy().
int TpsFile::flush() {
  if (!isOpen()) return fail(kFileNotOpen);
  if (corruptionStatus() != 0) return result(kFileSystemError);
  streaming_ = false;
  commitOnce_ = false;
  operations_ = 0;
  if (int code = commitNow(); code != kOk) return code;
  return succeed();
}

// Builds the table in write state and leaves it uncommitted: create() commits it straight away,
// createForRewrite() leaves it pending.
int TpsFile::recreateTable() {
  int code = result(pager_->beginAccess());
  if (code == kOk) code = result(pager_->enterWriteState());
  if (code == kOk) {
    std::uint32_t table = 0;
    code = result(createTable(*store_, resolved_.table, declaration_, &table));
    table_ = table;
  }
  pager_->endAccess();
  if (code != kOk) return code;
  collation_ = systemCollation(declaration_.oem);
  // Also forgets entries cached under the previous table number.
  statistics_->setTable(table_);
  buffer_.assign(declaration_.recordLength, 0);
  return kOk;
}

int TpsFile::create() {
  if (corruptionStatus() != 0) return result(kFileSystemError);
  if (!declaration_.createAttribute) return fail(kNoCreateAttribute);
  if (isOpen()) return fail(kFileAlreadyOpen);
  // The file is opened denying write to others, like every open of this system.
  int code = openFile(platform::Disposition::kOpenOrCreate, kSystemAccessMode);
  if (code == kOk) code = recreateTable();
  if (code == kOk) code = commitNow();
  if (code == kOk) code = result(pager_->cut());
  // openFile() can fail before it makes a pager, hence the test.
  if (pager_) pager_->dropChanges();  // nothing is left pending after a failure
  release();
  return code != kOk ? code : succeed();
}

// Leaves the object open with the new table still uncommitted. Since commitOnce_ holds back the
// commits of commitPolicy(), the table and the records added to it reach the file together at
// flush() or close(), while abandon() drops them all.
int TpsFile::createForRewrite() {
  if (corruptionStatus() != 0) return result(kFileSystemError);
  if (!declaration_.createAttribute) return fail(kNoCreateAttribute);
  if (isOpen()) return fail(kFileAlreadyOpen);
  int code = openFile(platform::Disposition::kOpenOrCreate, kSystemAccessMode);
  if (code == kOk) code = recreateTable();
  if (code != kOk) {
    if (pager_) pager_->dropChanges();
    release();
    return code;
  }
  writeAccess_ = true;
  streaming_ = true;
  commitOnce_ = true;
  operations_ = 0;
  position_.reset();
  currentRecord_ = 0;
  return succeed();
}

int TpsFile::add() {
  if (!isOpen()) return fail(kFileNotOpen);
  if (corruptionStatus() != 0) return result(kFileSystemError);
  if (!writeAccess_) return fail(kAccessDenied);
  int code = result(pager_->beginAccess());
  if (code == kOk) code = addRecord();
  pager_->endAccess();
  // Access ends before the policy may start a commit. A refused addition passes through here too
  // and counts as an operation.
  return commitPolicy(code);
}

int TpsFile::addRecord() {
  // Write state first: in shared mode it brings the header and pages of other processes' commits.
  if (int code = result(pager_->enterWriteState()); code != kOk) return code;
  std::uint32_t number = 0;
  // The number comes first because both the key entries and the data key contain it.
  if (int code = result(pager_->issueNumber(&number)); code != kOk) return code;
  const KeyedTable keyed{*store_, *statistics_, table_, declaration_, collation_};
  // Key entries go in before the data record, so an addition that a key refuses returns before any
  // data record is stored.
  if (int code = addKeyEntries(keyed, buffer_, number); code != kOk) return result(code);
  // The data record is built in place (key, then the buffer) and handed over without a copy.
  std::uint8_t key[kDataKeyLength];
  // Same layout as dataKey(): table 1 and record 2 give 00 00 00 01 F3 00 00 00 02.
  putBig32(key, table_);
  key[4] = kDataKind;
  putBig32(key + 5, number);
  Record data;
  data.bytes.reserve(kDataKeyLength + buffer_.size());
  data.bytes.assign(std::begin(key), std::end(key));
  data.bytes.insert(data.bytes.end(), buffer_.begin(), buffer_.end());
  data.keyLength = kDataKeyLength;
  if (int code = result(pager_->insertRecord(std::move(data))); code != kOk) return code;
  Statistics* statistics = nullptr;
  if (int code = statistics_->get(kStatisticsOfData, &statistics); code != kOk) {
    if (code == kAccessDenied) {
      // The table lost its statistics (removed by another process): take the addition back.
      code = result(pager_->removeRecord(key, nullptr));
      if (code == kOk) code = result(removeKeyEntries(keyed, buffer_, number));
      if (code == kOk) code = fail(kAccessDenied);
      return code;
    }
    return result(code);
  }
  statistics->count += 1;
  // Without this mark flush() would not write the new count back.
  statistics_->touch(kStatisticsOfData);
  currentRecord_ = number;
  return succeed();
}

// Both have to go together: cached counts that outlived the dropped pages would include records
// that are no longer there.
void TpsFile::dropChanges() {
  pager_->dropChanges();
  statistics_->forget();
}

int TpsFile::commitNow() {
  if (!pager_->inWriteState() && !statistics_->pending()) return kOk;
  // The statistics are written through the store first, so that they belong to the same commit as
  // the records they count.
  if (int code = statistics_->flush(); code != kOk) {
    const int reported = result(code);
    // result() drops the changes only for a 90; this covers the other codes.
    dropChanges();
    return reported;
  }
  const int code = pager_->commit();
  // Both flags are taken before result(), which may drop the pager's changes.
  commitFailedLate_ = code != kOk && pager_->commitFailedLate();
  commitDurable_ = code == kOk || pager_->commitDurable();
  statistics_->forget();
  operations_ = 0;
  if (code != kOk) return result(code);
  // A newly created file also needs its directory entry synced. The flag is cleared only on
  // success, so a later commit that gets this far tries again.
  if (newDirectoryEntry_) {
    if (int synced = fs_.syncDirectory(platform::parentDirectory(resolved_.path)); synced != kOk) {
      return fail(synced);
    }
    newDirectoryEntry_ = false;
  }
  return kOk;
}

// Without streaming, each operation that ends here commits. While streaming, a commit waits until
// kCommitPages pages are dirty or kCommitOperations operations have run, and with commitOnce_
// neither limit applies. After a corruption nothing is committed.
int TpsFile::commitPolicy(int code) {
  if (!isOpen() || corruptionStatus() != 0) return code;
  ++operations_;
  if (streaming_ &&
      (commitOnce_ || (pager_->dirtyPageCount() < kCommitPages && operations_ < kCommitOperations))) {
    return code;
  }
  operations_ = 0;
  const int committed = commitNow();
  // The operation's own code takes precedence over that of the commit. A successful commitNow()
  // leaves the error fields alone, so the end of the sequence reported by next() can still be
  // read.
  return code != kOk ? code : committed;
}

}  // namespace vorka::tps
