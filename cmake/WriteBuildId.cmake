# Writes OUT, the definition of orlix::BUILD_ID, with the time of this build step. Run by the
# build (cmake -P) only when a source of the program changed; string(TIMESTAMP) takes
# SOURCE_DATE_EPOCH from the build's environment when it is set, for reproducible builds.
string(TIMESTAMP _time "%Y-%m-%dT%H:%M:%S+00:00" UTC)
file(WRITE "${OUT}"
     "// Written by the build (cmake/WriteBuildId.cmake).\n"
     "#include \"build_id.hpp\"\n\n"
     "namespace orlix {\n"
     "const char BUILD_ID[] = \"${REV_SHORT} (${REV_LONG}, built ${_time})\";\n"
     "}  // namespace orlix\n")
