#pragma once
// Heap allocation counter of the benches, at the C level: malloc, calloc, realloc, the
// aligned forms and every operator new are replaced for the whole process, so what SQLite,
// Bullet, Detour, SDL and the GL driver allocate counts as well as the game's own C++.
// Include it in exactly one translation unit of an executable (it defines the allocation
// functions); read the totals before and after the frames of interest.
//
// Each allocation is put down to the code that asked for it, by its return address: the GL
// driver's (Mesa, LLVM, the GL dispatch libraries; see markGlDriverLoaded) on their own
// counts, everything else as the game's. Frees are not counted. The replacements hand
// every request on to glibc's own allocator (__libc_malloc and friends), so the memory is the
// same as without the counter.
//
// Under AddressSanitizer the sanitizer owns malloc; only operator new is counted there.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define FC_ALLOC_COUNTER_C_LEVEL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FC_ALLOC_COUNTER_C_LEVEL 0
#endif
#endif
#ifndef FC_ALLOC_COUNTER_C_LEVEL
#define FC_ALLOC_COUNTER_C_LEVEL 1
#endif

#if FC_ALLOC_COUNTER_C_LEVEL
#include <link.h>
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
}
#endif

namespace fc::bench {

struct AllocationTotals {
  long count = 0;        ///< allocations asked for by the game and its libraries
  long bytes = 0;
  long driverCount = 0;  ///< allocations asked for by the GL driver's code
  long driverBytes = 0;
};

namespace alloc_detail {

inline std::atomic<long> g_count{0}, g_bytes{0}, g_driverCount{0}, g_driverBytes{0};

// Code ranges of the GL driver's libraries, filled once by markGlDriverLoaded.
struct CodeRange {
  std::uintptr_t begin, end;
};
inline constexpr int kMaxRanges = 64;
inline CodeRange g_driverRanges[kMaxRanges];
inline std::atomic<int> g_driverRangeCount{0};

inline bool inDriver(const void* caller) {
  const auto a = reinterpret_cast<std::uintptr_t>(caller);
  const int n = g_driverRangeCount.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i)
    if (a >= g_driverRanges[i].begin && a < g_driverRanges[i].end) return true;
  return false;
}

inline void count(std::size_t size, const void* caller) {
  if (inDriver(caller)) {
    g_driverCount.fetch_add(1, std::memory_order_relaxed);
    g_driverBytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  } else {
    g_count.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(static_cast<long>(size), std::memory_order_relaxed);
  }
}

inline void* rawAlloc(std::size_t size, std::size_t align) {
  if (size == 0) size = 1;
#if FC_ALLOC_COUNTER_C_LEVEL
  return align <= alignof(std::max_align_t) ? __libc_malloc(size) : __libc_memalign(align, size);
#else
  if (align <= alignof(std::max_align_t)) return std::malloc(size);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
#endif
}

inline void rawFree(void* p) {
#if FC_ALLOC_COUNTER_C_LEVEL
  __libc_free(p);
#else
  std::free(p);
#endif
}

inline void* countedNew(std::size_t size, std::size_t align, const void* caller) {
  count(size, caller);
  return rawAlloc(size, align);
}

}  // namespace alloc_detail

inline AllocationTotals allocationTotals() {
  using namespace alloc_detail;
  return {g_count.load(std::memory_order_relaxed), g_bytes.load(std::memory_order_relaxed),
          g_driverCount.load(std::memory_order_relaxed), g_driverBytes.load(std::memory_order_relaxed)};
}

/// Call once the GL context is open (the driver's libraries are loaded by then): from now on
/// allocations from Mesa's, LLVM's and the GL dispatch libraries' code count as the driver's.
/// Returns how many libraries were recognised.
inline int markGlDriverLoaded() {
#if FC_ALLOC_COUNTER_C_LEVEL
  using namespace alloc_detail;
  struct Found {
    int ranges = 0;
    int libraries = 0;
  } found;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto& f = *static_cast<Found*>(data);
        const char* name = info->dlpi_name ? info->dlpi_name : "";
        static const char* const kDriverNames[] = {"_dri.so", "libgallium", "libLLVM", "libGLX", "libGL.so",
                                                   "libEGL", "libglapi", "libGLdispatch", "libvulkan"};
        bool driver = false;
        for (const char* k : kDriverNames) driver = driver || std::strstr(name, k) != nullptr;
        if (!driver) return 0;
        ++f.libraries;
        for (int i = 0; i < info->dlpi_phnum && f.ranges < kMaxRanges; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
          const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
          g_driverRanges[f.ranges++] = {begin, begin + ph.p_memsz};
        }
        return 0;
      },
      &found);
  g_driverRangeCount.store(found.ranges, std::memory_order_release);
  return found.libraries;
#else
  return 0;
#endif
}

}  // namespace fc::bench

// GCC pairs the inlined malloc with the sized deletes and warns; they do match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#define FC_CALLER __builtin_return_address(0)

void* operator new(std::size_t size) {
  if (void* p = fc::bench::alloc_detail::countedNew(size, 0, FC_CALLER)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = fc::bench::alloc_detail::countedNew(size, 0, FC_CALLER)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align) {
  if (void* p = fc::bench::alloc_detail::countedNew(size, static_cast<std::size_t>(align), FC_CALLER)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
  if (void* p = fc::bench::alloc_detail::countedNew(size, static_cast<std::size_t>(align), FC_CALLER)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return fc::bench::alloc_detail::countedNew(size, 0, FC_CALLER);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return fc::bench::alloc_detail::countedNew(size, 0, FC_CALLER);
}
void operator delete(void* p) noexcept { fc::bench::alloc_detail::rawFree(p); }
void operator delete[](void* p) noexcept { fc::bench::alloc_detail::rawFree(p); }
void operator delete(void* p, std::size_t) noexcept { fc::bench::alloc_detail::rawFree(p); }
void operator delete[](void* p, std::size_t) noexcept { fc::bench::alloc_detail::rawFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { fc::bench::alloc_detail::rawFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { fc::bench::alloc_detail::rawFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { fc::bench::alloc_detail::rawFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { fc::bench::alloc_detail::rawFree(p); }

#if FC_ALLOC_COUNTER_C_LEVEL
// The C allocator, replaced as glibc allows (its own calls go through these too).
extern "C" {
void* malloc(size_t size) noexcept {
  fc::bench::alloc_detail::count(size, FC_CALLER);
  return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) noexcept {
  fc::bench::alloc_detail::count(n * size, FC_CALLER);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) noexcept {
  if (size != 0) fc::bench::alloc_detail::count(size, FC_CALLER);
  return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(size_t align, size_t size) noexcept {
  fc::bench::alloc_detail::count(size, FC_CALLER);
  return __libc_memalign(align, size);
}
void* aligned_alloc(size_t align, size_t size) noexcept {
  fc::bench::alloc_detail::count(size, FC_CALLER);
  return __libc_memalign(align, size);
}
int posix_memalign(void** out, size_t align, size_t size) noexcept {
  if (align < sizeof(void*) || (align & (align - 1)) != 0) return 22;  // EINVAL
  fc::bench::alloc_detail::count(size, FC_CALLER);
  void* p = __libc_memalign(align, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void* valloc(size_t size) noexcept {
  fc::bench::alloc_detail::count(size, FC_CALLER);
  return __libc_memalign(4096, size);
}
void* pvalloc(size_t size) noexcept {
  fc::bench::alloc_detail::count(size, FC_CALLER);
  return __libc_memalign(4096, (size + 4095) / 4096 * 4096);
}
}
#endif

#undef FC_CALLER
