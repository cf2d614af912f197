// What ASan must put up with from the compiler inside PoCL.
extern "C" {

// It never frees what it starts up with.
const char* __lsan_default_suppressions() { return "leak:libpocl\nleak:libLLVM\n"; }

// It gives a thread its own signal stack, which ASan would unmap when the thread ends.
const char* __asan_default_options() { return "use_sigaltstack=0"; }
}
