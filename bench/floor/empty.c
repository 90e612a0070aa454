/* The cost of starting and ending a process at all. */
int main(void) { return 0; }
