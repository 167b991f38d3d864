// The program that compiles the tests' shared precompiled header. It is
// built, never run.
int main() { return 0; }
