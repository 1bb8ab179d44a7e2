// The "Reject Wind/Rain Noise " dialog, run modally as the Configuration dialog runs it, on the
// working copy for the shown channel: the level pulled down to the trigger level, typed values
// with a decimal comma, "Default!", Cancel and fields without a number.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "resources/configuration_ids.h"
#include "settings/configuration.h"
#include "settings/defaults.h"
#include "settings/device_list.h"
#include "ui/defaults_windows.h"
#include "ui/trigger_controls.h"

namespace {

std::function<void(HWND)> gScript;
bool gClosed;  // the script pressed OK or Cancel

// The dialog's own procedure; once it is up, the test's script drives it through its controls.
INT_PTR CALLBACK ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    gClosed = false;
    gScript(dialog);
    if (!gClosed) EndDialog(dialog, -1);  // the script forgot to close it
    return TRUE;
  }
  const INT_PTR result = WindRainRejectionDlgProc(dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG) PostMessageA(dialog, WM_APP, 0, 0);
  return result;
}

std::string Text(HWND dialog, int control) {
  char text[128] = "";
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return text;
}
void Press(HWND dialog, int control) {
  if (control == IDOK || control == IDCANCEL) gClosed = true;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

const int kFields[] = {IDC_WR_LEVEL, IDC_WR_ENTROPY, IDC_WR_DUTY_CYCLE, IDC_WR_TIME_CONSTANT,
                       IDC_WR_HOLD_TIME};

class WindRainDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    savedEdit_ = new Configuration(gEditConfig);
    savedChannel_ = gDialogChannel;
    savedSeparator_ = gDecimalSeparator;
    gDecimalSeparator = ',';  // a comma locale, where users type "12,5"
    ApplyConfigurationDefaults(&gEditConfig, 0);
    // The shown channel is 3; channel 2 beside it must stay as it is.
    gDialogChannel = 2;
    for (int c = 0; c < CHANNEL_COUNT; ++c) {
      gEditConfig.TriggerLevel[c] = 40.0f;
      gEditConfig.RejectWind[c] = 0;
      gEditConfig.RwLevel[c] = 2.5f;
      gEditConfig.RwEntropy[c] = 0.5f;
      gEditConfig.RwDutyCycle[c] = 0.3f;
      gEditConfig.RwTimeConstant[c] = 1.25f;
      gEditConfig.RwHoldTime[c] = 10.0f;
    }
    neighbour_ = Values(1);
  }
  void TearDown() override {
    EXPECT_EQ(Values(1), neighbour_) << "only the shown channel changes";
    gEditConfig = *savedEdit_;
    delete savedEdit_;
    gDialogChannel = savedChannel_;
    gDecimalSeparator = savedSeparator_;
  }
  INT_PTR Run(std::function<void(HWND)> script) {
    gScript = std::move(script);
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_WIND_RAIN), nullptr,
                           ScriptedProc, 0);
  }
  static std::vector<float> Values(int c) {
    const Configuration& r = gEditConfig;
    return {static_cast<float>(r.RejectWind[c]),
            r.RwLevel[c],
            r.RwEntropy[c],
            r.RwDutyCycle[c],
            r.RwTimeConstant[c],
            r.RwHoldTime[c]};
  }
  static std::vector<std::string> Texts(HWND dialog) {
    std::vector<std::string> texts;
    for (int control : kFields) texts.push_back(Text(dialog, control));
    return texts;
  }

  Configuration* savedEdit_ = nullptr;
  uint8_t savedChannel_ = 0;
  char savedSeparator_ = '.';
  std::vector<float> neighbour_;
};

using Texts5 = std::vector<std::string>;

