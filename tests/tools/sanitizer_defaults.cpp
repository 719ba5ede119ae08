// Built into every program of the checking build (-DQT_SANITIZE=ON): the sanitizers' options,
// so that a program or test started by hand stops at the first report just as in CI, and the
// leaks of system libraries that are not ours to fix. ASAN_OPTIONS, UBSAN_OPTIONS and
// LSAN_OPTIONS still override them.
extern "C" {

const char* __asan_default_options() { return "halt_on_error=1:abort_on_error=1:detect_leaks=1"; }

const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

// Memory that fontconfig keeps from parsing its configuration files.
const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

}  // extern "C"
