// sndgen OUT_DIR [--ogg]: writes Solvar's music tracks to OUT_DIR/music/NAME.qar and its effects
// to OUT_DIR/sfx/NAME.qar (item 0: the Ogg Vorbis stream); --ogg writes the bare streams as .ogg.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "sndgen.h"
#include "common/qar_write.h"

int main(int argc, char** argv) {
    // Exit status 2 marks a usage error, apart from the 1 used below for encoding or write
    // failures.
    if (argc < 2) {
        fprintf(stderr, "usage: sndgen OUT_DIR [--ogg]\n");
        return 2;
    }
    std::string dir = argv[1];
    // Only the second argument is checked for the flag; any other second argument keeps the .qar
    // output.
    bool raw = argc > 2 && strcmp(argv[2], "--ogg") == 0;
    if (raw) {
        mkdir(dir.c_str(), 0755);
        mkdir((dir + "/music").c_str(), 0755);
        mkdir((dir + "/sfx").c_str(), 0755);
    }
    // Music comes first, then effects; each name already carries its subdirectory (make_track
    // gives "music/NAME"), so the path is just dir, name and extension.
    std::vector<SoundFile> files = make_music();
    for (SoundFile& f : make_sfx()) files.push_back(std::move(f));
    size_t total = 0;
    for (const SoundFile& f : files) {
        // An empty stream counts as a failed encode, and the run stops there with earlier files
        // already written.
        if (f.ogg.empty()) {
            fprintf(stderr, "sndgen: encoding %s failed\n", f.name.c_str());
            return 1;
        }
        std::string path = dir + "/" + f.name + (raw ? ".ogg" : ".qar");
        bool ok;
        if (raw) {
            FILE* out = fopen(path.c_str(), "wb");
            // ok is false if the open failed or fewer bytes were written than the stream holds;
            // fclose is checked too, since buffered data is flushed only then.
            ok = out && fwrite(f.ogg.data(), 1, f.ogg.size(), out) == f.ogg.size();
            if (out && fclose(out) != 0) ok = false;
        } else {
            QarWriter w;
            w.add(f.ogg);
            ok = w.write(path);
        }
        if (!ok) {
            fprintf(stderr, "sndgen: cannot write %s\n", path.c_str());
            return 1;
        }
        struct stat st;
        // The total sums on-disk sizes; a file whose stat fails is left out of the sum instead of
        // stopping the run.
        if (stat(path.c_str(), &st) == 0) total += static_cast<size_t>(st.st_size);
    }
    printf("sndgen: %zu files, %zu bytes\n", files.size(), total);
    return 0;
}
