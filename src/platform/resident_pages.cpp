#include "platform/resident_pages.h"

#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// True when the loader had to write into the object's code to relocate it
// (text relocations): its read-only pages are then copies of its own, not
// the file's, and must stay.
bool has_text_relocations(const dl_phdr_info& info) {
  for (int i = 0; i < info.dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info.dlpi_phdr[i];
    if (segment.p_type != PT_DYNAMIC) continue;
    const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + segment.p_vaddr);
    for (; entry->d_tag != DT_NULL; ++entry) {
      if (entry->d_tag == DT_TEXTREL) return true;
      if (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0) return true;
    }
  }
  return false;
}

// Drops the resident pages of each segment that is never written: code
// and read-only data, mapped from its file, which the kernel reads again
// when wanted. A writable segment (data, and the tables relocated at load,
// made read-only after) holds the program's own bytes and is left alone,
// as is the kernel's own shared object.
int release_read_only_segments(dl_phdr_info* info, size_t, void* data) {
  const auto page = *static_cast<const uintptr_t*>(data);
  const auto kernel_object = static_cast<uintptr_t>(::getauxval(AT_SYSINFO_EHDR));
  if (has_text_relocations(*info)) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
    uintptr_t start = (info->dlpi_addr + segment.p_vaddr) & ~(page - 1);
    uintptr_t end = (info->dlpi_addr + segment.p_vaddr + segment.p_memsz + page - 1) & ~(page - 1);
    if (kernel_object >= start && kernel_object < end) return 0;
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
  }
  return 0;
}

}  // namespace

void release_start_up_pages() {
  uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  ::dl_iterate_phdr(release_read_only_segments, &page);
}
