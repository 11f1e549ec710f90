// The sound generator: Solvar's own music tracks and effects, synthesised and encoded.
#pragma once
#include <string>
#include <vector>

#include "synth.h"

struct SoundFile {
    std::string name;  // "music/world1", "sfx/bweap"
    std::string ogg;   // one Ogg Vorbis stream
};

std::vector<SoundFile> make_music();
std::vector<SoundFile> make_sfx();
