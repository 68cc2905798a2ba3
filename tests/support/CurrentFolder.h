// The test process's current folder, and so a child's, while it lives.
#pragma once

#include <filesystem>

namespace velmora::test {

class CurrentFolder {
 public:
  explicit CurrentFolder(const std::filesystem::path& folder) : Saved(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentFolder() { std::filesystem::current_path(Saved); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path Saved;
};

}  // namespace velmora::test
