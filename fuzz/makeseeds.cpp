// Writes the fuzzing seed corpus: sound runs made up on the spot, and broken
// copies of them (cut, bits flipped, entries wrong, bytes added), one input
// per file in the format of fuzzinput.h.
//
//   zoomqt-fuzzseeds OUTDIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzzinput.h"
#include "testkit/syntheticruns.h"

namespace {

using zoomqt::codedrun;

void writeseed(const std::filesystem::path& dir, const std::string& name, const codedrun& run) {
  const std::vector<std::uint8_t> bytes = zoomqt::joinfuzzinput(run.files());
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::printf("%s: %zu bytes\n", name.c_str(), bytes.size());
}

void writevariants(const std::filesystem::path& dir, const std::string& name, const codedrun& sound) {
  writeseed(dir, name + "-sound", sound);
  codedrun cut = sound;
  cut.stream.resize(cut.stream.size() / 2);
  writeseed(dir, name + "-stream-cut", cut);
  codedrun flipped = sound;
  flipped.stream[flipped.stream.size() / 3] ^= 0x10;
  writeseed(dir, name + "-stream-flipped", flipped);
  codedrun entry = sound;
  entry.sizes[10] ^= 1;
  writeseed(dir, name + "-entry-wrong", entry);
  codedrun longer = sound;
  longer.stream.push_back(0);
  writeseed(dir, name + "-stream-longer", longer);
  codedrun shortkey = sound;
  shortkey.keyframe.pop_back();
  writeseed(dir, name + "-keyframe-short", shortkey);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zoomqt-fuzzseeds OUTDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  writevariants(dir, "flat", zoomqt::flatrun());
  writevariants(dir, "sparse", zoomqt::sparserun());
  return 0;
}
