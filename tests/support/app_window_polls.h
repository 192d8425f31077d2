#pragma once

// How often a test looks for the application's window, 100 ms apart: the sanitizers make the
// application start several times slower.
#ifdef __SANITIZE_ADDRESS__
constexpr int kWindowPolls = 600;
#else
constexpr int kWindowPolls = 100;
#endif
