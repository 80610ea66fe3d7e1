// Loads a library by its bare name, the unsafe way: the control case for the planted-library
// tests. Usage: load_library NAME; exits 0 when it loaded.
#include <windows.h>

int main(int argc, char** argv) { return argc > 1 && LoadLibraryA(argv[1]) ? 0 : 1; }
