// The exported driver functions of the simulator and its run-time state: devices, parameter
// sets, the acquisition clock, injected failures and the call log.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "legacy/drivers/ines_driver.h"
#include "legacy/drivers/ines_params.h"
#include "legacy/drivers/sample_formats.h"
#include "tools/ines_sim/ines_sim_script.h"
#include "tools/ines_sim/ines_sim_signal.h"

// Declared from the layer's own table, so an export whose signature differs does not compile.
#define INES_SIM_EXPORT(name) std::remove_pointer_t<decltype(InesDriverApi::name)> name
extern "C" {
INES_SIM_EXPORT(i_open);
INES_SIM_EXPORT(i_close);
INES_SIM_EXPORT(i_read);
INES_SIM_EXPORT(i_ioctl);
INES_SIM_EXPORT(pDaqIoA);
INES_SIM_EXPORT(pDaqIoD);
}
#undef INES_SIM_EXPORT

namespace {

// The codes are all negative so that they can share a return value with device handles and byte
// counts, which start at 1 and 0.
enum SimError : int32_t {
  SIM_NO_BOARD = -1001,
  SIM_NO_SUCH_DEVICE = -1002,
  SIM_BAD_DEVICE = -1003,
  SIM_BAD_PARAMS_HANDLE = -1004,
  SIM_NOT_STARTED = -1005,
  SIM_OVERRUN = -1006,
  SIM_BAD_PARAMETERS = -1007,
  SIM_BAD_CODE = -1008,
  SIM_ALREADY_OPEN = -1009,
  SIM_BAD_SCRIPT = -1010,
};

// Looked up by INES_ERROR_TEXT. A code that is not listed here gets the text for an injected error
// with its number.
const std::map<int32_t, const char*> SIM_ERROR_TEXTS = {
    {SIM_NO_BOARD, "no INES board is present."},
    {SIM_NO_SUCH_DEVICE, "the board has no device of that name."},
    {SIM_BAD_DEVICE, "the device handle is not valid."},
    {SIM_BAD_PARAMS_HANDLE, "the parameter set handle is not valid."},
    {SIM_NOT_STARTED, "the device has not been started."},
    {SIM_OVERRUN, "the board's buffer overflowed: samples were lost. Read faster, or stop and start again."},
    {SIM_BAD_PARAMETERS, "the parameter block holds values the board cannot run with."},
    {SIM_BAD_CODE, "unknown control code."},
    {SIM_ALREADY_OPEN, "the device is open already."},
    {SIM_BAD_SCRIPT, "the simulator script does not parse."},
};

// What a parameter set holds: an analog and a digital-I/O block, preset with values that the
// program must overwrite.
struct SimParamSet {
  // Aligned for the doubles in the block, since pDaqIoA hands the program a raw pointer to it.
  alignas(8) uint8_t Analog[128];
  alignas(8) uint8_t Digital[32];
  // Names the set in the log as P1, P2 and so on, where an address would differ from run to run.
  int Number;
};

// One open device, present in the map from i_open to i_close. StartAnalog fills the scan fields,
// which a digital device does not use.
struct SimDevice {
  bool Analog = true;
  bool Started = false;
  int FirstInput = 0;  // 0-based
  int InputCount = 1;
  // Scans per second, each scan holding one sample of every input, so it is the total sample rate
  // divided by InputCount.
  int ScanRate = 0;
  double RangeVolts = 10;
  double StartTime = 0;
  // Position in the sample stream since the start. No samples are stored: both the unread amount
  // and the next sample's value are worked out from this and StartTime.
  uint64_t BytesRead = 0;
  // Set by HeldBytes and cleared only by a successful INES_START, so one overflow fails all later
  // analog reads until then.
  bool Overrun = false;
};

// All state behind the exported functions. They take gSimLock and the helpers rely on it being
// held.
struct SimDriver {
  bool Loaded = false;
  InesSimScript Script;
  std::string ScriptError;
  std::string ScriptPath;
  std::string LogPath;
  std::map<int32_t, SimDevice> Devices;
  // Starts at 1 because handle 0 means the driver itself in i_ioctl. A script reload does not
  // reset it, so an old handle does not come to mean a newer device.
  int32_t NextDevice = 1;
  // The program's handle is the address of the set, so each one is allocated on its own and stays
  // put when the vector grows.
  std::vector<std::unique_ptr<SimParamSet>> ParamSets;
  int NextParamSet = 1;
  std::map<std::string, uint64_t> Calls;
};

SimDriver gSim;
// Not recursive: each exported function locks it once, so code in here must not call an exported
// function.
std::mutex gSimLock;

// Seconds since the first call, from a clock that does not jump when the system time is changed.
double Now() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Gives an empty string for a variable that is unset or too long. When the buffer is too small,
// Windows returns the size needed, which the upper bound catches.
std::string EnvironmentValue(const char* name) {
  char value[2048];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Adds one line and closes the file again, so lines already written survive if the program ends
// abruptly. Callers leave out the newline, as the time and line end are added here. Without a log
// path it does nothing.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  if (gSim.LogPath.empty()) return;
  std::FILE* file = std::fopen(gSim.LogPath.c_str(), "ab");
  if (!file) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fprintf(file, " t=%.3f\n", Now());
  std::fclose(file);
}

// Reads the script again; a script that does not parse leaves no board.
void LoadScript() {
  // The log path must be known before the script is parsed, or a script error would not reach the
  // new log. Open devices, parameter sets and call counts are left as they are.
  gSim.ScriptPath = EnvironmentValue("TOLVANE_INES_SIM");
  gSim.LogPath = EnvironmentValue("TOLVANE_INES_SIM_LOG");
  // Back to the defaults first, so nothing of the former script remains. Without a script path
  // these defaults are what runs.
  gSim.Script = InesSimScript();
  gSim.ScriptError.clear();
  if (!gSim.ScriptPath.empty()) ReadInesSimScript(gSim.ScriptPath, &gSim.Script, &gSim.ScriptError);
  if (!gSim.ScriptError.empty()) Log("script error: %s", gSim.ScriptError.c_str());
  // Set after a failed parse too, so that the script is not parsed again on every call. The error
  // stays in ScriptError for later calls to report.
  gSim.Loaded = true;
}

void EnsureLoaded() {
  if (!gSim.Loaded) LoadScript();
}

// Counts the call (from the simulator's load on, across script reloads); the code an [Errors]
// entry gives it, else 0.
int32_t InjectedFault(const std::string& function) {
  const uint64_t call = ++gSim.Calls[function];
  auto found = gSim.Script.Faults.find(function);
  if (found == gSim.Script.Faults.end()) return 0;
  const InesSimFault& fault = found->second;
  // With FirstCall 3 and Count 2, calls 3 and 4 fail and call 5 works again. A Count of 0 means
  // every call from FirstCall on fails.
  if (call < fault.FirstCall || (fault.Count && call >= fault.FirstCall + fault.Count)) return 0;
  return fault.Code;
}

// Only compares addresses and never reads through the handle, so a released or made-up handle
// simply gives null.
SimParamSet* FindParamSet(const void* handle) {
  for (auto& set : gSim.ParamSets)
    if (set.get() == handle) return set.get();
  return nullptr;
}

SimDevice* FindDevice(int32_t handle) {
  auto found = gSim.Devices.find(handle);
  return found == gSim.Devices.end() ? nullptr : &found->second;
}

int32_t FrameBytes(const SimDevice& device) {
  return device.Analog ? device.InputCount * InesBytesPerSample(gSim.Script.Format) : 4;
}

// Bytes the board holds unread; marks the device overrun when its buffer would have lost some.
uint64_t HeldBytes(SimDevice* device) {
  // Only whole scans count: 0.2505 s at 1000 scans per second gives 250. Nothing runs in the
  // background; the amount follows from the clock whenever it is asked for.
  const uint64_t scans = static_cast<uint64_t>((Now() - device->StartTime) * device->ScanRate);
  const uint64_t produced = scans * static_cast<uint64_t>(FrameBytes(*device));
  const uint64_t held = produced > device->BytesRead ? produced - device->BytesRead : 0;
  // The buffer holds at least one scan. With 0.5 s at 1000 scans per second and two 2-byte inputs
  // it holds 500 scans, or 2000 bytes, and more than that unread is an overrun.
  const double fifoScans = std::max(1.0, gSim.Script.FifoSeconds * device->ScanRate);
  if (held > fifoScans * FrameBytes(*device)) device->Overrun = true;
  return held;
}

// The stream of interleaved samples from byte `position` on.
void FillSamples(const SimDevice& device, uint64_t position, uint8_t* out, uint32_t bytes) {
  const int width = InesBytesPerSample(gSim.Script.Format);
  uint8_t sample[4];
  for (uint32_t i = 0; i < bytes;) {
    // With two inputs of 2-byte samples, position 6 is sample 3, which is the second input of scan
    // 1.
    const uint64_t index = (position + i) / width;
    const uint64_t scan = index / device.InputCount;
    const int input = device.FirstInput + static_cast<int>(index % device.InputCount);
    const double volts = InesSimVolts(gSim.Script.Inputs[input], static_cast<double>(scan) / device.ScanRate);
    EncodeInesSimSample(volts, device.RangeVolts, gSim.Script.Format, sample);
    // A read may begin or end inside a sample. At position 7 with 2-byte samples this starts at
    // the sample's second byte, so reads of odd sizes still join into one unbroken stream.
    for (int b = static_cast<int>((position + i) % width); b < width && i < bytes; ++b, ++i) out[i] = sample[b];
  }
}

// Copied rather than read through a cast pointer, which keeps clear of alignment and aliasing
// rules.
double Float64At(const uint8_t* block, int offset) {
  double v;
  std::memcpy(&v, block + offset, 8);
  return v;
}

int32_t Int32At(const uint8_t* block, int offset) {
  int32_t v;
  std::memcpy(&v, block + offset, 4);
  return v;
}

// Checks an analog parameter block as the program fills it and takes the scan from it.
int32_t StartAnalog(SimDevice* device, const SimParamSet& params, std::string* note) {
  const uint8_t* a = params.Analog;
  const int32_t code = Int32At(a, INES_PARAM_CHANNEL_CODE);
  // A code from 100 up holds first and last channel: 104 means 1 to 4 and 1216 means 12 to 16. A
  // smaller code such as 3 is a single channel.
  const int first = code >= 100 ? code / 100 : code;
  const int last = code >= 100 ? code % 100 : code;
  const double rate = Float64At(a, INES_PARAM_SAMPLE_RATE);
  const double low = Float64At(a, INES_PARAM_RANGE_LOW), high = Float64At(a, INES_PARAM_RANGE_HIGH);
  const int32_t mode = Int32At(a, INES_PARAM_INPUT_MODE);
  char text[256];
  std::snprintf(text, sizeof text, "channels=%d..%d rate=%.0f range=%g..%g input=%ld", first, last,
                rate, low, high, static_cast<long>(mode));
  *note = text;
  // Fields that must hold these exact values. The 0xCD preset matches none of them, so a field the
  // program forgot to write is caught here.
  const bool fixedFields = Int32At(a, 0) == 1000 && Float64At(a, 48) == 0.0 && Float64At(a, 56) == 1.0 &&
                           Int32At(a, 64) == 0 && Float64At(a, 72) == -10.0 && Int32At(a, 80) == 0 &&
                           Int32At(a, 84) == 0;
  if (!fixedFields) *note += " fixed-fields=wrong";
  // Written as !(rate > 0) rather than rate <= 0 so that a NaN is refused as well. The range must
  // be symmetric about zero.
  if (!fixedFields || first < 1 || last < first || last > gSim.Script.InputCount || !(rate > 0) ||
      !(high > 0) || low != -high || (mode != INES_INPUT_SINGLE_ENDED && mode != INES_INPUT_DIFFERENTIAL))
    return SIM_BAD_PARAMETERS;
  device->FirstInput = first - 1;
  device->InputCount = last - first + 1;
  // The requested rate is shared by all inputs: a quantized 1000 over four inputs gives 250 scans
  // per second. The cap keeps the conversion to int in range.
  device->ScanRate = QuantizeSampleRate(static_cast<int>(std::min(rate, 2e9))) / device->InputCount;
  device->RangeVolts = high;
  // The whole-number division gives 0 when there are fewer samples per second than inputs, such as
  // 3 over 4.
  if (device->ScanRate < 1) return SIM_BAD_PARAMETERS;
  *note += " scanrate=" + std::to_string(device->ScanRate) + " format=" + std::to_string(gSim.Script.Format);
  return 0;
}

int32_t Control(int32_t handle, int32_t code, void* argument, std::string* note) {
  // Handled first because the handle argument carries an error code here, not a device, and would
  // fail the device check below. These calls are neither counted nor given injected failures.
  if (code == INES_ERROR_TEXT) {
    if (!argument) return SIM_BAD_PARAMETERS;
    auto known = SIM_ERROR_TEXTS.find(handle);
    std::string text = known != SIM_ERROR_TEXTS.end() ? std::string("Simulator: ") + known->second
                                                     : "Simulator: injected error " + std::to_string(handle) + ".";
    if (handle == SIM_BAD_SCRIPT) text += " " + gSim.ScriptError;
    // Cuts the text to fit and always ends it, so the caller's buffer must hold
    // INES_ERROR_TEXT_SIZE bytes.
    std::snprintf(static_cast<char*>(argument), INES_ERROR_TEXT_SIZE, "%s", text.c_str());
    *note = "text=\"" + text + "\"";
    return 0;
  }
  // Each control code has its own counter and [Errors] entry, named "i_ioctl" plus the code in
  // decimal. A failure returns before the switch, so the call changes nothing.
  if (const int32_t fault = InjectedFault("i_ioctl" + std::to_string(code))) return fault;
  // Handle 0 is the driver itself and leaves device null, which INES_START and INES_STOP then
  // refuse.
  SimDevice* device = handle ? FindDevice(handle) : nullptr;
  if (handle && !device) return SIM_BAD_DEVICE;
  switch (code) {
    case INES_CHECK_DRIVER: {
      const SimParamSet* set = FindParamSet(argument);
      if (!set) return SIM_BAD_PARAMS_HANDLE;
      *note = "params=P" + std::to_string(set->Number);
      // Tested before the board, so that a broken script is reported as such and not as a missing
      // board.
      if (!gSim.ScriptError.empty()) return SIM_BAD_SCRIPT;
      return gSim.Script.BoardPresent ? 0 : SIM_NO_BOARD;
    }
    case INES_GET_PARAMETERS: {
      // The driver's own handle: a new run of the program, so the script is read again.
      if (!handle && gSim.Devices.empty()) LoadScript();
      auto set = std::make_unique<SimParamSet>();
      std::memset(set->Analog, 0xCD, sizeof set->Analog);
      std::memset(set->Digital, 0, sizeof set->Digital);
      // INES_START accepts a digital block only if this first field is 0, so the program has to
      // overwrite the preset.
      const int32_t preset = 0x7FFF;
      std::memcpy(set->Digital, &preset, 4);
      set->Number = gSim.NextParamSet++;
      *static_cast<void**>(argument) = set.get();
      *note = "params=P" + std::to_string(set->Number);
      // Moving the owner does not move the set, so the handle already given to the caller stays
      // valid until INES_RELEASE_PARAMETERS.
      gSim.ParamSets.push_back(std::move(set));
      return 0;
    }
    case INES_RELEASE_PARAMETERS: {
      // Takes the address of the handle, where INES_CHECK_DRIVER and INES_START take the handle
      // itself. The handle is nulled afterwards, so releasing it twice gives
      // SIM_BAD_PARAMS_HANDLE.
      void** slot = static_cast<void**>(argument);
      SimParamSet* set = slot ? FindParamSet(*slot) : nullptr;
      if (!set) return SIM_BAD_PARAMS_HANDLE;
      *note = "params=P" + std::to_string(set->Number);
      gSim.ParamSets.erase(std::find_if(gSim.ParamSets.begin(), gSim.ParamSets.end(),
                                        [&](const auto& p) { return p.get() == set; }));
      *slot = nullptr;
      return 0;
    }
    case INES_START: {
      SimParamSet* set = FindParamSet(argument);
      if (!device) return SIM_BAD_DEVICE;
      if (!set) return SIM_BAD_PARAMS_HANDLE;
      *note = "params=P" + std::to_string(set->Number) + " ";
      std::string detail;
      int32_t result = 0;
      if (device->Analog) {
        result = StartAnalog(device, *set, &detail);
      } else {
        const int32_t first = Int32At(set->Digital, 0);
        detail = "dio-first=" + std::to_string(first);
        if (first != 0) result = SIM_BAD_PARAMETERS;
      }
      *note += detail;
      if (result < 0) return result;
      device->Started = true;
      // StartTime and BytesRead are reset together because HeldBytes takes the difference between
      // what they stand for. A restart therefore begins a new stream at byte 0.
      device->StartTime = Now();
      device->BytesRead = 0;
      device->Overrun = false;
      return 0;
    }
    case INES_STOP:
      if (!device) return SIM_BAD_DEVICE;
      if (device->Analog && device->Started) {
        // Called only to bring Overrun up to date, so that the log also shows an overflow since
        // the last read.
        HeldBytes(device);
        *note = "read=" + std::to_string(device->BytesRead) + " overrun=" + std::to_string(device->Overrun ? 1 : 0);
      }
      device->Started = false;
      return 0;
    case INES_BOARD_NAME: {
      if (!argument) return SIM_BAD_PARAMETERS;
      if (!gSim.Script.BoardPresent || !gSim.ScriptError.empty()) return SIM_NO_BOARD;
      // Fills the caller's field of eight characters, without an end of its own.
      const std::string& name = gSim.Script.BoardName;
      // A name shorter than the field leaves the caller's remaining bytes as they were.
      std::memcpy(argument, name.data(), std::min<size_t>(name.size(), INES_BOARD_NAME_CHARS));
      *note = "name=\"" + name + "\"";
      return 0;
    }
    default:
      return SIM_BAD_CODE;
  }
}

}  // namespace

