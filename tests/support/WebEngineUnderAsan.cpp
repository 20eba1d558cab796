// Linked into the test programs that load Qt WebEngine in their own process. Under
// AddressSanitizer, Chromium inside the engine frees some of its own objects through a sized
// delete whose size is not the one it allocated with (both calls come from inside
// libQt6WebEngineCore, which is not built with the sanitizer): the sanitizer stops the process at
// the first page. That one check is off in these programs only; every other check, and this one
// in every other test program, stays on. Options given in ASAN_OPTIONS still win.
// Without AddressSanitizer nothing calls this function.

extern "C" const char* __asan_default_options();

extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
