// The program end to end: each case writes in.txt into a fresh folder, runs maxelem there and
// compares standard output byte for byte, standard error and the exit status.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>  // std::generic_category

#include "temp_dir.h"
#include "utf16_text.h"

#ifndef _WIN32
#include <fcntl.h>         // open, fcntl
#include <sys/resource.h>  // getrusage
#include <sys/stat.h>      // mkfifo
#include <sys/wait.h>      // WEXITSTATUS
#include <unistd.h>        // write, close

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#endif

namespace {

#ifdef _WIN32
const std::string kNl = "\r\n";  // the console streams are in text mode
#else
const std::string kNl = "\n";
#endif

// The program's path, made absolute before any test changes the working directory. Under wine
// this also turns the build's path into one that Windows understands.
const std::string kExe = std::filesystem::absolute(MAXELEM_EXE).string();

// The command that starts the program: under qemu the emulator comes first, since the host's shell
// cannot run the target's executables. The runs under qemu's models of other processors
// (tests/CMakeLists.txt, Linux alone) name theirs in MAXELEM_TEST_EMULATOR.
std::string Emulator() {
#ifndef _WIN32
  if (const char* e = std::getenv("MAXELEM_TEST_EMULATOR")) return std::string(e) + " ";
#endif
#ifdef MAXELEM_EMULATOR
  return MAXELEM_EMULATOR " ";
#else
  return "";
#endif
}
const std::string kRun = Emulator() + "\"" + kExe + "\"";

struct Result {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs maxelem in `dir` with `args`, its standard input from a file that holds a large value,
// so that a program that read it would show it.
Result RunIn(const TempDir& dir, const std::string& args = "", const std::string& out = "out") {
  dir.Write("stdin", "2147483647\n");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::string cmd = kRun + " " + args + " <stdin >" + out + " 2>err";
#ifdef _WIN32
  cmd = "\"" + cmd + "\"";  // cmd.exe drops the outer pair of quotes
#endif
  const int raw = std::system(cmd.c_str());
  std::filesystem::current_path(cwd);
#ifdef _WIN32
  const int status = raw;
#else
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
#endif
  return {dir.Read("out"), dir.Read("err"), status};
}

std::string Report(const std::string& max) {
  return "A maximalis elem: " + max + kNl + "End of programme...";
}

struct Case {
  const char* name;
  std::optional<std::string> in;  // in.txt's bytes; none: no in.txt
  std::string out;
  std::string err;  // one line, without its line end
  int status;
};

// A row as failure messages and test lists show it: its name, and in.txt's bytes with each byte
// outside printable ASCII as \xHH (at most 40 of them).
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name << ", in.txt ";
  if (!c.in) {
    *os << "missing";
    return;
  }
  *os << "'";
  for (std::size_t i = 0; i < c.in->size() && i < 40; ++i) {
    const auto b = static_cast<unsigned char>((*c.in)[i]);
    if (b >= 0x20 && b < 0x7F) {
      *os << static_cast<char>(b);
    } else {
      *os << "\\x"
          << "0123456789abcdef"[b / 16] << "0123456789abcdef"[b % 16];
    }
  }
  *os << (c.in->size() > 40 ? "...'" : "'");
}

// What Windows PowerShell 5.1 writes for `1..N > in.txt`: UTF-16 LE with a mark, CR LF ends.
std::string PowerShellRange(int n) {
  std::u16string text;
  for (int i = 1; i <= n; ++i) {
    for (const char c : std::to_string(i)) text += static_cast<char16_t>(c);
    text += u"\r\n";
  }
  return Utf16File(text, Endian::kLittle);
}

const Case kCases[] = {
    {"max_of_three", "3 7 5\n", Report("7"), "", 0},
    {"last_value_without_newline", "1 2 3", Report("3"), "", 0},
    {"single_value", "5", Report("5"), "", 0},
    {"only_negatives", "-3\n-8\n", Report("-3"), "", 0},
    {"extremes", "-2147483648 2147483647\n", Report("2147483647"), "", 0},
    {"minimum_alone", "-2147483648", Report("-2147483648"), "", 0},
    {"crlf_and_byte_order_mark",
     "\xEF\xBB\xBF"
     "4\r\n9\r\n-1\r\n",
     Report("9"), "", 0},
    {"empty", "", "", "maxelem: in.txt: no integers found", 1},
    {"whitespace_only", " \n\t\r\n", "", "maxelem: in.txt: no integers found", 1},
    {"missing", std::nullopt, "",
     "maxelem: in.txt: cannot open file: " + std::generic_category().message(ENOENT), 2},
    {"not_an_integer", "1 2\n3 12abc 99\n", "", "maxelem: in.txt:2: not an integer: '12abc'", 2},
    {"out_of_range", "1\n\n2147483648\n", "", "maxelem: in.txt:3: out of range: '2147483648'", 2},
    {"ctrl_z_is_a_byte_like_any_other", "1\n\x1a\n9\n", "",
     "maxelem: in.txt:2: not an integer: '\\x1a'", 2},
    {"word_escaped_and_cut", "\x1b]0;x\x07" + std::string(40, 'y'), "",
     "maxelem: in.txt:1: not an integer: '\\x1b]0;x\\x07" + std::string(34, 'y') + "...'", 2},
    {"utf16le_from_powershell", PowerShellRange(100), Report("100"), "", 0},
    {"utf16be", Utf16File(u"-4\r\n9\r\n-1", Endian::kBig), Report("9"), "", 0},
    {"utf16le_mark_only", Utf16File(u"", Endian::kLittle), "", "maxelem: in.txt: no integers found",
     1},
    {"utf16le_not_an_integer", Utf16File(u"1\r\n2\r\n3 caf\u00E9\r\n", Endian::kLittle), "",
     "maxelem: in.txt:3: not an integer: 'caf\\xc3\\xa9'", 2},
    {"utf16be_out_of_range", Utf16File(u"1\n\n2147483648\n", Endian::kBig), "",
     "maxelem: in.txt:3: out of range: '2147483648'", 2},
    {"utf16le_no_break_space", Utf16File(u"1\u00A02", Endian::kLittle), "",
     "maxelem: in.txt:1: not an integer: '1\\xc2\\xa02'", 2},
    {"utf16le_second_mark", Utf16File(u"\uFEFF7", Endian::kLittle), "",
     "maxelem: in.txt:1: not an integer: '\\xef\\xbb\\xbf7'", 2},
    {"utf16be_unpaired_surrogate", Utf16File(u"5 \xDC00", Endian::kBig), "",
     "maxelem: in.txt:1: not an integer: '\\xef\\xbf\\xbd'", 2},
    {"utf16le_final_odd_byte", Utf16File(u"5 6", Endian::kLittle, "\n"), "",
     "maxelem: in.txt:1: not an integer: '6\\xef\\xbf\\xbd'", 2},
};

class Cli : public ::testing::TestWithParam<Case> {};

TEST_P(Cli, ReportsOrFails) {
  const Case& c = GetParam();
  TempDir dir;
  if (c.in) dir.Write("in.txt", *c.in);
  const Result r = RunIn(dir);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err.empty() ? "" : c.err + kNl);
}

