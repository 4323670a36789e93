// The floor of the whole-process benchmarks: a process that does nothing.
int main(void) { return 0; }
