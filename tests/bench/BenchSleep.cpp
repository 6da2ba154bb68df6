// Stands in for the driver tools a batch runs: ends after the number of milliseconds on its command line, so
// a batch can end at a moment that is not on a one-second boundary.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::Sleep(argc > 1 ? static_cast<DWORD>(std::atoi(argv[1])) : 0);
    return 0;
}
