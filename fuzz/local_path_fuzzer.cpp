// Arbitrary URLs through the URL split and the local naming, in every layout: a local path
// outside the download directory aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "download/LocalNaming.h"
#include "download/ObjectPath.h"
#include "download/PathContainment.h"

namespace {

// A download directory for the whole run, removed at exit.
class FuzzDownloadDir {
  public:
    FuzzDownloadDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fennwick-fuzz-XXXXXX").string();
        // mkdtemp fills in the X's in place, so it needs a writable string, and pattern holds the
        // directory's real name afterwards.
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        m_root = pattern;
        // The download directory sits one level down in a root of its own, so whatever lands
        // beside it shows up when the root is listed.
        m_dl = m_root + "/dl";
        std::filesystem::create_directory(m_dl);
    }
    ~FuzzDownloadDir() {
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
    }
    const std::string& dl() const { return m_dl; }
    const std::string& root() const { return m_root; }

  private:
    std::string m_root;
    std::string m_dl;
};

const FuzzDownloadDir& Dir() {
    // Built on the first call and shared by every later input; its destructor runs at normal exit.
    static const FuzzDownloadDir dir;
    return dir;
}

void CheckInside(const std::string& local, std::string_view url) {
    if (IsInsideDirectory(local, Dir().dl()))
        return;
    std::fprintf(stderr, "local path outside the download directory: %s (from %.*s)\n",
                 local.c_str(), static_cast<int>(url.size()), url.data());
    std::abort();
}

// Nothing may appear beside the download directory.
void CheckNothingBeside() {
    for (const auto& entry : std::filesystem::directory_iterator(Dir().root())) {
        if (entry.path() != Dir().dl())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const auto objectPath = SplitFileUrl(url);
    // The naming gets the split path, or an empty string when the split gives none, and also the
    // raw input, which reaches it without passing the split.
    for (const std::string& candidate : {objectPath.value_or(""), std::string(url)}) {
        for (int restore = 0; restore <= 1; ++restore) {
            // The directory is tried with and without a trailing slash: 2 candidates, 2 restore
            // values and 2 spellings make 8 calls per input. A call that gives no local path
            // passes.
            for (const std::string& base : {Dir().dl(), Dir().dl() + "/"}) {
                const NamingOptions options{base, restore, restore == 0 ? 0 : 1};
                if (const auto local = BuildLocalPath(candidate, options))
                    CheckInside(*local, url);
            }
        }
    }
    CheckNothingBeside();
    return 0;
}
