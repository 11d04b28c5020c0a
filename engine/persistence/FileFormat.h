#pragma once
// The envelope every stored file shares: a one-line header naming the format, its version
// and a checksum of the payload, and the load-with-recovery steps built on it.
//
// Header: "<format> <version> <version-name> fnv1a64=<16 hex digits> size=<payload bytes>\n"
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct FormatVersion {
    int number;
    std::string_view name;
};

struct FileFormat {
    std::string_view name;         // first word of the header, e.g. "timberyard-save"
    std::string_view description;  // how messages call the file, e.g. "save file"
    // Oldest first, numbered 1, 2, 3...; the last one is written. Only ever append.
    std::span<const FormatVersion> versions;
    std::size_t maxBytes;  // larger files are refused unread

    const FormatVersion& Current() const { return versions.back(); }
};

uint64_t Fnv1a64(std::string_view bytes);

// Header (current version) followed by the payload.
std::string WrapPayload(const FileFormat& format, std::string_view payload);
// The header line alone (ends with a newline), for writers that keep the payload apart.
std::string PayloadHeader(const FileFormat& format, std::string_view payload);

struct UnwrappedFile {
    bool ok = false;
    int version = 0;
    std::string_view payload;  // points into the bytes given
    std::string error;         // why the file is unreadable, for messages
};

// Checks header, version, size and checksum; never looks inside the payload.
UnwrappedFile UnwrapPayload(const FileFormat& format, std::string_view bytes);

enum class LoadStatus { Ok, LoadedFromBackup, StartedEmpty };

struct LoadResult {
    LoadStatus status = LoadStatus::Ok;
    // For the player: which file failed and why, and what was done about it. Empty when Ok.
    std::string message;
    // Where a damaged file (and a damaged backup) were moved; empty if nothing was moved.
    std::filesystem::path movedAside;
    std::filesystem::path backupMovedAside;

    bool Ok() const { return status == LoadStatus::Ok; }
};

// Parses a verified payload; returns false with a reason when it is unusable. It should
// fill a fresh value and hand it over only on success: it may run for the file and then the backup.
using PayloadDecoder = std::function<bool(std::string_view payload, int version, std::string& error)>;

// Reads, verifies and decodes <file>. A missing file is Ok and decodes nothing. A damaged one
// is moved aside and logged; then <file>.bak is tried if useBackup (moved aside too if damaged).
LoadResult LoadVerifiedFile(const std::filesystem::path& file, const FileFormat& format, bool useBackup,
                            const PayloadDecoder& decode);

}  // namespace engine
