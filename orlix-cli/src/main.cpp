/*
 * Hands the process arguments to orlix::run and returns its status.
 */
#include "entry.hpp"

int main(int argc, char** argv) { return orlix::run(argc, argv); }