extern "C" {

int32_t i_open(const char* name, int32_t mode) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureLoaded();
  int32_t result = InjectedFault("i_open");
  // Cut to the length that INES_BOARD_NAME hands out, since the program can only build device
  // names from that much.
  const std::string board = gSim.Script.BoardName.substr(0, INES_BOARD_NAME_CHARS);
  const std::string wanted = name ? name : "";
  const bool analog = mode == INES_OPEN_ANALOG;
  if (!result) {
    if (!gSim.Script.BoardPresent || !gSim.ScriptError.empty()) result = SIM_NO_BOARD;
    else if (wanted != InesDeviceName(board.c_str(), analog ? "ADC" : "DIO")) result = SIM_NO_SUCH_DEVICE;
    else if (std::any_of(gSim.Devices.begin(), gSim.Devices.end(), [&](const auto& d) { return d.second.Analog == analog; }))
      result = SIM_ALREADY_OPEN;
  }
  if (!result) {
    // The checks above allow one analog and one digital device at a time. Any mode other than
    // INES_OPEN_ANALOG counts as digital.
    result = gSim.NextDevice++;
    gSim.Devices[result].Analog = analog;
  }
  Log("i_open name=\"%s\" mode=%ld -> %ld", wanted.c_str(), static_cast<long>(mode), static_cast<long>(result));
  return result;
}

