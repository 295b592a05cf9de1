// A fresh folder per test under the system temp folder, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zb::test {

// The folder name joins the process id, the suite and the test, so test processes running side by
// side do not share one. It must be created inside a running test, since there is no current test
// info outside one.
class PrefsTestDir {
 public:
  PrefsTestDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Names of parameterized tests contain slashes, which would otherwise make nested folders.
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    path_ = std::filesystem::temp_directory_path() /
            ("zb-prefs-" + std::to_string(::getpid()) + "-" + name);
    // An earlier process with the same id may have left its folder behind.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~PrefsTestDir() {
    // With an error code the removal does not throw for a file system error, which in a destructor
    // would end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zb::test
