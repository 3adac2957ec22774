#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessara {

// The largest file a whole-file read takes unless told otherwise; what is
// larger is refused before a byte is read.
inline constexpr int64_t MaxWholeFileBytes = int64_t{1} << 30;
// Sizes for files that are small by nature (settings, view state, rules).
inline constexpr int64_t MaxSettingsFileBytes = int64_t{16} << 20;

// Messages of file access: the path, then the cause.
inline constexpr const char* MsgReadFileFailed = "Ошибка чтения файла \"{}\"!\r\r{}";
inline constexpr const char* MsgWriteFileFailed = "Ошибка записи файла \"{}\"!\r\r{}";
inline constexpr const char* MsgWriteToFileFailed = "Ошибка записи в файл \"{}\"!\r\r{}";
inline constexpr const char* StatusLoadingFile = "Загрузка файла \"{}\"...";
inline constexpr const char* StatusSavingFile = "Сохранение файла \"{}\"...";
// A record index past the end of a data file.
inline constexpr const char* MsgRecordNotFound = "Запись со индексом {} в файле данных не найдена!";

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
// A file larger than maxBytes is refused without being read.
std::string ReadFileBytes(const std::string& path, int64_t maxBytes = MaxWholeFileBytes);
TFileBuffer ReadFileBuffer(const std::string& path, int64_t maxBytes = MaxWholeFileBytes);
bool FileExists(const std::string& path);
// Writes a temporary file beside the target and renames it over the target,
// so a crash or a full disk never leaves a half-written file. The target
// keeps its permissions; a target the user may not write is refused, as is
// a temporary name that is not a plain file of ours (a link is never
// followed).
void WriteFileAtomic(const std::string& path, std::string_view bytes);
// The suffix of WriteFileAtomic's temporary files; a killed process leaves
// them behind, and the next start removes those of its data folder.
inline constexpr const char* AtomicTempSuffix = ".tmp~";
// Removes the temporary files of whole-file saves and list rewrites left in
// a folder (not below it); the number removed.
int RemoveStaleTempFiles(const std::string& dir);
// Splits text into lines at CR LF, LF or CR; a final line end adds no line.
std::vector<std::string> SplitLines(std::string_view text);
std::string JoinPath(const std::string& dir, const std::string& name);
std::string ErrnoText(int err);

}  // namespace tessara
