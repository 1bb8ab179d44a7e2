// What the weather tests share: the settings and values kept and put back, a test tick clock
// that the reader's sleeps advance, and a scripted serial station behind gWeatherPortOps.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/ticks.h"
#include "engine/platform_hooks.h"
#include "field/field_services.h"
#include "field/weather_station.h"
#include "settings/configuration.h"
#include "settings/settings_blocks.h"
#include "tests/support/kept_globals.h"
#include "tests/support/test_clock.h"

inline uint64_t gWeatherTestTick;
inline uint64_t ReadWeatherTestTick() { return gWeatherTestTick; }

// A station on the fake port: answers each request with the next scripted reply (empty: silent).
struct FakeStation {
  bool PortOpens = true;
  int Opens = 0;
  std::vector<uint64_t> OpenTicks;
  std::string Written;
  std::string Pending;  // what the next reads deliver
  std::string Reply;    // what each request gets
  bool Silent = false;
};
inline FakeStation* gFakeStation;

inline int FakeOpen(int, int, void** handle) {
  gFakeStation->Opens++;
  gFakeStation->OpenTicks.push_back(gWeatherTestTick);
  *handle = gFakeStation->PortOpens ? reinterpret_cast<void*>(0x1234) : nullptr;
  return gFakeStation->PortOpens ? 1 : 0;
}
inline void FakeClose(void*) {}
inline int FakeWrite(void*, const void* data, int size) {
  const std::string text(static_cast<const char*>(data), size);
  gFakeStation->Written += text;
  if ((text == "LOOP 1\n" || text == "O\r") && !gFakeStation->Silent) gFakeStation->Pending += gFakeStation->Reply;
  return size;
}
inline int FakeRead(void*, void* data, int size) {
  std::string& pending = gFakeStation->Pending;
  const int n = static_cast<int>(std::min<size_t>(pending.size(), static_cast<size_t>(size)));
  std::memcpy(data, pending.data(), n);
  pending.erase(0, n);
  return n;
}
inline void FakeSleep(uint32_t ms) { gWeatherTestTick += ms; }

inline int gWeatherAlerts;

class WeatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.Keep(gWeatherSettings, gWeatherValues, gGpsSettings, gDateFormat, gStatusEnabled, gWeatherPortOps,
               gTickSource, gWeatherAlertPoster, gWeatherFileFinder, gConfig.BaseDirectory);
    gDateFormat = 0;
    gStatusEnabled = 0;
    gGpsSettings.SetupFlags = 0;
    SetWeatherDefaults();
    gWeatherSettings.Station2 = 0;
    gWeatherValues.Port = nullptr;
    gWeatherValues.LastValidTick = 0;
    gWeatherValues.NextLogTick = 0;
    BeginWeatherReader();
    gWeatherTestTick = 1000000;
    gTickSource = ReadWeatherTestTick;
    gFakeStation = &station_;
    gWeatherPortOps = {FakeOpen, FakeClose, FakeWrite, FakeRead, FakeSleep};
    gWeatherAlerts = 0;
    gWeatherAlertPoster = [] { ++gWeatherAlerts; };
    clock_.SetLocal(2026, 12, 17, 21, 30, 5);
  }

  void Select(std::initializer_list<int> fields) {
    gWeatherSettings.SetupFlags &= ~static_cast<int32_t>(0x3FF << 9);
    for (int k : fields) gWeatherSettings.SetupFlags |= static_cast<int32_t>(WeatherFieldBit(k));
  }

  FakeStation station_;
  TestClock clock_;
  KeptGlobals kept_;
};

// A LOOP packet: 99 bytes from "LOO", the given bytes set, the CRC behind them (high byte first).
struct LoopBytes {
  unsigned char Bytes[99] = {};
  LoopBytes() {
    std::memcpy(Bytes, "LOO", 3);
    Bytes[3] = 'P';
    Bytes[4] = 0;
    for (int i = 18; i <= 24; ++i) Bytes[i] = 255;  // no extra stations
    for (int i = 34; i <= 40; ++i) Bytes[i] = 255;
    Bytes[43] = 255;
    Set16(44, 32767);
  }
  void Set16(int offset, int value) {
    Bytes[offset] = static_cast<unsigned char>(value & 0xFF);
    Bytes[offset + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
  }
  std::string Packet() {
    uint16_t crc = 0;
    for (int i = 0; i < 97; ++i) {
      crc = static_cast<uint16_t>(crc ^ (Bytes[i] << 8));
      for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    Bytes[97] = static_cast<unsigned char>(crc >> 8);
    Bytes[98] = static_cast<unsigned char>(crc & 0xFF);
    return std::string(reinterpret_cast<const char*>(Bytes), 99);
  }
};
