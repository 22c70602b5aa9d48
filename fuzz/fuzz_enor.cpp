// libFuzzer target: writes the fuzzer's bytes to a file, enumerates it with Enor once with each
// kernel that finds words, by name and from the fuzzer's own buffer in memory (whose end is an
// allocation's, so that a read past it is caught), and checks each outcome against the reference
// reader: the same values in the same order, the same ending (clean or failed) and the same
// message. Any difference aborts, which the fuzzer reports. The file is deleted after each input.
//
// Built twice (fuzz/CMakeLists.txt): with small blocks and groups, -DMAXELEM_BLOCK=201
// -DMAXELEM_GROUP=128, so that short inputs cross block and group edges, words span the chunks of a
// group, and an odd block splits UTF-16 code units; and with the program's groups of 1024 bytes in
// blocks of 2053, -DMAXELEM_BLOCK=2053, so that the loops run to their full bounds (a group's line
// feeds, a group's words) on inputs of a few KiB.
#include <maxelem/enor.h>
#include <unistd.h>  // getpid, for a file name of this process's own

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "reference.h"
#include "scan.h"

using namespace maxelem;  // the library's names, as the fuzz target uses them

// Says once which kernels each input is read with, so that a run's log shows them.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::string names;
  for (const scan::Kernel& k : scan::Available()) names += std::string(" ") + k.name;
  std::fprintf(stderr, "kernels:%s\n", names.c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("maxelem-fuzz-" + std::to_string(getpid()) + ".txt"))
                                      .string();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  const reference::Outcome want = reference::Read(text, path);
  // Every kernel this processor can run, not only the one the program would pick.
  for (const scan::Kernel& k : scan::Available()) {
    scan::Use(k);
    for (const bool memory : {false, true}) {
      std::vector<int> values;
      std::string err;
      {
        Enor e = memory ? Enor(text, path) : Enor(path);
        for (e.First(); !e.End(); e.Next()) values.push_back(e.Current());
        err = e.Error();
      }
      if (values != want.values || err != want.err) {
        std::fprintf(stderr,
                     "mismatch with the %s kernel from %s: %zu values (reference %zu), error '%s' "
                     "(reference '%s')\n",
                     k.name, memory ? "memory" : "the file", values.size(), want.values.size(),
                     err.c_str(), want.err.c_str());
        for (std::size_t i = 0; i < values.size() && i < want.values.size(); ++i) {
          if (values[i] != want.values[i]) {
            std::fprintf(stderr, "first difference at value %zu: %d (reference %d)\n", i, values[i],
                         want.values[i]);
            break;
          }
        }
        std::filesystem::remove(path);
        std::abort();
      }
    }
  }
  // No file is left behind once the run ends, whichever input was its last.
  std::filesystem::remove(path);
  return 0;
}
