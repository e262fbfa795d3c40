// The sounds the build synthesises: every clip of the catalogue has one, as
// long as the catalogue says, and not silent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/AudioOutput.h"

namespace {

TEST(Sounds, EveryCataloguedClipHasASoundOfItsLength) {
  std::ifstream in(DS_SOURCE_DIR "/content/audio/clips.json");
  const nlohmann::json catalogue = nlohmann::json::parse(in);
  ASSERT_FALSE(catalogue.at("clips").empty());
  for (const auto& [name, seconds] : catalogue.at("clips").items()) {
    const auto samples = engine::AudioOutput::readWav(std::string(DS_SOUNDS_DIR) + "/" + name + ".wav");
    EXPECT_NEAR(static_cast<double>(samples.size()) / engine::AudioOutput::kRate, seconds.get<double>(), 0.1) << name;
    int loudest = 0;
    for (std::int16_t s : samples) loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_GT(loudest, 1000) << name << " is silent";
  }
}

}  // namespace
