// Ogg Vorbis and archive fixtures for the sound tests: encoded here, decoded for reference.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Encodes interleaved float samples (-1..1) with libvorbisenc; the same input gives the same bytes.
std::string ogg_encode(const std::vector<float>& interleaved, int channels, int rate, int serial = 1);
// A tone of `frames` frames (a slow sweep, so every buffer differs from the next).
std::string ogg_tone(int frames, int channels, int rate = 22050);
// Every sample of a stream as the player's format: 16-bit unsigned, silence 0x8000.
std::vector<uint16_t> ogg_decode_all(const std::string& ogg);
// An archive of the given items ("QAR0", count, offset/size table, zlib items).
std::string qar_pack_items(const std::vector<std::string>& items);
