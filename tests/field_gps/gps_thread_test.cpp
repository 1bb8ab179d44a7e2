// The reader thread over a port of the test's own: one reader at a time, and a stop that
// returns while a read cycle is under way.
#include <windows.h>

#include <atomic>

#include <gtest/gtest.h>

#include "field/field_windows.h"
#include "field/gps_reader.h"
#include "tests/field_gps/gps_fixture.h"

namespace {

std::atomic<int> gReads;
HANDLE gInsideRead;

// A read that takes a while, so that the stop comes in the middle of a cycle.
int SlowRead(void*, char*, int) {
  ++gReads;
  SetEvent(gInsideRead);
  Sleep(150);
  return 0;
}
uint64_t SystemTick() { return GetTickCount64(); }

bool WaitFor(bool (*condition)(), DWORD limitMs) {
  for (const ULONGLONG end = GetTickCount64() + limitMs; GetTickCount64() < end; Sleep(10))
    if (condition()) return true;
  return condition();
}

using GpsThreadTest = GpsTest;

TEST_F(GpsThreadTest, OneReaderAndAStopInTheMiddleOfACycle) {
  gPlatformHooks.TickCountMs = SystemTick;
  gGpsInputHooks.ReadSerialPort = SlowRead;
  gInsideRead = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  Open();
  gGpsState.LastDataTick = GetTickCount64();
  HANDLE thread = StartGpsReaderThread();
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(gGpsState.ReaderThread, thread);
  ASSERT_TRUE(WaitFor([] { return gGpsState.ReaderRunning == 1; }, 10000));
  // A second start keeps the living reader.
  EXPECT_EQ(StartGpsReaderThread(), thread);
  HANDLE watched = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), thread, GetCurrentProcess(), &watched, SYNCHRONIZE, FALSE, 0));

  ASSERT_EQ(WaitForSingleObject(gInsideRead, 10000), WAIT_OBJECT_0);
  StopGpsReaderThread();
  // The thread has ended (the stop waits on it), its flags are back.
  EXPECT_EQ(WaitForSingleObject(watched, 0), WAIT_OBJECT_0);
  EXPECT_EQ(gGpsState.ReaderThread, nullptr);
  EXPECT_EQ(gGpsState.ReaderRunning, 0);
  EXPECT_TRUE(gGpsSettings.SetupFlags & GpsSetupFlags::ENABLED);
  const int reads = gReads;
  Sleep(300);
  EXPECT_EQ(gReads, reads) << "no reader is left";

  // A new start after the stop is a new reader, and a stop without one does nothing.
  HANDLE again = StartGpsReaderThread();
  ASSERT_NE(again, nullptr);
  StopGpsReaderThread();
  StopGpsReaderThread();
  EXPECT_EQ(gGpsState.ReaderThread, nullptr);
  CloseHandle(watched);
  CloseHandle(gInsideRead);
}

TEST_F(GpsThreadTest, PortThatIsNotThereGivesZero) {
  InstallGpsSerialPort();
  EXPECT_EQ(OpenGpsPort(nullptr, 254, 4800, 0), 0);
  EXPECT_EQ(gGpsState.PortHandle, nullptr);
  EXPECT_EQ(gGpsWindow, nullptr);
}

}  // namespace
