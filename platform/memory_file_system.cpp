/*
 * Keeps a tree of files in maps and byte vectors and simulates what a power cut would leave of it.
 * Names lead to shared nodes, and an open File holds both its node and the common state, so it
 * goes on working after its name is removed or the file system object is destroyed. Writes change
 * a node's current bytes and mark blocks dirty; syncing a file copies those blocks to its durable
 * bytes, while syncing a directory copies names. A power cut rebuilds names and contents from the
 * durable side and raises an epoch that cuts off the Files opened earlier.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <set>
#include <vector>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/sharing.h"

namespace vorka::platform {
namespace {

constexpr std::uint64_t kBlock = 256;
constexpr std::uint64_t kLockLimit = std::uint64_t{1} << 62;

// Lock ranges are those the system's files accept: not empty, ending below 2^62.
bool lockRangeValid(std::uint64_t offset, std::uint64_t length) {
  // The offset is tested first so that the subtraction cannot wrap, and a range that passes can be
  // added up without overflow. At offset 2^62 - 1 a length of 1 passes and a length of 2 does not.
  return length != 0 && offset < kLockLimit && length <= kLockLimit - offset;
}

// One file's contents, apart from its names: several names, current or durable, may lead to the
// same node. Share modes and locks live here too, so they follow the file through a rename.
struct Node {
  std::vector<unsigned char> current;
  std::vector<unsigned char> durable;
  std::vector<bool> dirty;  // per block: written or cut since the last sync

  struct Opener {
    // The address of the open File, used only to tell owners apart and never followed.
    const void* owner;
    Access access;
    Sharing sharing;
  };
  std::vector<Opener> opens;

  struct Range {
    const void* owner;
    // Half-open: `end` is the first byte after the range.
    std::uint64_t begin;
    std::uint64_t end;
  };
  std::vector<Range> locks;

  // Marks the blocks touched by the half-open range. For 200 to 600 the last block is 599 / 256 =
  // 2, so blocks 0, 1 and 2 are marked. An empty range has to return early, since `end - 1` would
  // wrap at 0.
  void markDirty(std::uint64_t begin, std::uint64_t end) {
    if (end <= begin) return;
    std::size_t last = static_cast<std::size_t>((end - 1) / kBlock);
    if (dirty.size() <= last) dirty.resize(last + 1, false);
    for (std::size_t b = static_cast<std::size_t>(begin / kBlock); b <= last; ++b) dirty[b] = true;
  }

  // The current content becomes durable. Only dirty blocks can differ between the two.
  void makeDurable() {
    // Resizing first takes off a cut tail and makes room for growth; bytes added here lie in dirty
    // blocks, because every change of length marks the range between the old and new lengths.
    durable.resize(current.size());
    for (std::size_t b = 0; b < dirty.size(); ++b) {
      if (!dirty[b]) continue;
      std::size_t begin = b * kBlock;
      // Blocks from here on were cut off, and the resize above has already dropped them.
      if (begin >= current.size()) break;
      std::size_t end = std::min(current.size(), begin + kBlock);
      std::memcpy(durable.data() + begin, current.data() + begin, end - begin);
    }
    dirty.clear();
  }
};

using Entries = std::map<std::string, std::shared_ptr<Node>>;

}  // namespace

struct MemoryFileSystem::State {
  Options options;
  Entries entries;          // the names as they are now
  // Points to the same nodes as `entries`, so a durable name alone does not save a file's bytes:
  // with its contents never synced, the file comes back empty.
  Entries durable_entries;  // the names as last forced to disk
  std::set<std::string> directories{"/"};
  std::string current_directory = "/";
  std::uint64_t epoch = 0;  // raised by every power cut

  // `path` made absolute and folded, without a trailing slash (except the root).
  std::string absolute(const std::string& name) const {
#ifdef _WIN32
    const std::string path = slashSeparated(name);
#else
    const std::string& path = name;
#endif
    // Joined without a doubled slash, which Windows would read as a network name.
    std::string full = !path.empty() && path.front() == '/' ? foldPath(path)
                       : current_directory == "/"           ? foldPath("/" + path)
                                                            : foldPath(current_directory + "/" + path);
    // The maps are keyed by this form, so "/a/" and "/a" must give one key. An empty name comes
    // out as the current directory.
    if (full.size() > 1 && full.back() == '/') full.pop_back();
    return full;
  }

  // Makes the names inside `directory` durable as they are now.
  void syncNames(const std::string& directory) {
    // Old names go first, so that a name removed or renamed away since the last sync does not
    // survive beside the new ones. Only direct children count, not names in subdirectories.
    std::erase_if(durable_entries,
                  [&](const auto& entry) { return parentDirectory(entry.first) == directory; });
    for (const auto& [name, node] : entries) {
      if (parentDirectory(name) == directory) durable_entries[name] = node;
    }
  }
};

namespace {

class MemoryFile final : public File {
 public:
  // The epoch is copied at opening and compared on each call. Registering the share mode is left
  // to open(), which needs the finished object's address.
  MemoryFile(std::shared_ptr<MemoryFileSystem::State> state, std::shared_ptr<Node> node, Access access)
      : state_(std::move(state)), node_(std::move(node)), access_(access), epoch_(state_->epoch) {}

  ~MemoryFile() override {
    // After a power cut there is nothing to release: powerCut() has emptied these lists for every
    // node that still has a name.
    if (!alive()) return;
    std::erase_if(node_->opens, [this](const Node::Opener& o) { return o.owner == this; });
    std::erase_if(node_->locks, [this](const Node::Range& r) { return r.owner == this; });
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int read(std::uint64_t offset, void* data, std::size_t size, std::size_t* done) override {
    *done = 0;
    if (!alive()) return kInputOutputError;
    if (!readsData(access_)) return kAccessDenied;
    const auto& bytes = node_->current;
    // Reading at or past the end succeeds with `*done` at 0; a read across the end is shortened to
    // the bytes that exist.
    if (offset >= bytes.size()) return kOk;
    std::size_t count = std::min<std::uint64_t>(size, bytes.size() - offset);
    std::memcpy(data, bytes.data() + offset, count);
    *done = count;
    return kOk;
  }

  int write(std::uint64_t offset, const void* data, std::size_t size, std::size_t* done) override {
    *done = 0;
    if (!alive()) return kInputOutputError;
    if (!writesData(access_)) return kAccessDenied;
    // An empty write never lengthens the file, even at an offset past its end.
    if (size == 0) return kOk;
    if (offset > MemoryFileSystem::kMaxFileLength || size > MemoryFileSystem::kMaxFileLength - offset) {
      return kDiskFull;
    }
    // Growth comes before the copy, so running out of memory leaves the contents as they were. A
    // gap between the old end and `offset` is filled with zeros and marked dirty by resize().
    if (int code = resize(std::max<std::uint64_t>(node_->current.size(), offset + size)); code != kOk)
      return code;
    std::memcpy(node_->current.data() + offset, data, size);
    node_->markDirty(offset, offset + size);
    *done = size;
    return kOk;
  }

  int sync() override {
    if (!alive()) return kInputOutputError;
    node_->makeDurable();
    if (state_->options.sync_makes_name_durable) {
      // Names are found by node, so a file renamed since it was opened gets its new name recorded.
      // The old durable name is not erased here; that takes a sync of its directory.
      for (const auto& [name, node] : state_->entries) {
        if (node == node_) state_->durable_entries[name] = node;
      }
    }
    return kOk;
  }

  int truncate(std::uint64_t length) override {
    if (!alive()) return kInputOutputError;
    if (!writesData(access_)) return kAccessDenied;
    if (length > MemoryFileSystem::kMaxFileLength) return kDiskFull;
    return resize(length);
  }

  int length(std::uint64_t* length) override {
    if (!alive()) return kInputOutputError;
    *length = node_->current.size();
    return kOk;
  }

  int lock(std::uint64_t offset, std::uint64_t length) override {
    if (!alive()) return kInputOutputError;
    if (!lockRangeValid(offset, length)) return kOperatingSystemError;
    std::uint64_t end = offset + length;
    for (const Node::Range& r : node_->locks) {
      // Two half-open ranges overlap when each begins before the other ends, so ranges that merely
      // touch do not conflict.
      if (r.owner != this && r.begin < end && offset < r.end) return kAccessDenied;
    }
    node_->locks.push_back({this, offset, end});
    return kOk;
  }

  int unlock(std::uint64_t offset, std::uint64_t length) override {
    if (!alive()) return kInputOutputError;
    if (!lockRangeValid(offset, length)) return kOperatingSystemError;
    std::uint64_t end = offset + length;
    std::vector<Node::Range> kept;
    for (const Node::Range& r : node_->locks) {
      // Every range of this File that overlaps is trimmed, so locks do not nest: one unlock frees
      // a range locked twice. With 10 to 30 held, unlocking 5 bytes at 15 leaves 10 to 15 and 20
      // to 30.
      if (r.owner != this || r.end <= offset || end <= r.begin) {
        kept.push_back(r);
        continue;
      }
      if (r.begin < offset) kept.push_back({this, r.begin, offset});  // what remains on either side
      if (end < r.end) kept.push_back({this, end, r.end});
    }
    node_->locks = std::move(kept);
    return kOk;
  }

 private:
  bool alive() const { return state_->epoch == epoch_; }

  int resize(std::uint64_t length) {
    std::uint64_t old_length = node_->current.size();
    if (length == old_length) return kOk;
    try {
      node_->current.resize(static_cast<std::size_t>(length), 0);
    } catch (const std::bad_alloc&) {
      return kInsufficientMemory;
    }
    // Cut blocks count as changed just like added ones: going from 600 bytes to 300, or back,
    // marks blocks 1 and 2.
    node_->markDirty(std::min(old_length, length), std::max(old_length, length));
    return kOk;
  }

  std::shared_ptr<MemoryFileSystem::State> state_;
  std::shared_ptr<Node> node_;
  Access access_;
  std::uint64_t epoch_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() : MemoryFileSystem(Options{}) {}

MemoryFileSystem::MemoryFileSystem(Options options) : state_(std::make_shared<State>()) {
  state_->options = options;
}

MemoryFileSystem::~MemoryFileSystem() = default;

int MemoryFileSystem::open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>* file) {
  // Closes a File the caller still holds in `*file`, so its share mode no longer counts against
  // this open.
  file->reset();
  if (mode.disposition == Disposition::kCreateOrTruncate && !writesData(mode.access)) return kAccessDenied;
  // Must be read from the raw path, because absolute() drops the trailing slash.
  bool names_directory = !path.empty() && isPathSeparator(path.back());
  std::string full = state_->absolute(path);
  if (state_->directories.count(full) != 0) return kAccessDenied;
  if (names_directory || state_->directories.count(parentDirectory(full)) == 0) return kPathNotFound;
  auto found = state_->entries.find(full);
  std::shared_ptr<Node> node;
  if (found != state_->entries.end()) {
    node = found->second;
    // Every opener is checked before the truncation below, so a refused open leaves the contents
    // untouched.
    for (const Node::Opener& held : node->opens) {
      if (!sharingCompatible(held.access, held.sharing, mode.access, mode.sharing)) return kAccessDenied;
    }
    if (mode.disposition == Disposition::kCreateOrTruncate && !node->current.empty()) {
      // Marked while the old size is still known. The durable bytes stay until a sync, so a power
      // cut can bring the old contents back.
      node->markDirty(0, node->current.size());
      node->current.clear();
    }
  } else {
    if (mode.disposition == Disposition::kOpenExisting) return kFileNotFound;
    node = std::make_shared<Node>();
    state_->entries[full] = node;
  }
  auto opened = std::make_unique<MemoryFile>(state_, node, mode.access);
  node->opens.push_back({opened.get(), mode.access, mode.sharing});
  *file = std::move(opened);
  return kOk;
}

int MemoryFileSystem::remove(const std::string& path) {
  std::string full = state_->absolute(path);
  if (state_->directories.count(full) != 0) return kAccessDenied;
  // Only the current name goes. Open Files keep the node alive, and the durable name returns after
  // a power cut unless the directory is synced first.
  if (state_->entries.erase(full) == 0) {
    return state_->directories.count(parentDirectory(full)) != 0 ? kFileNotFound : kPathNotFound;
  }
  return kOk;
}

int MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  std::string source = state_->absolute(from);
  std::string target = state_->absolute(to);
  if (state_->directories.count(source) != 0 || state_->directories.count(target) != 0) return kAccessDenied;
  auto found = state_->entries.find(source);
  if (found == state_->entries.end()) {
    return state_->directories.count(parentDirectory(source)) != 0 ? kFileNotFound : kPathNotFound;
  }
  if (state_->directories.count(parentDirectory(target)) == 0) return kPathNotFound;
  if (source == target) return kOk;
  // The node is held here because erasing the entry invalidates `found`. A file already named
  // `target` loses that name to this one.
  std::shared_ptr<Node> node = found->second;
  state_->entries.erase(found);
  state_->entries[target] = std::move(node);
  return kOk;
}

int MemoryFileSystem::syncDirectory(const std::string& directory) {
  std::string full = state_->absolute(directory);
  if (state_->directories.count(full) == 0) return kPathNotFound;
  state_->syncNames(full);
  return kOk;
}

int MemoryFileSystem::currentDirectory(std::string* directory) {
  *directory = state_->current_directory;
  return kOk;
}

int MemoryFileSystem::setCurrentDirectory(const std::string& directory) {
  std::string full = state_->absolute(directory);
  if (state_->directories.count(full) == 0) return kPathNotFound;
  state_->current_directory = full;
  return kOk;
}

bool MemoryFileSystem::isDirectory(const std::string& path) {
  return state_->directories.count(state_->absolute(path)) != 0;
}

bool MemoryFileSystem::exists(const std::string& path) {
  std::string full = state_->absolute(path);
  return state_->directories.count(full) != 0 || state_->entries.count(full) != 0;
}

int MemoryFileSystem::createDirectory(const std::string& path) {
  std::string full = state_->absolute(path);
  std::vector<std::string> missing;
  // Climbs to the nearest existing directory, ending at the root at the latest. Nothing is
  // inserted until the climb succeeds, so a file in the way leaves no partial path behind. With
  // "/a" present, "/a/b/c" adds "/a/b/c" and "/a/b".
  for (std::string dir = full; state_->directories.count(dir) == 0; dir = parentDirectory(dir)) {
    if (state_->entries.count(dir) != 0) return kPathNotFound;
    missing.push_back(dir);
  }
  state_->directories.insert(missing.begin(), missing.end());
  return kOk;
}

void MemoryFileSystem::powerCut(const PowerCut& how) {
  State& state = *state_;
  state.entries = state.durable_entries;
  std::set<Node*> seen;
  std::mt19937_64 random(how.seed);
  for (const auto& [name, node] : state.entries) {
    // A node can have two durable names, for example after a rename between directories when only
    // the target's was synced. Handling it once keeps both names on the same outcome.
    if (!seen.insert(node.get()).second) continue;
    node->opens.clear();
    node->locks.clear();
    bool touched = std::find(node->dirty.begin(), node->dirty.end(), true) != node->dirty.end();
    if (how.garble && touched) {
      const auto& durable = node->durable;
      const auto& current = node->current;
      // Random numbers are drawn in name order and only for files with dirty blocks, so the same
      // state and seed give the same result.
      std::size_t length = random() % 2 == 0 ? durable.size() : current.size();
      std::vector<unsigned char> disk(length, 0);
      std::copy_n(durable.begin(), std::min(length, durable.size()), disk.begin());
      for (std::size_t b = 0; b < node->dirty.size() && b * kBlock < length; ++b) {
        if (!node->dirty[b]) continue;
        std::size_t begin = b * kBlock;
        std::size_t end = std::min<std::size_t>(length, begin + kBlock);
        switch (random() % 3) {
          case 0:  // the write reached the disk
            for (std::size_t i = begin; i < end; ++i) disk[i] = i < current.size() ? current[i] : 0;
            break;
          // Where the chosen length runs past the durable contents, the bytes that stay are the
          // zeros `disk` was filled with.
          case 1:  // it did not: the old bytes stay
            break;
          default:  // it was torn
            for (std::size_t i = begin; i < end; ++i) disk[i] = static_cast<unsigned char>(random());
            break;
        }
      }
      // The damaged bytes become the durable contents, so another cut without new writes returns
      // them unchanged.
      node->durable = std::move(disk);
    }
    node->current = node->durable;
    node->dirty.clear();
  }
  // Makes alive() false for every File opened before, including those whose node has lost its
  // name.
  ++state.epoch;
}

}  // namespace vorka::platform
