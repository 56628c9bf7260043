// Linked into the test programs of the ThreadSanitizer build: a race fails the test process
// (exit code 66 once it ends), checked against the suppressions in tsan.supp.
extern "C" const char* __tsan_default_options() {
    return "suppressions=" TAMARACK_TSAN_SUPPRESSIONS ":exitcode=66:halt_on_error=0:second_deadlock_stack=1";
}
