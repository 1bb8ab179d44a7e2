// The main of every test executable. Under Wine a finished test process can hang in its
// exit path (library detach of sound and DDE threads); the Windows build therefore ends
// itself once the results are written, so ctest sees the result instead of a time-out.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// scripts/run-wine names a file here and looks for it when the process fails: a missing
// file means the program never reached its main, and the run is tried again.
void LeaveStartMarker() {
  const char* marker = std::getenv("TOLVANE_START_MARKER");
  if (!marker || !*marker) return;
  if (std::FILE* file = std::fopen(marker, "w")) std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  LeaveStartMarker();
  // Unbuffered, so that a process that dies still shows how far it got.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
#ifdef _WIN32
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
#endif
  return result;
}
