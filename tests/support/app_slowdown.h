#pragma once

// How many times slower the application runs in this build: the sanitizers make it start and
// answer several times slower, so the tests that time it wait that much longer.
#ifdef __SANITIZE_ADDRESS__
constexpr int kAppSlowdown = 6;
#else
constexpr int kAppSlowdown = 1;
#endif

// How often a test looks for the application's window, 100 ms apart.
constexpr int kWindowPolls = 100 * kAppSlowdown;
