// The server's callback called as DDEML calls it, in this process: which actions run inside
// the callback and which wait until it has returned, and how poked data of other clipboard
// formats is read.
#include <windows.h>
#include <ddeml.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/block_processing.h"
#include "engine/channel_state.h"
#include "engine/platform_hooks.h"
#include "settings/configuration.h"
#include "tools/probe/probe_lib.h"
#include "ui/buttons.h"
#include "ui/dde_server.h"
#include "ui/startup.h"

namespace {

constexpr int SETTLE_MS = 300;
const char UNREADABLE_TEXT[] = "The specified .wav file can not be read!";

struct ShownBox {
  std::string Text;
  bool InsideCallback;
  int Channel5Trigger;  // the flag that "trigger 5" sets, when the box was shown
};
std::vector<ShownBox> gShownBoxes;
bool gInsideCallback;

// The source index of the remote button that MainButton id stands for (11..13).
int RemoteButtonSource(int id) { return TRIGGER_BUTTON1 - 1 + (id - 11); }

int RecordMessageBox(void*, const char* text, const char*, uint32_t) {
  gShownBoxes.push_back({text, gInsideCallback, gChannelStates[4].ManualTrigger});
  return IDOK;
}

// Stands in for the main window: runs the queued actions as the program's window does.
LRESULT CALLBACK StandInMainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DDE_ACTIONS_PENDING) {
    RunPendingDdeActions(window);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class DdeCallbackTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = StandInMainWndProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "DdeCallbackTestMain";
    RegisterClassA(&windowClass);
    gMainWindow = CreateWindowA("DdeCallbackTestMain", "", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    gInstanceNumber = 8;  // "TOLVANE8": never meets a running program
    sServerStarted = StartDdeServer() == 1;
  }
  static void TearDownTestSuite() {
    StopDdeServer();
    DestroyWindow(gMainWindow);
    gMainWindow = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(sServerStarted);
    savedBox_ = gPlatformHooks.ShowMessageBox;
    gPlatformHooks.ShowMessageBox = RecordMessageBox;
    gShownBoxes.clear();
    for (ChannelState& state : gChannelStates) state.ManualTrigger = 0;
    PumpMessagesFor(0);
  }
  void TearDown() override {
    PumpMessagesFor(SETTLE_MS);
    gPlatformHooks.ShowMessageBox = savedBox_;
  }

  // One transaction through the callback; the data are the text's bytes with the NUL.
  static HDDEDATA Call(UINT type, const char* topic, const char* item, UINT format,
                       const void* bytes, DWORD size) {
    HSZ topicName = DdeCreateStringHandleA(gDdeInstance, topic, CP_WINANSI);
    HSZ itemName = item ? DdeCreateStringHandleA(gDdeInstance, item, CP_WINANSI) : nullptr;
    HDDEDATA data = DdeCreateDataHandle(gDdeInstance, static_cast<LPBYTE>(const_cast<void*>(bytes)),
                                        size, 0, itemName, format, 0);
    gInsideCallback = true;
    HDDEDATA answer = DdeCallback(type, format, nullptr, topicName, itemName, data, 0, 0);
    gInsideCallback = false;
    DdeFreeDataHandle(data);
    if (itemName) DdeFreeStringHandle(gDdeInstance, itemName);
    DdeFreeStringHandle(gDdeInstance, topicName);
    return answer;
  }
  static ULONG_PTR Execute(const char* text) {
    return reinterpret_cast<ULONG_PTR>(
        Call(XTYP_EXECUTE, "main", nullptr, CF_TEXT, text, DWORD(std::strlen(text) + 1)));
  }

  int (*savedBox_)(void*, const char*, const char*, uint32_t) = nullptr;
  static inline bool sServerStarted = false;
};

