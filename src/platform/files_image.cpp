// Whole-file images: a file read at once into memory mapped for it alone.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/files.h"
#include "platform/files_internal.h"

using namespace files_internal;

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kHugePage = size_t{2} << 20;

size_t round_down(size_t n, size_t unit) { return n / unit * unit; }
size_t round_up(size_t n, size_t unit) { return round_down(n + unit - 1, unit); }

// Maps `length` bytes (a whole number of pages) starting on a huge-page
// boundary, so that every whole 2 MB of it can be a huge page.
uint8_t* map_aligned(size_t length) {
  if (length < kHugePage) {
    void* at = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return at == MAP_FAILED ? nullptr : static_cast<uint8_t*>(at);
  }
  size_t spare = kHugePage;
  void* at = mmap(nullptr, length + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  auto* start = static_cast<uint8_t*>(at);
  auto* aligned = reinterpret_cast<uint8_t*>(round_up(reinterpret_cast<uintptr_t>(start), kHugePage));
  if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
  size_t after = spare - static_cast<size_t>(aligned - start);
  if (after > 0) munmap(aligned + length, after);
  // Only the whole huge pages are asked for: the rest stays in small pages,
  // so the image holds no more memory than its bytes take.
  madvise(aligned, round_down(length, kHugePage), MADV_HUGEPAGE);
  return aligned;
}

// The memory of an image that went while memory is kept, for the next
// image read to take. At most one is kept.
struct KeptMemory {
  uint8_t* bytes = nullptr;
  size_t capacity = 0;
};
std::mutex kept_lock;
KeptMemory kept;
std::atomic<int> keeping{0};

void unmap(KeptMemory memory) {
  if (memory.bytes != nullptr) munmap(memory.bytes, memory.capacity);
}

// The kept memory when it holds `capacity` bytes, its pages past them given
// back; else fresh memory (the kept memory is given back).
uint8_t* memory_for(size_t capacity, size_t& mapped) {
  KeptMemory old;
  {
    std::lock_guard<std::mutex> held(kept_lock);
    std::swap(old, kept);
  }
  if (old.bytes != nullptr && old.capacity >= capacity) {
    if (old.capacity > capacity) madvise(old.bytes + capacity, old.capacity - capacity, MADV_DONTNEED);
    mapped = old.capacity;
    return old.bytes;
  }
  unmap(old);
  mapped = capacity;
  return map_aligned(capacity);
}

}  // namespace

KeptImageMemory::KeptImageMemory() { keeping.fetch_add(1); }

KeptImageMemory::~KeptImageMemory() {
  if (keeping.fetch_sub(1) != 1) return;
  KeptMemory old;
  {
    std::lock_guard<std::mutex> held(kept_lock);
    std::swap(old, kept);
  }
  unmap(old);
}

bool image_memory_kept() { return keeping.load() > 0; }

FileImage::~FileImage() {
  if (bytes_ == nullptr) return;
  KeptMemory mine{bytes_, capacity_};
  if (image_memory_kept()) {
    std::lock_guard<std::mutex> held(kept_lock);
    std::swap(mine, kept);
  }
  unmap(mine);
}

void FileImage::release(uint32_t from, uint32_t length) {
  uintptr_t start = round_up(reinterpret_cast<uintptr_t>(bytes_) + from, kPage);
  uintptr_t end = round_down(reinterpret_cast<uintptr_t>(bytes_) + from + length, kPage);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
}

std::shared_ptr<FileImage> file_read_image(ByteFile& file, uint32_t limit,
                                           const std::function<void(const std::shared_ptr<FileImage>&)>& each_piece) {
  uint32_t size = file_size(file);
  uint32_t position = file_position(file);
  if (blocked()) return nullptr;
  uint32_t wanted = std::min(size > position ? size - position : 0, limit);
  auto image = std::make_shared<FileImage>();
  image->file_bytes_ = size > position ? size - position : 0;
  image->bytes_ = memory_for(round_up(std::max<size_t>(wanted, 1), kPage), image->capacity_);
  if (image->bytes_ == nullptr) return nullptr;
  // Read a piece at a time, so that each is looked at while it is still in
  // the processor's cache.
  constexpr uint32_t kPiece = 256 << 10;
  while (image->size_ < wanted) {
    uint32_t asked = std::min(kPiece, wanted - image->size_);
    uint32_t got = file_read(file, image->bytes_ + image->size_, asked);
    image->size_ += got;
    if (got < asked) break;
    if (each_piece) each_piece(image);
  }
  return image;
}
