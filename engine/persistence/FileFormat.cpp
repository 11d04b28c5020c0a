/*
 * Puts a one-line header in front of a payload and, on the way back, hands the payload over only
 * when header, size and checksum agree with it. LoadVerifiedFile drives a load: TryLoad reads the
 * file, unwraps it, runs the caller's decoder and sorts the result into one of four outcomes.
 * These decide whether the file is moved aside, whether the backup is needed and which status
 * comes back. The player's message grows piece by piece along that path, so its fragments and
 * their leading spaces must fit together.
 */
#include "engine/persistence/FileFormat.h"

#include <charconv>
#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/persistence/AtomicFile.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// The newline must fall within this many bytes, so a large file with no line break is not searched
// to its end. Format and version names have to be short enough for the whole header to fit.
constexpr std::size_t kMaxHeaderBytes = 256;

// Header words come from an untrusted file: show them printable and short.
std::string Printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 32)) out += (c > ' ' && c < 127) ? c : '?';
    if (s.size() > 32) out += "...";
    return out;
}

// Splits at every single space and keeps empty words, so two spaces in a row give an empty word
// between them. An empty line still gives one empty word, so callers may read words[0] unchecked.
std::vector<std::string_view> SplitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Succeeds only if the number takes up the whole text: "12x" fails on the leftover, and a value
// too big for T fails through ec.
template <class T>
bool ParseNumber(std::string_view s, T& out, int base = 10) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && end == s.data() + s.size();
}

bool ParseField(std::string_view word, std::string_view prefix, uint64_t& out, int base) {
    if (word.substr(0, prefix.size()) != prefix) return false;
    return ParseNumber(word.substr(prefix.size()), out, base);
}

UnwrappedFile Unreadable(std::string error) {
    UnwrappedFile u;
    u.error = std::move(error);
    return u;
}

enum class Outcome { Loaded, Missing, Unreadable, Damaged };

struct Attempt {
    Outcome outcome;
    std::string why;
};

Attempt TryLoad(const fs::path& file, const FileFormat& format, const PayloadDecoder& decode) {
    ReadFileResult read = ReadWholeFile(file, format.maxBytes);
    if (read.status == ReadStatus::Missing) return {Outcome::Missing, {}};
    // Unreadable is not proof of damage (permissions, I/O): leave such a file where it is.
    if (read.status == ReadStatus::Failed) return {Outcome::Unreadable, read.error};
    UnwrappedFile u = UnwrapPayload(format, read.bytes);
    if (!u.ok) return {Outcome::Damaged, u.error};
    std::string error;
    bool ok = false;
    try {
        // The payload is a view into read.bytes, which dies with this call; the decoder must copy
        // whatever it keeps.
        ok = decode(u.payload, u.version, error);
    } catch (const std::exception& e) {
        error = fmt::format("its contents could not be read ({})", e.what());
    }
    if (!ok) return {Outcome::Damaged, error.empty() ? "its contents could not be read" : error};
    return {Outcome::Loaded, {}};
}

// Logs the failure, moves a damaged file aside and says so in the message.
void ReportFailure(const fs::path& file, const FileFormat& format, const Attempt& a, std::string_view lead,
                   std::string& message, fs::path& movedTo) {
    // An Unreadable file leaves movedTo empty, which drops the moved-to part from both the log and
    // the message.
    if (a.outcome == Outcome::Damaged) movedTo = MoveAside(file);
    Log::Error("Cannot load the {} '{}': {}{}", format.description, file.string(), a.why,
               movedTo.empty() ? std::string() : fmt::format("; moved it to '{}'", movedTo.string()));
    message += fmt::format("{} '{}' could not be loaded: {}.", lead, file.string(), a.why);
    if (!movedTo.empty()) message += fmt::format(" It was kept as '{}'.", movedTo.string());
}

}  // namespace

