// The long runs make and free millions of short-lived blocks (particles, menu elements, sound
// buffers). With the sanitizer's default 256 MB quarantine resident memory would climb for the
// whole shortened run and hide the growth the tests look for; a small quarantine fills within the
// first run and still catches a use of any block freed in the last few thousand ticks.
// Read only by AddressSanitizer builds; settings in ASAN_OPTIONS still win.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=2:max_malloc_fill_size=0"; }
