// Linked into the test programs of the AddressSanitizer build: leaks are checked at the end of
// every test process (the sanitizer's default on this platform, stated here so that it stays
// so), against the suppressions in lsan.supp, which name one-time globals only.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=1";
}

extern "C" const char* __lsan_default_options() {
    return "suppressions=" TAMARACK_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
