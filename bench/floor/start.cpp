// The floor of a process start: a C++ program that does nothing, started and waited for
// the way bench/headless.sh starts bbs-intro.
int main() { return 0; }
