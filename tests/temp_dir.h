// A fresh, empty folder under the system's temporary directory, removed again on destruction.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string stem = "maxelem";
    if (info != nullptr) stem = stem + "-" + info->test_suite_name() + "-" + info->name();
    for (char& c : stem) {
      if (c == '/') c = '_';
    }
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

  /// Writes `bytes` to the file `name` in this folder, exactly, and returns its path. A file of
  /// that name is removed first rather than truncated: on ext4, closing a file that was truncated
  /// and written again sends its data to the disk at once (auto_da_alloc), and a test that
  /// rewrote one file tens of thousands of times took nearly three times as long.
  std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
    auto file = path_ / name;
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << file;
    return file;
  }

  /// The whole content of the file `name` in this folder, or "" when it does not exist.
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path path_;
};
