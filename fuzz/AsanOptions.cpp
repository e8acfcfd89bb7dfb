// AddressSanitizer keeps the memory freed last (256 MB of it unless told)
// to catch its use after the free. Under the memory limit of CI's fuzz run
// (512 MB an input) that store, with a picture of a few megapixels decoded
// beside it, passes the limit though the reader holds far less: 64 MB of it
// still catches a use soon after the free, which is where such faults are.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=64"; }
