// The target that compiles a shared precompiled header needs one source of
// its own; the header is what it builds.
