#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessara {

// Memory for a large buffer of plain values, not zero-filled. Buffers of
// some megabytes come in huge pages where the system allows (and hugePages),
// so that filling a fresh one costs a few hundred page faults instead of
// thousands; a buffer written once and let go soon does better without, as
// making room for huge pages can cost more than it saves. Throws
// std::bad_alloc.
void* AllocateLarge(size_t bytes, bool hugePages = true);
struct TLargeFree {
    void operator()(void* p) const noexcept;
};
template <class T>
using TLargeArray = std::unique_ptr<T[], TLargeFree>;
template <class T>
TLargeArray<T> MakeLargeArray(size_t n, bool hugePages = true) {
    return TLargeArray<T>(static_cast<T*>(AllocateLarge(n * sizeof(T), hugePages)));
}

// A whole file in a buffer sized once from its length.
struct TFileBuffer {
    TLargeArray<char> Data;
    size_t Size = 0;
    std::string_view View() const { return {Data.get(), Size}; }
};

// Whole-file helpers. Failures throw Error with the system's own text.
std::string ReadFileBytes(const std::string& path);
TFileBuffer ReadFileBuffer(const std::string& path);
bool FileExists(const std::string& path);
// Writes a temporary file beside the target and renames it over the target,
// so a crash or a full disk never leaves a half-written file.
void WriteFileAtomic(const std::string& path, std::string_view bytes);
// Splits text into lines at CR LF, LF or CR; a final line end adds no line.
std::vector<std::string> SplitLines(std::string_view text);
std::string JoinPath(const std::string& dir, const std::string& name);
std::string ErrnoText(int err);

}  // namespace tessara
