// The soak creates and frees a few million short-lived records. With the sanitizer's default
// 256 MB quarantine and its fill of every new block, most of its time goes into the allocator;
// a smaller quarantine still catches a use of any record freed in the last few thousand ticks.
// Read only by AddressSanitizer builds; settings in ASAN_OPTIONS still win.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32:max_malloc_fill_size=0"; }
