/*
 * Hands control straight to solvar_main; END_OF_MAIN is the library's wrapper around main.
 */
#include <allegro.h>

#include "engine/engine.h"

int main() { return solvar_main(); }
END_OF_MAIN()
