// Compiles nothing of its own: the target it belongs to builds the precompiled GoogleTest
// header that every test program reuses.
