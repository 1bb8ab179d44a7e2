// The call settings defaults of every variant and preset, as the configuration file gets them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "analysis/call_services.h"
#include "call_settings_fixture.h"
#include "settings/config_file.h"
#include "settings/ini_file.h"
#include "settings/presets.h"

namespace {

// A key that is absent comes back as the text "<missing>", so a comparison fails with a readable
// result instead of passing for a value that was saved empty.
std::string Saved(const IniDocument& document, const char* section, const char* key) {
  char value[4096] = "";
  if (!ReadIniValue(document, section, key, value, sizeof value)) return "<missing>";
  return value;
}

// The save goes into a new document on each call, so no key of an earlier case can stand in for
// one that was not written.
IniDocument SaveConfiguration() {
  IniDocument document;
  ConfigSaveReport report;
  SaveConfigurationValues(document, &report);
  return document;
}

class CallSettingsDefaults : public CallSettingsFixture {
 protected:
  void SetUp() override {
    CallSettingsFixture::SetUp();
    Prime();
  }
  // Runs in SetUp and again before each case. The two folders are fixed because the expected class
  // file paths are built on them: call_classes.cli below C:\cfg\, the REZ file below C:\prog\.
  static void Prime() {
    std::snprintf(gConfigFolderPath, sizeof gConfigFolderPath, "C:\\cfg\\");
    std::snprintf(gProgramFolderPath, sizeof gProgramFolderPath, "C:\\prog\\");
    // Values no variant gives, so that each key has to be set.
    CallSettings& s = gCallSettings;
    // With -1 all bits are set, so defaults that merely added their own bits would leave extra
    // ones and miss the expected decimal number.
    s.Flags = -1;
    s.Flags2 = -1;
    s.FileFormat = 2;
    s.GroupTime = 7.0f;
    s.MinCallDuration = 0.5f;
    s.TraceMaxEntries = 333;
    s.SlopeCalcDistance = 7;
    s.MaxCallEntries = 5;
    s.RejectThreshold = -20.0f;
    std::snprintf(s.ClassSettingsFile, sizeof s.ClassSettingsFile, "D:\\old.cli");
    NumberTheCounters();
  }
};

// The texts are compared as saved: flags in decimal and times in seconds with six decimals.
struct Expected {
  const char* what;
  std::function<void()> apply;
  const char* flags;
  const char* flags2;
  const char* groupTime;
  const char* minDuration;
  const char* classFile;
};

// The filled record is dropped. What counts is the change the fill makes to the call settings,
// which the saved keys then show.
void FillPreset(uint16_t preset) {
  static Configuration record;
  FillConfigurationDefaults(&record, preset, {"C:\\data\\", "C:\\maker\\"});
}

TEST_F(CallSettingsDefaults, EveryVariantAndPresetAsSavedKeys) {
  const char* const plainFile = "C:\\cfg\\call_classes.cli";
  const char* const riredevFile = "C:\\prog\\Thirdparty\\REZ_call_classes.cli";
  // The bat monitoring preset expects the flags of variant 0, not those of variant 1.
  const Expected cases[] = {
      // 0x31890038, 0x3189430e, 0x098bfffe, Flags2 0xa00.
      {"variant 0", [] { SetCallSettingsDefaults(CALL_DEFAULTS_PLAIN); }, "831062072", "0",
       "1.000000", "0.002000", plainFile},
      {"variant 1", [] { SetCallSettingsDefaults(CALL_DEFAULTS_BAT); }, "831079182", "0",
       "1.000000", "0.002000", plainFile},
      {"variant 2", [] { SetCallSettingsDefaults(CALL_DEFAULTS_RIREDEV); }, "160169982", "2560",
       "0.150000", "0.001000", riredevFile},
      {"plain preset", [] { FillPreset(PRESET_PLAIN); }, "831062072", "0", "1.000000",
       "0.002000", plainFile},
      {"bat preset", [] { FillPreset(PRESET_BAT_MONITORING); }, "831062072", "0", "1.000000",
       "0.002000", plainFile},
      {"preset 239", [] { FillPreset(PRESET_WEA_MONITORING); }, "160169982", "2560", "0.150000",
       "0.001000", riredevFile},
      // Measurements on and classification: 0x098bfffe | 0x200001.
      {"preset 264", [] { FillPreset(PRESET_WEA_OFFLINE_ANALYSIS); }, "162267135", "2560",
       "0.150000", "0.001000", riredevFile},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this a key that a variant fails to set would still hold the previous case's value
    // and could pass.
    Prime();
    c.apply();
    const IniDocument document = SaveConfiguration();
    const char* cs = "CallSettings";
    EXPECT_EQ(Saved(document, cs, "flags"), c.flags);
    EXPECT_EQ(Saved(document, cs, "flags2"), c.flags2);
    // The keys checked with a literal here have the same default in all cases.
    EXPECT_EQ(Saved(document, cs, "fileformat"), "0");
    EXPECT_EQ(Saved(document, cs, "grouptime"), c.groupTime);
    EXPECT_EQ(Saved(document, cs, "minduration"), c.minDuration);
    EXPECT_EQ(Saved(document, cs, "tracemaxentries"), "25");
    EXPECT_EQ(Saved(document, cs, "slopecalcdistance"), "1");
    EXPECT_EQ(Saved(document, cs, "maxcallentries"), "1000");
    EXPECT_EQ(Saved(document, cs, "rejectthreshold"), "-60.000000");
    EXPECT_EQ(Saved(document, cs, "classsettingsfile"), c.classFile);
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
      for (const char* counter : {"logfileno", "callno", "groupno"}) {
        // The counters are keyed by channel index in the section "Call", for example "callno3" for
        // index 3.
        const std::string key = counter + std::to_string(channel);
        EXPECT_EQ(Saved(document, "Call", key.c_str()), "0") << key;
      }
    }
  }
}

}  // namespace
