// The bytes of a file mapped read-only into memory: the system's cached pages of the file,
// neither copied nor taken from fresh memory.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace vorka::platform {

class MappedBytes {
 public:
  // Undoes a mapping of `length` bytes at `base`.
  using Unmap = void (*)(void* base, std::size_t length);

  MappedBytes() = default;
  // The mapping of `length` bytes at `base`, of which the first `skip` are not part of the bytes
  // (a mapping starts on a page boundary).
  MappedBytes(void* base, std::size_t length, std::size_t skip, Unmap unmap)
      : base_(base), length_(length), skip_(skip), unmap_(unmap) {}
  MappedBytes(MappedBytes&& other) noexcept { *this = std::move(other); }
  MappedBytes& operator=(MappedBytes&& other) noexcept {
    if (this != &other) {
      reset();
      std::swap(base_, other.base_);
      std::swap(length_, other.length_);
      std::swap(skip_, other.skip_);
      std::swap(unmap_, other.unmap_);
    }
    return *this;
  }
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  ~MappedBytes() { reset(); }

  [[nodiscard]] bool mapped() const { return base_ != nullptr; }
  [[nodiscard]] std::string_view bytes() const {
    return mapped() ? std::string_view(static_cast<const char*>(base_) + skip_, length_ - skip_)
                    : std::string_view();
  }
  void reset() {
    if (base_ != nullptr) unmap_(base_, length_);
    base_ = nullptr;
    length_ = skip_ = 0;
  }

 private:
  void* base_ = nullptr;
  std::size_t length_ = 0;
  std::size_t skip_ = 0;
  Unmap unmap_ = nullptr;
};

// Maps what is left of standard input, from its position to its end, when standard input is a
// regular file holding from 1 to `maxLength` bytes there and the system maps files; standard
// input is then left at its end, as a read to the end leaves it. Returns false, changing
// nothing, otherwise (a pipe, a terminal, a device, an empty or too long rest): the caller
// reads it as a stream.
[[nodiscard]] bool mapStandardInput(std::size_t maxLength, MappedBytes* mapped);

}  // namespace vorka::platform
