// A whole run creates and frees millions of short-lived records (shots, particles): a smaller
// quarantine than the sanitizer's default 256 MB keeps it from spending most of its time in the
// allocator, and still catches a use of anything freed in the last few thousand ticks.
// Read only by AddressSanitizer builds; settings in ASAN_OPTIONS still win.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32:max_malloc_fill_size=0"; }
