// Device queries and error texts of the simulated driver.
#include <cctype>
#include <cstring>

#include "tools/nicaiu_sim/sim_errors.h"
#include "tools/nicaiu_sim/sim_exports.h"
#include "tools/nicaiu_sim/sim_state.h"

namespace {

// k of a device name "Dev" k (any case), 0 when the text is not such a name.
int ParseDeviceName(const char* name) {
  // The three letters and at least one digit; this also keeps the prefix loop inside the text.
  if (!name || std::strlen(name) < 4) return 0;
  for (int i = 0; i < 3; ++i)
    if (std::tolower(static_cast<unsigned char>(name[i])) != "dev"[i]) return 0;
  int number = 0;
  for (const char* p = name + 3; *p; ++p) {
    // The limit is tested before the next digit is added, so the result can reach 2559 but can't
    // overflow. The caller still has to compare it with the device count.
    if (!std::isdigit(static_cast<unsigned char>(*p)) || number > 255) return 0;
    number = number * 10 + (*p - '0');
  }
  return number;
}

}  // namespace

extern "C" int32_t DAQmxGetDevProductCategory(const char* device, int32_t* category) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  // An injected error takes precedence over the argument checks and leaves *category unwritten.
  int32_t status = TakeInjectedError(__func__);
  int k = ParseDeviceName(device);
  int32_t value = 0;
  if (!status && !category) status = SIM_ERROR_INVALID_VALUE;
  // A text that is no device name came back as 0 and is refused here too.
  if (!status && (k < 1 || k > static_cast<int>(gSim.Script.Devices.size())))
    status = SIM_ERROR_INVALID_DEVICE;
  if (!status) *category = value = SimDevice(k - 1).ProductCategory;
  WriteSimLogLine("DAQmxGetDevProductCategory device=%s -> %d category=%d",
                  QuoteForSimLog(device).c_str(), status, value);
  return status;
}

extern "C" int32_t DAQmxGetErrorString(int32_t status, char* text, uint32_t bufferSize) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureSimInitialized();
  int32_t result = TakeInjectedError(__func__);
  std::string message = SimErrorText(status);
  if (!result) {
    if (!text || bufferSize == 0) {
      result = static_cast<int32_t>(message.size() + 1);  // the size the caller needs
    } else {
      // bufferSize is at least 1 here, so the subtraction can't wrap. A longer message is cut to
      // fit: a size of 8 receives "Simulat" and the terminating zero, and the call still returns
      // 0.
      size_t length = message.size() < bufferSize - 1 ? message.size() : bufferSize - 1;
      std::memcpy(text, message.data(), length);
      text[length] = 0;
    }
  }
  WriteSimLogLine("DAQmxGetErrorString status=%d size=%u -> %d", status, bufferSize, result);
  return result;
}
