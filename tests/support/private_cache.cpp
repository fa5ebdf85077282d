// SPDX-License-Identifier: MIT
// Linked into every test program: the glyph cache (and anything else under $XDG_CACHE_HOME)
// goes to a temporary directory of the program's own, never to the player's.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class private_cache_directory {
  public:
    private_cache_directory() {
        char pattern[] = "/tmp/tavik-test-cache-XXXXXX";
        if (mkdtemp(pattern) == nullptr) std::abort();
        path_ = pattern;
        setenv("XDG_CACHE_HOME", path_.c_str(), 1);
    }
    ~private_cache_directory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

  private:
    std::string path_;
};

const private_cache_directory cache_directory;

}  // namespace
