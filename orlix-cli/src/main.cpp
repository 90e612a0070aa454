#include <cstdio>
#include "build_id.hpp"
int main() { std::printf("orlix %s\n", orlix::BUILD_ID); }
