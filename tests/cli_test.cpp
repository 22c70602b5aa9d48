// The program end to end: each case writes in.txt into a fresh folder, runs maxelem there and
// compares standard output byte for byte, standard error and the exit status.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "temp_dir.h"

#ifndef _WIN32
#include <sys/wait.h>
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
  std::string cmd = "\"" + kExe + "\" " + args + " <stdin >" + out + " 2>err";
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
  bool reason = false;  // a system reason may follow err after ": "
};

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
    {"missing", std::nullopt, "", "maxelem: in.txt: cannot open file", 2, true},
    {"not_an_integer", "1 2\n3 12abc 99\n", "", "maxelem: in.txt:2: not an integer: '12abc'", 2},
    {"out_of_range", "1\n\n2147483648\n", "", "maxelem: in.txt:3: out of range: '2147483648'", 2},
    {"word_escaped_and_cut", "\x1b]0;x\x07" + std::string(40, 'y'), "",
     "maxelem: in.txt:1: not an integer: '\\x1b]0;x\\x07" + std::string(34, 'y') + "...'", 2},
};

class Cli : public ::testing::TestWithParam<Case> {};

TEST_P(Cli, ReportsOrFails) {
  const Case& c = GetParam();
  TempDir dir;
  if (c.in) dir.Write("in.txt", *c.in);
  const Result r = RunIn(dir);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.status, c.status);
  if (c.err.empty()) {
    EXPECT_EQ(r.err, "");
  } else if (!c.reason) {
    EXPECT_EQ(r.err, c.err + kNl);
  } else {
    // "message" or "message: reason", as one line
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    const std::string rest = r.err.substr(std::min(c.err.size(), r.err.size()));
    EXPECT_TRUE(rest == kNl || rest.rfind(": ", 0) == 0) << r.err;
    EXPECT_EQ(rest.find('\n'), rest.size() - 1) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, Cli, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(CliFile, DirectoryNamedInTxt) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "in.txt");
  const Result r = RunIn(dir);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, 2);
#ifdef _WIN32
  const std::string expected = "maxelem: in.txt: cannot open file";  // Windows refuses to open it
#else
  const std::string expected = "maxelem: in.txt: read error";
#endif
  EXPECT_EQ(r.err.rfind(expected, 0), 0u) << r.err;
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
TEST(CliFile, FailedWriteIsNotSuccess) {
  TempDir dir;
  dir.Write("in.txt", "3 7 5\n");
  const Result r = RunIn(dir, "", "/dev/full");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "maxelem: cannot write to standard output" + kNl);
}
#endif

}  // namespace