INSTANTIATE_TEST_SUITE_P(Rows, Cli, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CliFile, DirectoryNamedInTxt) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "in.txt");
  const Result r = RunIn(dir);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 2);
  // The whole line, the system's reason included: Windows refuses to open a directory.
#ifdef _WIN32
  const std::string expected =
      "maxelem: in.txt: cannot open file: " + std::generic_category().message(EACCES);
#else
  const std::string expected =
      "maxelem: in.txt: read error: " + std::generic_category().message(EISDIR);
#endif
  EXPECT_EQ(r.err, expected + kNl);
}

TEST(CliFile, ArgumentsAndStandardInputAreIgnored) {
  TempDir dir;
  dir.Write("in.txt", "3 7 5\n");
  const Result r = RunIn(dir, "--help -x other.txt");
  EXPECT_EQ(r.out, Report("7"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

#ifndef _WIN32
// Writes all n bytes at s to fd, unless a write fails; returns how many it wrote.
std::uint64_t WriteAll(int fd, const char* s, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const auto w = write(fd, s + done, n - done);
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  return done;
}

// Runs maxelem on in.txt as a named pipe that a writer fills with copies of `chunk` until
// there are `total` bytes or more, then with the largest value, with no line end after it.
// Should the program stop reading early, or never open the pipe, the writer stops too: the test
// fails then, with how far the program read, rather than waiting for a reader that has gone.
Result RunOnPipe(const std::string& chunk, std::uint64_t total) {
  TempDir dir;
  const std::string fifo = (dir.path() / "in.txt").string();
  EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);   // a reader that has gone shows as a failed write (EPIPE)
  std::atomic<bool> ended{false};  // the program has ended
  std::uint64_t sent = 0;
  bool last = false;
  std::thread writer([&] {
    // Opening without waiting fails (ENXIO) until the program has opened the pipe to read it, so
    // the writer tries again until then, or until the program has ended without opening it.
    int fd = -1;
    while (fd < 0 && !ended) {
      fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd < 0) return;
    fcntl(fd, F_SETFL, 0);  // writes wait for the reader from now on
    while (sent < total) {
      const std::uint64_t n = WriteAll(fd, chunk.data(), chunk.size());
      sent += n;
      if (n < chunk.size()) break;
    }
    const std::string value = " 2147483647";
    last = sent >= total && WriteAll(fd, value.data(), value.size()) == value.size();
    close(fd);
  });
  Result r = RunIn(dir);
  ended = true;
  writer.join();
  if (!last) {
    ADD_FAILURE() << "the program stopped reading before the last value, after " << sent
                  << " bytes";
  }
  return r;
}

// Peak resident memory, in KiB, of the largest child process waited for so far. A child's
// figure includes what it shared with this process when it started, so only differences
// between runs made alike tell anything.
long ChildPeakKiB() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_maxrss;
}

// More than 4 GiB through a pipe: the report must be right, and memory as flat as for 1 MB.
TEST(CliHuge, PipePast4GiB) {
  std::string chunk;  // made once, so that both runs start from this process in the same state
  while (chunk.size() < 1000000) chunk += "-2147483648 2147483646 0000012 -7 +99\n";
  const Result small = RunOnPipe(chunk, 1);
  ASSERT_EQ(small.out, Report("2147483647"));
  const long before = ChildPeakKiB();
  const Result r = RunOnPipe(chunk, (std::uint64_t{4} << 30) + 12345);
  EXPECT_EQ(r.out, Report("2147483647"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(ChildPeakKiB() - before, 1024) << "peak KiB " << before << ", then " << ChildPeakKiB();
}

TEST(CliFile, FailedWriteIsNotSuccess) {
  TempDir dir;
  dir.Write("in.txt", "3 7 5\n");
  const Result r = RunIn(dir, "", "/dev/full");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "maxelem: cannot write to standard output" + kNl);
}
#endif

}  // namespace