// An action that may show a message box runs after the callback has returned, and an action
// behind it waits its turn; with nothing waiting, a trigger acts inside the callback.
TEST_F(DdeCallbackTest, ActionsThatMayShowABoxRunAfterTheCallback) {
  EXPECT_EQ(Execute("trigger 3"), ULONG_PTR(DDE_FACK));
  EXPECT_EQ(gChannelStates[2].ManualTrigger, 1) << "the trigger waited with nothing queued";

  EXPECT_EQ(Execute("play Z:\\no such folder\\none.wav"), ULONG_PTR(DDE_FACK));
  EXPECT_EQ(Execute("trigger 5"), ULONG_PTR(DDE_FACK));
  EXPECT_TRUE(gShownBoxes.empty()) << "shown inside the callback: " << gShownBoxes[0].Text;
  EXPECT_EQ(gChannelStates[4].ManualTrigger, 0) << "the trigger overtook the playback";

  PumpMessagesFor(SETTLE_MS);
  ASSERT_EQ(gShownBoxes.size(), 1u);
  EXPECT_EQ(gShownBoxes[0].Text, UNREADABLE_TEXT);
  EXPECT_FALSE(gShownBoxes[0].InsideCallback);
  EXPECT_EQ(gShownBoxes[0].Channel5Trigger, 0);
  EXPECT_EQ(gChannelStates[4].ManualTrigger, 1);
}

// Known words with an empty argument are acknowledged and handed on: an empty "play" reaches
// the playback, which refuses the path with its own message.
TEST_F(DdeCallbackTest, EmptyArgumentsReachTheirActions) {
  const struct {
    UINT Type;
    const char* Item;
    const char* Text;
    int Boxes;
  } cases[] = {
      {XTYP_EXECUTE, nullptr, "play", 1},
      {XTYP_EXECUTE, nullptr, "playsub 1 2", 1},
      {XTYP_POKE, "play", "", 1},
      {XTYP_EXECUTE, nullptr, "config", 0},  // the type check finds no file and says nothing
      {XTYP_POKE, "config", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Item ? c.Item : "execute") + " \"" + c.Text + "\"");
    gShownBoxes.clear();
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(Call(c.Type, "main", c.Item, CF_TEXT, c.Text,
                                               DWORD(std::strlen(c.Text) + 1))),
              ULONG_PTR(DDE_FACK));
    PumpMessagesFor(SETTLE_MS);
    ASSERT_EQ(int(gShownBoxes.size()), c.Boxes);
    if (c.Boxes) EXPECT_EQ(gShownBoxes[0].Text, UNREADABLE_TEXT);
  }
  // The handshake alone refuses an empty path.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(Call(XTYP_POKE, "main", "handshake", CF_TEXT, "", 1)),
            ULONG_PTR(DDE_FNOTPROCESSED));
}

// Poked data is read as text whatever clipboard format the client named.
TEST_F(DdeCallbackTest, PokesOfOtherFormatsAreReadAsText) {
  const UINT privateFormat = RegisterClipboardFormatA("DdeCallbackTestText");
  const struct {
    UINT Format;
    const char* Item;
    const char* Data;
    int Button;  // MainButton id
    int Down;
  } cases[] = {
      {CF_OEMTEXT, "button2", "on", 12, 1},
      {privateFormat, "button2", "off", 12, 0},
      {CF_DIF, "button3", "on", 13, 1},
      {CF_TEXT, "button3", "off", 13, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Format) + " " + c.Item + " " + c.Data);
    gMainButtons[c.Button - 1].Down = !c.Down;
    TriggerSourceEntry(RemoteButtonSource(c.Button)) = !c.Down;
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(Call(XTYP_POKE, "main", c.Item, c.Format, c.Data,
                                               DWORD(std::strlen(c.Data) + 1))),
              ULONG_PTR(DDE_FACK));
    EXPECT_EQ(gMainButtons[c.Button - 1].Down, c.Down);
    EXPECT_EQ(TriggerSourceEntry(RemoteButtonSource(c.Button)), c.Down);
  }
  // Another topic is still refused.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(Call(XTYP_POKE, "other", "button2", CF_OEMTEXT, "on", 3)),
            ULONG_PTR(DDE_FNOTPROCESSED));
}

}  // namespace