TEST_F(WindRainDialog, OpeningShowsTheValuesAndPullsTheLevelDownToTheTriggerLevel) {
  gEditConfig.RwLevel[2] = 60.0f;
  gEditConfig.RejectWind[2] = 1;
  Texts5 shown;
  bool ticked = false;
  const INT_PTR result = Run([&](HWND dialog) {
    shown = Texts(dialog);
    ticked = IsDlgButtonChecked(dialog, IDC_WR_ENABLE) == BST_CHECKED;
    SetDlgItemTextA(dialog, IDC_WR_ENTROPY, "99");  // Cancel reads nothing
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shown, (Texts5{"40", "50", "30", "1.25", "10"}));
  EXPECT_TRUE(ticked);
  EXPECT_EQ(gEditConfig.RwLevel[2], 40.0f) << "the pulled-down level stays after Cancel";
  EXPECT_EQ(gEditConfig.RwEntropy[2], 0.5f);

  // A level at or below the trigger level is shown as it is.
  gEditConfig.RwLevel[2] = 2.5f;
  Run([&](HWND dialog) {
    shown = Texts(dialog);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(shown[0], "2.5");
}

TEST_F(WindRainDialog, OkStoresTypedValuesWithDecimalCommas) {
  const INT_PTR result = Run([](HWND dialog) {
    CheckDlgButton(dialog, IDC_WR_ENABLE, BST_CHECKED);
    SetDlgItemTextA(dialog, IDC_WR_LEVEL, "7,25");
    SetDlgItemTextA(dialog, IDC_WR_ENTROPY, "12,5");
    SetDlgItemTextA(dialog, IDC_WR_DUTY_CYCLE, "35");
    SetDlgItemTextA(dialog, IDC_WR_TIME_CONSTANT, "0.5");
    SetDlgItemTextA(dialog, IDC_WR_HOLD_TIME, " 4 ");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gEditConfig.RejectWind[2], 1);
  EXPECT_FLOAT_EQ(gEditConfig.RwLevel[2], 7.25f);
  EXPECT_FLOAT_EQ(gEditConfig.RwEntropy[2], 0.125f);
  EXPECT_FLOAT_EQ(gEditConfig.RwDutyCycle[2], 0.35f);
  EXPECT_FLOAT_EQ(gEditConfig.RwTimeConstant[2], 0.5f);
  EXPECT_FLOAT_EQ(gEditConfig.RwHoldTime[2], 4.0f);

  // No range is enforced on OK: a level above the trigger level is pulled down only when the
  // dialog opens again.
  gEditConfig.RejectWind[2] = 1;
  Run([](HWND dialog) {
    CheckDlgButton(dialog, IDC_WR_ENABLE, BST_UNCHECKED);
    SetDlgItemTextA(dialog, IDC_WR_LEVEL, "55");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(gEditConfig.RejectWind[2], 0);
  EXPECT_FLOAT_EQ(gEditConfig.RwLevel[2], 55.0f);
}

TEST_F(WindRainDialog, DefaultShowsTheDefaultsAndCancelKeepsThem) {
  gEditConfig.TriggerLevel[2] = 30.0f;
  gEditConfig.RejectWind[2] = 1;
  Texts5 shown;
  const INT_PTR result = Run([&](HWND dialog) {
    CheckDlgButton(dialog, IDC_WR_ENABLE, BST_UNCHECKED);
    Press(dialog, IDC_WR_DEFAULT);
    shown = Texts(dialog);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_WR_ENABLE), BST_CHECKED)
        << "the box shows the kept RejectWind again";
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(shown, (Texts5{"15", "50", "20", "2", "10"}));
  EXPECT_EQ(Values(2), (std::vector<float>{1.0f, 15.0f, 0.5f, 0.2f, 2.0f, 10.0f}));
}

TEST_F(WindRainDialog, FieldsWithoutANumberKeepTheirValues) {
  // Scanning into the field and then scaling would leave entropy and duty cycle at the old
  // value times 0.01 (0.5 becomes 0.005) on every OK; they keep their value like the others.
  const std::vector<float> before = Values(2);
  for (const char* typed : {"", "abc", ","}) {
    SCOPED_TRACE(typed);
    Run([typed](HWND dialog) {
      for (int control : kFields) SetDlgItemTextA(dialog, control, typed);
      Press(dialog, IDOK);
    });
    EXPECT_EQ(Values(2), before);
  }
}

}  // namespace