uint64_t Fnv1a64(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    // The bytes must be unsigned: a negative char would be sign-extended and change the hash for
    // 0x80 and above. The multiplication wraps at 64 bits, as FNV-1a expects.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Names must hold no spaces, because UnwrapPayload expects exactly five words. With version 1
// named "initial", a 5-byte payload gives the format name, 1, initial, the checksum field and
// size=5.
std::string PayloadHeader(const FileFormat& format, std::string_view payload) {
    const FormatVersion& v = format.Current();
    return fmt::format("{} {} {} fnv1a64={:016x} size={}\n", format.name, v.number, v.name, Fnv1a64(payload),
                       payload.size());
}

std::string WrapPayload(const FileFormat& format, std::string_view payload) {
    std::string out = PayloadHeader(format, payload);
    out.append(payload);
    return out;
}

UnwrappedFile UnwrapPayload(const FileFormat& format, std::string_view bytes) {
    if (bytes.empty()) return Unreadable("it is empty");
    std::size_t nl = bytes.substr(0, kMaxHeaderBytes).find('\n');
    std::vector<std::string_view> words =
        SplitWords(bytes.substr(0, nl == std::string_view::npos ? kMaxHeaderBytes : nl));

    // Checked before the missing newline, so a foreign file is reported as the wrong kind and not
    // as a cut-off header.
    if (words[0] != format.name) {
        return Unreadable(
            fmt::format("it is not a {} (it starts with '{}')", format.description, Printable(words[0])));
    }
    if (nl == std::string_view::npos) return Unreadable("its header line is cut off");

    // The first three words keep their meaning in every version, so a newer file can be named.
    int number = 0;
    if (words.size() < 2 || !ParseNumber(words[1], number) || number < 1) {
        return Unreadable("its header is damaged (no format version)");
    }
    const FormatVersion& current = format.Current();
    // Comes before the word count check, so a newer version may change what follows the third word
    // and still get this message.
    if (number > current.number) {
        return Unreadable(fmt::format(
            "it was written by a newer version of the game (format version {} '{}'; this build reads up to "
            "version {} '{}')",
            number, words.size() > 2 ? Printable(words[2]) : std::string(), current.number, current.name));
    }
    const FormatVersion* known = nullptr;
    for (const FormatVersion& v : format.versions)
        if (v.number == number) known = &v;
    if (!known || words.size() != 5) return Unreadable("its header is damaged");
    if (words[2] != known->name) {
        return Unreadable(fmt::format("its header is damaged (version {} is named '{}', not '{}')", number,
                                      known->name, Printable(words[2])));
    }
    uint64_t checksum = 0;
    uint64_t size = 0;
    if (!ParseField(words[3], "fnv1a64=", checksum, 16) || !ParseField(words[4], "size=", size, 10)) {
        return Unreadable("its header is damaged (no checksum or size)");
    }

    std::string_view payload = bytes.substr(nl + 1);
    // Size is compared before the checksum so that a short or long file gets a precise reason:
    // with size=100 and 60 bytes left, the message says 60 of 100 bytes.
    if (payload.size() < size) {
        return Unreadable(fmt::format("it is truncated ({} of {} bytes)", payload.size(), size));
    }
    if (payload.size() > size) {
        return Unreadable(fmt::format("it has {} unexpected bytes at the end", payload.size() - size));
    }
    if (Fnv1a64(payload) != checksum) return Unreadable("its checksum does not match its contents");

    UnwrappedFile u;
    u.ok = true;
    u.version = number;
    u.payload = payload;
    return u;
}

LoadResult LoadVerifiedFile(const fs::path& file, const FileFormat& format, bool useBackup,
                            const PayloadDecoder& decode) {
    // The status starts as Ok, so returning this untouched means the load succeeded or there was
    // nothing to load.
    LoadResult result;
    const Attempt main = TryLoad(file, format, decode);
    if (main.outcome == Outcome::Loaded) return result;

    std::string lead = fmt::format("The {}", format.description);
    if (main.outcome == Outcome::Missing) {
        if (!useBackup) return result;
        // Only a crash in the middle of replacing the file leaves the backup without the file.
        lead = fmt::format("The {} '{}' is missing and its backup", format.description, file.string());
    } else {
        ReportFailure(file, format, main, lead, result.message, result.movedAside);
        lead = " Its backup";
    }

    const fs::path bak = BackupPathFor(file);
    // With useBackup off, a made-up Missing sends the flow through the same switch without
    // touching the disk.
    const Attempt backup = useBackup ? TryLoad(bak, format, decode) : Attempt{Outcome::Missing, {}};
    switch (backup.outcome) {
        case Outcome::Loaded:
            result.status = LoadStatus::LoadedFromBackup;
            if (main.outcome == Outcome::Missing) {
                result.message = fmt::format("The {} '{}' is missing; its backup '{}' was loaded instead.",
                                             format.description, file.string(), bak.string());
            } else {
                result.message += fmt::format(" Its backup '{}' was loaded instead.", bak.string());
            }
            Log::Warning("Loaded the {} from its backup '{}'", format.description, bak.string());
            return result;
        case Outcome::Missing:
            // Neither file was found, as on a first run: that is Ok with no message.
            if (main.outcome == Outcome::Missing) return result;
            result.message +=
                useBackup ? " There is no backup; starting from defaults." : " Starting from defaults.";
            break;
        case Outcome::Unreadable:
        case Outcome::Damaged:
            ReportFailure(bak, format, backup, lead, result.message, result.backupMovedAside);
            result.message += " Starting from defaults.";
            break;
    }
    // Reached when at least one file was there but none could be loaded.
    result.status = LoadStatus::StartedEmpty;
    return result;
}

}  // namespace engine
