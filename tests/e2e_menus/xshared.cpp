// The X server helpers of the engine's end-to-end tests, shared by source.
#include "../e2e_engine/xhelper.cpp"
