#pragma once
// Whole-file writes that never leave a half-written file behind, plus the read and
// move-aside steps the stores share. POSIX calls, so each step's errno can be reported.
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct AtomicWriteOptions {
    // Off only where durability does not matter (benchmarks); a crash may then lose the write.
    bool fsync = true;
    // Keeps the file being replaced as <file>.bak.
    bool keepBackup = true;
};

// Writes <file>.tmp in the same folder, syncs it, keeps the old file as .bak (if asked),
// renames the temp file over <file> and syncs the folder. Creates the folder if missing.
// On failure logs the path and errno text, removes the temp file and returns false;
// the previous <file> is left as it was.
bool WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         const AtomicWriteOptions& options = {});
// The same with the file's bytes given in parts, written one after another.
bool WriteFileAtomically(const std::filesystem::path& file, std::initializer_list<std::string_view> parts,
                         const AtomicWriteOptions& options = {});

std::filesystem::path BackupPathFor(const std::filesystem::path& file);
std::filesystem::path TempPathFor(const std::filesystem::path& file);

enum class ReadStatus { Ok, Missing, Failed };

struct ReadFileResult {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;
    std::string error;  // why it failed, for messages
};

// Files larger than maxBytes are refused (a damaged size must not exhaust memory).
ReadFileResult ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes);

// Renames a damaged file to <file>.corrupt-<YYYYmmdd-HHMMSS>, adding -2, -3... if that name
// is taken, so nothing is ever overwritten. Returns the new path, or empty on failure (logged).
std::filesystem::path MoveAside(const std::filesystem::path& file);

}  // namespace engine
