// Installs the launcher's runtime guards, then fails in the way its one argument names, so
// that a test under Wine can see how each failure ends the process.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "win32_runtime.h"

namespace {

// Volatile, so that the compiler cannot see the failure coming and drop or fold it.
volatile std::size_t huge = SIZE_MAX;
const char* volatile noText = nullptr;
volatile int* volatile noInt = nullptr;

void fail(const std::string& how) {
    if (how == "new") {
        void* block = ::operator new(huge / 2);
        ::operator delete(block);
    } else if (how == "array-length") {
        (void)std::allocator<int>().allocate(huge / 2);
    } else if (how == "bad-alloc") {
        (void)std::allocator<int>().allocate(huge / 5);
    } else if (how == "length") {
        std::string().reserve(huge);
    } else if (how == "logic") {
        std::string text(noText);
    } else if (how == "range") {
        (void)std::string("x").substr(2);
    } else if (how == "abort") {
        std::abort();
    } else if (how == "fault") {
        *noInt = 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    launcher::installRuntimeGuards();
    if (argc == 2) fail(argv[1]);
    return 0;  // no such failure, or it did not end the process
}
