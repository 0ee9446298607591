// The names in one directory of the download tree, read once per run and kept in step with
// the names the run claims there. A numbered name is found from a counter kept per file
// name, so the run never probes name, name1, name2 ... from 0 again: each taken number is
// passed once per run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

class DirectoryNames {
  public:
    // The entries of the directory (an O_PATH descriptor is enough); nullopt, errno telling
    // why, when it cannot be read.
    static std::optional<DirectoryNames> Read(int directoryFd);

    bool Has(const std::string& name) const { return m_names.contains(name); }
    void Add(const std::string& name) { m_names.insert(name); }
    // The lowest number not yet known to be taken for stem + number + extension.
    std::uint64_t& NextNumber(const std::string& stem, const std::string& extension);

  private:
    std::unordered_set<std::string> m_names;
    std::unordered_map<std::string, std::uint64_t> m_nextNumbers;  // by stem "/" extension
};

// stem + k + extension, k written in decimal; k 0 is the plain name stem + extension.
std::string NumberedName(const std::string& stem, std::uint64_t k, const std::string& extension);
