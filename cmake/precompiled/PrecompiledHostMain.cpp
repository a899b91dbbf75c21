// The executable that compiles a precompiled header for the test binaries
// (position-independent executables) that reuse it.
int main() { return 0; }
