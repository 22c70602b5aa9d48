// Puts a file in one page-cache state before it is timed, so that two runs time the same thing.
// A file's cached pages may be in 4 KiB pages or in larger folios up to 2 MB, depending on how it
// was written and read and on what the kernel has evicted or split since, and the read loop
// copies out of 4 KiB pages measurably slower (doc/performance.md, the floor). Settle drops the
// file from the cache and reads it back through a mapping advised for huge pages, which the
// kernel fills in 2 MB folios where it can; Look reports the state without changing it.
// Linux only: elsewhere both report the state as unknown and change nothing.
#ifndef MAXELEM_BENCH_PAGECACHE_H
#define MAXELEM_BENCH_PAGECACHE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace pagecache {

// A file's pages of 4 KiB: how many it has, how many are cached, and how many of those lie in
// folios of 2 MB (unknown where /proc/kpageflags cannot be read, which needs root).
struct State {
  bool known = false;  // false: not looked at (not Linux, or the file could not be opened)
  std::size_t pages = 0;
  std::size_t cached = 0;
  bool folios_known = false;
  std::size_t in_2mb = 0;
};

// One line for a log, such as "in.txt: 62501 pages of 4 KiB, 62501 cached, 99.9% in 2 MB folios".
inline std::string Describe(const std::string& name, const State& s) {
  if (!s.known) return name + ": page-cache state unknown (not Linux, or not opened)";
  char line[160];
  if (s.folios_known) {
    const double share =
        s.cached != 0 ? 100.0 * static_cast<double>(s.in_2mb) / static_cast<double>(s.cached) : 0;
    std::snprintf(line, sizeof line, "%zu pages of 4 KiB, %zu cached, %.1f%% in 2 MB folios",
                  s.pages, s.cached, share);
  } else {
    std::snprintf(line, sizeof line, "%zu pages of 4 KiB, %zu cached, folios unknown (not root)",
                  s.pages, s.cached);
  }
  return name + ": " + line;
}

// bench/read.cpp's loop: the file's bytes, read 64 KiB at a time into one buffer; its rate is
// the state's.
inline std::uint64_t ReadLoop(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> block(std::size_t{1} << 16);
  std::uint64_t bytes = 0;
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    bytes += static_cast<std::uint64_t>(in.gcount());
  }
  return bytes;
}

#ifdef __linux__

namespace detail {

constexpr std::size_t kPage = 4096;
constexpr std::size_t kFolio2mb = 512;  // pages in a 2 MB folio
// /proc/kpageflags' bit of a page that is not the first of its folio.
constexpr std::uint64_t kTail = std::uint64_t{1} << 16;

// Counts the cached pages of a mapping of the whole file, and those in 2 MB folios; touches
// only pages that are cached already, so that looking reads nothing from the disk.
inline State Count(int fd, std::size_t size) {
  State s;
  s.known = true;
  s.pages = (size + kPage - 1) / kPage;
  if (size == 0) return s;
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return State{};
  const auto* bytes = static_cast<const volatile unsigned char*>(map);
  std::vector<unsigned char> in(s.pages);
  if (mincore(map, size, in.data()) != 0) {
    munmap(map, size);
    return State{};
  }
  for (std::size_t i = 0; i < s.pages; ++i) {
    if ((in[i] & 1) == 0) continue;
    ++s.cached;
    (void)bytes[i * kPage];  // maps the cached page, so that pagemap gives its frame
  }
  const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  const int flags = open("/proc/kpageflags", O_RDONLY | O_CLOEXEC);
  if (pagemap >= 0 && flags >= 0) {
    s.folios_known = true;
    const auto first = reinterpret_cast<std::uintptr_t>(map) / kPage;
    std::size_t run = 0;  // pages of the folio being counted
    const auto end_folio = [&] {
      if (run == kFolio2mb) s.in_2mb += run;
      run = 0;
    };
    for (std::size_t i = 0; i < s.pages; ++i) {
      std::uint64_t entry = 0;
      std::uint64_t f = 0;
      const bool read_entry = pread(pagemap, &entry, 8, static_cast<off_t>((first + i) * 8)) == 8;
      const std::uint64_t frame = entry & ((std::uint64_t{1} << 55) - 1);
      bool present = read_entry && (entry >> 63) != 0;
      if (present && frame == 0) s.folios_known = false;  // frames hidden: not root
      if (present) present = pread(flags, &f, 8, static_cast<off_t>(frame * 8)) == 8;
      if (present && (f & kTail) != 0 && run != 0) {
        ++run;
        continue;
      }
      end_folio();
      if (present) run = 1;
    }
    end_folio();
  }
  if (pagemap >= 0) close(pagemap);
  if (flags >= 0) close(flags);
  munmap(map, size);
  return s;
}

inline std::size_t SizeOf(int fd) {
  const off_t end = lseek(fd, 0, SEEK_END);
  return end > 0 ? static_cast<std::size_t>(end) : 0;
}

}  // namespace detail

inline State Look(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return State{};
  const State s = detail::Count(fd, detail::SizeOf(fd));
  close(fd);
  return s;
}

// Drops the file's pages from the cache (written back first, as dirty pages are not dropped),
// then reads it back whole through a mapping advised MADV_HUGEPAGE, which makes the kernel read
// ahead in 2 MB folios; where that advice is refused, the plain read-ahead fills it instead.
// Pages that another process maps stay as they are.
inline State Settle(const std::string& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return State{};
  const std::size_t size = detail::SizeOf(fd);
  fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  if (size != 0) {
    void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
      madvise(map, size, MADV_HUGEPAGE);
      const auto* bytes = static_cast<const volatile unsigned char*>(map);
      for (std::size_t at = 0; at < size; at += detail::kPage) (void)bytes[at];
      munmap(map, size);
    }
  }
  const State s = detail::Count(fd, size);
  close(fd);
  return s;
}

#else

inline State Look(const std::string&) { return State{}; }
inline State Settle(const std::string&) { return State{}; }

#endif

}  // namespace pagecache

#endif  // MAXELEM_BENCH_PAGECACHE_H
