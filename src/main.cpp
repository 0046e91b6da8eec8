// The server is not wired up yet; the binary exists so the build and the editor command are stable.
int main() { return 0; }