int32_t i_close(int32_t device) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureLoaded();
  int32_t result = InjectedFault("i_close");
  // An injected failure skips the erase, so the device stays open. That also holds back the script
  // reload in INES_GET_PARAMETERS, which needs all devices closed.
  if (!result && !gSim.Devices.erase(device)) result = SIM_BAD_DEVICE;
  Log("i_close dev=%ld -> %ld", static_cast<long>(device), static_cast<long>(result));
  return result;
}

int32_t i_read(int32_t handle, void* buffer, int32_t bytes) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureLoaded();
  int32_t result = InjectedFault("i_read");
  SimDevice* device = FindDevice(handle);
  std::string note;
  if (!result && !device) result = SIM_BAD_DEVICE;
  // Each check runs only while result is still 0, so the first failure wins and device is not used
  // when null.
  if (!result && !device->Started) result = SIM_NOT_STARTED;
  if (!result && bytes < 0) result = SIM_BAD_PARAMETERS;
  if (!result && !device->Analog) {
    uint32_t word = gSim.Script.DioWord;
    ReadInesSimDioWord(gSim.ScriptPath, &word);
    if (bytes >= 4) std::memcpy(buffer, &word, 4);
    result = 4;
    char text[32];
    std::snprintf(text, sizeof text, " word=0x%02lX", static_cast<unsigned long>(word));
    note = text;
  } else if (!result) {
    const uint64_t held = HeldBytes(device);
    if (device->Overrun) {
      result = SIM_OVERRUN;
    } else if (bytes == 0) {
      // A read of 0 bytes asks how much is waiting and consumes nothing. The amount is capped at
      // the largest positive int32_t.
      result = static_cast<int32_t>(std::min<uint64_t>(held, 0x7FFFFFFF));
    } else {
      // Never waits: with 1000 bytes held, a request for 4096 gets 1000, and with nothing held it
      // gets 0.
      const uint32_t give = static_cast<uint32_t>(std::min<uint64_t>(held, static_cast<uint64_t>(bytes)));
      FillSamples(*device, device->BytesRead, static_cast<uint8_t*>(buffer), give);
      // Moved on only after the samples are made, as FillSamples takes the old value as its
      // starting position.
      device->BytesRead += give;
      result = static_cast<int32_t>(give);
    }
  }
  Log("i_read dev=%ld bytes=%ld -> %ld%s", static_cast<long>(handle), static_cast<long>(bytes),
      static_cast<long>(result), note.c_str());
  return result;
}

