/*
 * Reads the header of a WAV file to get its format and length, without loading the samples.
 * ReadWavClip checks the RIFF header, then walks the chunks: "fmt " fills in the clip and "data"
 * yields the length and ends the walk. On failure it returns null and sets `error`.
 */
#include "engine/platform/AudioClip.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

// WAV numbers are little-endian, so bytes 44 AC 00 00 (hex) give 44100 on any machine.
uint32_t U32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::shared_ptr<AudioClip> ReadWavClip(const std::filesystem::path& file, std::string name,
                                       std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open '" + file.string() + "'";
        return nullptr;
    }
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        error = "'" + file.string() + "' is not a WAV file";
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->file = file;
    bool haveFormat = false;
    int blockAlign = 0;
    // Walk the chunks; a damaged size must not send the reader past the end for long.
    for (int chunks = 0; chunks < 64; ++chunks) {
        unsigned char head[8];
        if (!in.read(reinterpret_cast<char*>(head), 8)) break;
        uint32_t size = U32(head + 4);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) break;
            uint16_t format = U16(fmt);
            // Accepts PCM (1), float (3) and the extensible format (0xFFFE).
            if (format != 1 && format != 3 && format != 0xFFFE) {
                error = "'" + file.string() + "' is a compressed WAV (format " + std::to_string(format) + ")";
                return nullptr;
            }
            clip->channels = U16(fmt + 2);
            clip->sampleRate = static_cast<int>(U32(fmt + 4));
            blockAlign = U16(fmt + 12);
            clip->bitsPerSample = U16(fmt + 14);
            haveFormat = true;
            // Skips what is left of the chunk, plus the pad byte after an odd size: 18 skips 2,
            // and 17 skips 1 + 1.
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(head, "data", 4) == 0) {
            // The length needs the format, so a "data" chunk that comes before "fmt " is an error.
            if (!haveFormat || clip->sampleRate <= 0 || blockAlign <= 0) break;
            // Bytes / bytes per sample frame / rate: 176400 bytes with blockAlign 4 are 44100
            // frames, which is 1 second at 44100 Hz. The integer division drops a partial last
            // frame.
            clip->length = static_cast<double>(size / static_cast<uint32_t>(blockAlign)) / clip->sampleRate;
            return clip;
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    error = "'" + file.string() + "' has no readable sound data";
    return nullptr;
}

}  // namespace engine
