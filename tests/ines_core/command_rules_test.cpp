// What the menu commands compute, and the key trigger sources.
#include <gtest/gtest.h>

#include "legacy/engine/monitoring_state.h"
#include "legacy/engine/trigger_sources.h"
#include "legacy/ui/command_rules.h"

namespace {

// The centre is first cut to whole kilohertz and then moved by 1000: 12345 becomes 12000, then
// 13000 or 11000. The result is held between 0 and half the sample rate, so 40000 down at 22050
// gives 11025.
TEST(CommandRules, HeterodyneStepsOfOneKilohertz) {
  const struct {
    int32_t Centre;
    int32_t Rate;
    bool Up;
    int32_t Expected;
  } cases[] = {
      {12345, 250000, true, 13000}, {12345, 250000, false, 11000}, {500, 250000, false, 0},
      {124999, 250000, true, 125000}, {11000, 22050, true, 11025},  {40000, 22050, false, 11025},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StepHeterodyneCentre(c.Centre, c.Rate, c.Up), c.Expected) << c.Centre << (c.Up ? " up" : " down");
}

// Contrast stays within 0 to 100. Choosing the display mode already shown gives 0. Log commands
// 112 to 119 map to channels 0 to 7, and the neighbours on both sides give -1.
TEST(CommandRules, ContrastDisplayAndLogItems) {
  EXPECT_EQ(StepSpectrogramContrast(100, 1), 100);
  EXPECT_EQ(StepSpectrogramContrast(0, -1), 0);
  EXPECT_EQ(StepSpectrogramContrast(40, 1), 41);
  EXPECT_EQ(StepSpectrogramContrast(40, -1), 39);
  EXPECT_EQ(ToggleDisplayMode(2, 2), 0);
  EXPECT_EQ(ToggleDisplayMode(1, 3), 3);
  EXPECT_EQ(ToggleDisplayMode(0, 1), 1);
  EXPECT_EQ(GetLogFileCommandChannel(112), 0);
  EXPECT_EQ(GetLogFileCommandChannel(119), 7);
  EXPECT_EQ(GetLogFileCommandChannel(120), -1);
  EXPECT_EQ(GetLogFileCommandChannel(111), -1);
}

// An id without a help text gives 0.
TEST(CommandRules, MenuHelpTexts) {
  const struct {
    int Id;
    int Text;
  } cases[] = {{102, 2},  {103, 3},  {104, 4},  {106, 7},      {112, 88}, {116, 88},
               {120, 88}, {128, 87}, {166, 11288}, {107, 0}, {121, 0},  {141, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetMenuHelpStringId(c.Id), c.Text) << c.Id;
}

// Function key codes 112 to 119 map to sources 11 to 18, which is the code minus 101.
TEST(TriggerKeys, AnyKeyAndFunctionKeysWhileMonitoring) {
  ClearTriggerSources();
  gMonitoring = 1;
  HandleTriggerKeyDown('A');
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_ANY_KEY), 1);
  EXPECT_EQ(TriggerSourceToggle(TRIGGER_ANY_KEY), 1);
  for (int code = 11; code <= 18; ++code) EXPECT_EQ(TriggerSourceEntry(code), 0);
  HandleTriggerKeyDown(114);  // F3: source 13
  EXPECT_EQ(TriggerSourceEntry(13), 1);
  EXPECT_EQ(TriggerSourceToggle(13), 1);
  // The press of 'A' set this toggle to 1 and F3 set it back to 0.
  EXPECT_EQ(TriggerSourceToggle(TRIGGER_ANY_KEY), 0) << "every press flips the toggle";
  // A repeated key-down counts as another press, so the toggle of source 13 flips again without a
  // release between.
  HandleTriggerKeyDown(114);  // auto-repeat
  EXPECT_EQ(TriggerSourceToggle(13), 0);
  HandleTriggerKeyUp(114);
  EXPECT_EQ(TriggerSourceEntry(13), 0);
  // Releasing F3 clears the any-key source too, although 'A' was never released.
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_ANY_KEY), 0);
  HandleTriggerKeyDown(120);  // F9 has no source of its own
  EXPECT_EQ(TriggerSourceEntry(19), 0);
  HandleTriggerKeyDown(119);  // F8: source 18
  EXPECT_EQ(TriggerSourceEntry(18), 1);

  // Without this the entries left by F8 would hide whether a key is ignored while monitoring is
  // off.
  ClearTriggerSources();
  gMonitoring = 0;
  HandleTriggerKeyDown(112);
  EXPECT_EQ(TriggerSourceEntry(TRIGGER_ANY_KEY), 0);
  EXPECT_EQ(TriggerSourceEntry(11), 0);
}

}  // namespace
