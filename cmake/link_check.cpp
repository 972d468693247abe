// The program a library is checked with: the library's every object and what the library links must
// make a whole program, so a library that uses a symbol of a layer above its own fails the build.
int main() { return 0; }
