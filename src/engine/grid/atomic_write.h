#pragma once
// Output files of the engine are written under a temporary name in the target's own
// folder and renamed into place when complete. Destroyed without Commit(), the writer
// removes the temporary file: no half-written file is ever left under the final name.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "shared/files.h"

namespace orv::engine {

class AtomicWriter {
  public:
    // Opens the temporary file; throws EngineError naming `finalPath` when it cannot.
    explicit AtomicWriter(std::string finalPath);
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    void Write(const void* data, std::size_t n);  // throws EngineError on a failed write
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    // Flushes, closes and renames into place (replacing an existing file).
    void Commit();
    const std::string& FinalPath() const { return file_.FinalPath(); }

  private:
    AtomicFile file_;  // the temporary name, the rename into place, the clean-up
    std::FILE* f_ = nullptr;
};

// One-shot form: the whole content at once.
void WriteFileAtomic(const std::string& path, std::string_view content);

}  // namespace orv::engine
