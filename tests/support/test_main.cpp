// The main of every test executable. Under Wine a finished test process can hang in its
// exit path (library detach of sound and DDE threads); the Windows build therefore ends
// itself once the results are written, so ctest sees the result instead of a time-out.
#include <cstdio>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
#endif
  return result;
}
