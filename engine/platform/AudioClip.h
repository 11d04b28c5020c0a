#pragma once
// A sound file's facts (length, format), read from its header. The samples stay on disk: the
// output back end reads them.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

struct AudioClip {
    std::string name;  // as asked for
    std::filesystem::path file;
    double length = 0;  // seconds
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
};

// Reads a PCM WAV header. Null with `error` set when the file is not one.
std::shared_ptr<AudioClip> ReadWavClip(const std::filesystem::path& file, std::string name,
                                       std::string& error);

}  // namespace engine
