/*
 * Turns a wanted frequency response into 16-bit FIR coefficients. The gains of the n frequency
 * bins come from a cut-off bin or a parsed response file. They are scaled, transformed to the time
 * domain, rotated so that the peak lies in the middle, windowed and rounded. The caller's table is
 * written in the last step, so a return of 0 leaves it as it was.
 */
#include "engine/fir_design.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/flf_response.h"
#include "engine/platform_hooks.h"

namespace {

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Reads at most FLF_MAX_BYTES of the file; false when it cannot be opened.
bool ReadResponseText(const char* path, std::vector<char>* text) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  // The buffer takes the full limit first and is then cut to what was read. A file that fills it
  // reaches ParseFlfResponse with length FLF_MAX_BYTES, which marks it as truncated.
  text->resize(FLF_MAX_BYTES);
  size_t got = std::fread(text->data(), 1, FLF_MAX_BYTES, file);
  std::fclose(file);
  text->resize(got);
  return true;
}

constexpr uint32_t WARNING_BOX = 0x30;  // OK button, warning icon

}  // namespace

const char FLF_IMPORT_CAPTION[] = "An error ocurred while importing a .flf file";

void FormatFlfImportWarning(char* text, int textSize, int limit) {
  std::snprintf(text, textSize,
                "The .flf file contains more than %i samples, which exceeds the maximum number the "
                "program can process. Only the first %i samples have been imported. Reduce the "
                "number of samples to process the whole file!",
                limit, limit);
}

void ShowFlfImportWarning(void* owner) {
  // The design runs inside monitoring start, which may itself run inside block handling:
  // the box waits in the queue until the road is done.
  (void)owner;
  char text[QUEUED_TEXT_SIZE];
  FormatFlfImportWarning(text, sizeof text, FLF_MAX_PAIRS);
  QueueMessageBox(text, FLF_IMPORT_CAPTION, WARNING_BOX);
}

void ComputeFloatFft(float* re, float* im, int inverse, int n) {
  if (n < 2) return;
  if (!inverse)
    for (int i = 0; i < n; ++i) im[i] = 0;
  // The 0.01 keeps a logarithm that comes out just below a whole number from losing a stage in the
  // truncation.
  int stages = static_cast<int>(std::log2(static_cast<double>(n)) + 0.01);
  for (int i = 0; i < n; ++i) {
    int r = 0;
    // Reverses the low bits of i: for n = 8, index 1 (001) goes to 4 (100). Swapping only when r >
    // i exchanges a pair once; a second swap would undo it.
    for (int b = 0; b < stages; ++b) r |= ((i >> b) & 1) << (stages - 1 - b);
    if (r > i) {
      std::swap(re[i], re[r]);
      std::swap(im[i], im[r]);
    }
  }
  double sign = inverse ? 1.0 : -1.0;
  for (int m = 1; m < n; m *= 2) {
    for (int j = 0; j < m; ++j) {
      // The factor is computed afresh from j instead of by repeated multiplication, so rounding
      // errors do not build up over a stage.
      float wr = static_cast<float>(std::cos(std::numbers::pi * j / m));
      float wi = static_cast<float>(sign * std::sin(std::numbers::pi * j / m));
      for (int k = j; k < n; k += 2 * m) {
        int q = k + m;
        float tr = wr * re[q] - wi * im[q];
        float ti = wr * im[q] + wi * re[q];
        re[q] = re[k] - tr;
        im[q] = im[k] - ti;
        re[k] += tr;
        im[k] += ti;
      }
    }
  }
}

void ApplyFloatWindow(float* values, int n, int type) {
  if (type < 1 || type > 7 || n < 1) return;
  // The centre of the windows lies at k = n / 2, the same place where DesignFirFilter puts the
  // middle of the impulse response.
  double half = n / 2.0;
  for (int k = 0; k < n; ++k) {
    double x = 2 * std::numbers::pi * k / n;
    double w = 1;
    switch (type) {
      case 1: w = 0.54 - 0.46 * std::cos(x); break;
      case 2: w = 0.5 - 0.5 * std::cos(x); break;
      case 3: w = 0.4266 - 0.4666 * std::cos(x) + 0.04 * std::cos(2 * x); break;
      case 4: w = 1 - std::fabs(k - half) / half; break;
      case 5:
        w = (1 - 1.93 * std::cos(x) + 1.29 * std::cos(2 * x) - 0.388 * std::cos(3 * x) +
             0.0322 * std::cos(4 * x)) / 4.65;
        break;
      case 6: w = (1 - 1.24 * std::cos(x) + 0.244 * std::cos(2 * x) - 0.00305 * std::sin(3 * x)) / 2.484; break;
      case 7: {
        double d = (k - half) / half;
        w = std::exp(-4.5 * d * d);
        break;
      }
    }
    values[k] = static_cast<float>(values[k] * w);
  }
}

int DesignFirFilter(int highPass, const char* responseFile, int taps, int b, int window,
                    int16_t* coefficients) {
  int n = taps;
  if (n < 4 || n > FIR_MAX_TAPS || !IsPowerOfTwo(n)) return 0;
  std::vector<float> re(n, 0.0f), im(n, 0.0f);
  int code = 1;
  if (responseFile) {
    std::vector<char> text;
    if (!ReadResponseText(responseFile, &text)) return 0;
    auto response = std::make_unique<FlfResponse>();
    if (ParseFlfResponse(text.data(), text.size(), b, response.get()) == 0) return 0;
    if (response->Truncated) ShowFlfImportWarning(nullptr);
    FillFlfBinGains(*response, n, b, re.data());
    code = response->GainCode;
  } else {
    for (int i = 0; i < n; ++i) re[i] = 1;
    int c = b <= 0 ? 1 : b;
    // With n = 64 and c = 3 a high-pass clears bins 0 to 3 and 61 to 63, while a low-pass keeps 0
    // to 2 and 62 to 63. Each bin i is cleared together with n - i, because unequal mirror bins
    // would give a complex impulse response. The limit n / 2 is its own mirror.
    if (c > n / 2) c = n / 2;
    if (highPass) {
      re[0] = 0;
      for (int i = 1; i <= c; ++i) re[i] = re[n - i] = 0;
    } else {
      for (int i = c; i <= n / 2; ++i) re[i] = re[n - i] = 0;
    }
  }
  // ComputeFloatFft does no scaling, so the 1 / n of the inverse transform is put in here together
  // with the Q15 factor.
  double scale = 32767.0 / n;
  for (int i = 0; i < n; ++i) re[i] = static_cast<float>(re[i] * scale);
  // The inverse direction does not clear im; it is still zero from its construction. As the gains
  // are real and symmetric, the result is real and im is not needed afterwards.
  ComputeFloatFft(re.data(), im.data(), 1, n);
  std::vector<float> h(n);
  // The transform leaves the peak at index 0 with its left half wrapped to the end. For n = 8,
  // h[4] takes re[0] and h[0] takes re[4], which makes the filter causal with a delay of n / 2
  // samples.
  for (int k = 0; k < n; ++k) h[k] = re[k < n / 2 ? k + n / 2 : k - n / 2];
  ApplyFloatWindow(h.data(), n, window);
  for (int k = 0; k < n; ++k) {
    // One half is added before cutting towards zero: 2.6 becomes 3 and -2.6 becomes -2. The limits
    // below keep the cast to 16 bits in range.
    double v = std::trunc(h[k] + 0.5);
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    coefficients[k] = static_cast<int16_t>(v);
  }
  return code;
}
