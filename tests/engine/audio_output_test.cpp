// Sound files as the device reads them: ours read, others named in the error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioOutput.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Builds small WAV files byte by byte, writes them to a temporary directory and passes their paths
// to AudioOutput::readWav. A mono 16-bit file at AudioOutput::kRate must come back as its exact
// samples, while five others must each throw a std::runtime_error whose text holds the file's
// path. The little-endian integer writer feeds the WAV builder, which supplies the good file and
// most of the bad ones.
std::string le(std::uint32_t v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}

// A WAV file: format tag, channels, rate, bits, and the samples' bytes.
std::string wav(int format, int channels, int rate, int bits, const std::string& data) {
  // Byte rate and block size are derived from the other fields, so a case can change one property
  // and its header still agrees with itself: 2 channels of 16 bits give a block of 4 bytes.
  const std::string fmt = le(format, 2) + le(channels, 2) + le(rate, 4) + le(rate * channels * bits / 8, 4) +
                          le(channels * bits / 8, 2) + le(bits, 2);
  const std::string body = "WAVE" + std::string("fmt ") + le(16, 4) + fmt + "data" + le(data.size(), 4) + data;
  return "RIFF" + le(body.size(), 4) + body;
}

TEST(AudioOutputFiles, OurWavReadsItsSamplesAndOthersAreErrorsNamingTheFile) {
  const fs::path dir = fs::temp_directory_path() / ("audio_files_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string samples = le(1000, 2) + le(static_cast<std::uint16_t>(-2000), 2) + le(32767, 2);
  std::ofstream(dir / "good.wav", std::ios::binary) << wav(1, 1, AudioOutput::kRate, 16, samples);
  const auto read = AudioOutput::readWav((dir / "good.wav").string());
  EXPECT_EQ(read, (std::vector<std::int16_t>{1000, -2000, 32767}));

  // The header takes 44 bytes and the samples 6, so the cut at 47 leaves one and a half samples
  // under a header that promises three.
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.wav", ""},
      {"text.wav", "this is not a sound"},
      {"stereo.wav", wav(1, 2, AudioOutput::kRate, 16, samples + samples)},
      {"rate.wav", wav(1, 1, 44100, 16, samples)},
      {"float.wav", wav(3, 1, AudioOutput::kRate, 32, samples + samples)},
      {"cut.wav", wav(1, 1, AudioOutput::kRate, 16, samples).substr(0, 47)},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
    try {
      AudioOutput::readWav((dir / c.name).string());
      ADD_FAILURE() << c.name << " was read";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find((dir / c.name).string()), std::string::npos) << e.what();
    }
  }
  fs::remove_all(dir);
}

}  // namespace