int32_t i_ioctl(int32_t device, int32_t code, void* argument) {
  std::lock_guard<std::mutex> lock(gSimLock);
  EnsureLoaded();
  std::string note;
  // Control fills the note on many failures too, so a refused start still logs the parameters it
  // was given.
  const int32_t result = Control(device, code, argument, &note);
  Log("i_ioctl dev=%ld code=%ld -> %ld %s", static_cast<long>(device), static_cast<long>(code),
      static_cast<long>(result), note.c_str());
  return result;
}

// Gives the program direct access to the block. What it writes there is not looked at until
// INES_START, and the pointer dies with the parameter set.
void* pDaqIoA(InesParamHandle params, int32_t index) {
  std::lock_guard<std::mutex> lock(gSimLock);
  SimParamSet* set = FindParamSet(params);
  void* block = set && index == 0 ? set->Analog : nullptr;
  Log("pDaqIoA params=P%d index=%ld -> %s", set ? set->Number : 0, static_cast<long>(index), block ? "block" : "null");
  return block;
}

void* pDaqIoD(InesParamHandle params, int32_t index) {
  std::lock_guard<std::mutex> lock(gSimLock);
  SimParamSet* set = FindParamSet(params);
  // Only index 0 exists. An unknown set or another index gives null, and an unknown set is logged
  // as P0.
  void* block = set && index == 0 ? set->Digital : nullptr;
  Log("pDaqIoD params=P%d index=%ld -> %s", set ? set->Number : 0, static_cast<long>(index), block ? "block" : "null");
  return block;
}

}  // extern "C"
