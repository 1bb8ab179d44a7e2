// The transform may be rescheduled and decomposed anew, but its results stay those of the
// earlier transform kept here (a radix-4 Stockham pass per stage through memory) within
// rounding: the plain real transform within a few float ulps of the spectrum's largest
// magnitude, and every 16-bit magnitude within one count of the earlier one, a count that only
// rounding near a whole count can move; for every length, window, kernel width and a table of
// inputs. This file is built as the Release program is (-O3, no sanitizers).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/fft.h"

namespace {
namespace reference {

constexpr int MAX_COMPLEX = FFT_MAX_LENGTH / 2;

// Twiddles of one transform length, taken from the caller's sine table (sin of index j of the
// real length N; other angles by symmetry). Rebuilt only when the length or table changes.
struct alignas(64) TwiddleCache {
  int Length = 0;
  const float* SineTable = nullptr;
  // Radix-4 stages of the N/2-point complex transform, one run of m = n/4 entries per stage.
  alignas(64) float W1r[MAX_COMPLEX / 2];
  alignas(64) float W1i[MAX_COMPLEX / 2];
  alignas(64) float W2r[MAX_COMPLEX / 2];
  alignas(64) float W2i[MAX_COMPLEX / 2];
  alignas(64) float W3r[MAX_COMPLEX / 2];
  alignas(64) float W3i[MAX_COMPLEX / 2];
  // cos and sin of 2 pi k / N for the real-input unpacking, k = 0 .. N/2 - 1.
  float PostCos[MAX_COMPLEX], PostSin[MAX_COMPLEX];
};

TwiddleCache gTwiddles;

// Float copy of the window table, split into even and odd entries as the packed input takes them.
alignas(64) float gWindowEven[MAX_COMPLEX];
alignas(64) float gWindowOdd[MAX_COMPLEX];

// Work arrays of the complex transform (ping-pong between the two).
alignas(64) float gWorkRe[2][MAX_COMPLEX];
alignas(64) float gWorkIm[2][MAX_COMPLEX];

float SineAt(const float* table, int n, int j) {
  j &= n - 1;
  return j < n / 2 ? table[j] : -table[j - n / 2];
}
float CosineAt(const float* table, int n, int j) { return SineAt(table, n, j + n / 4); }

void PrepareTwiddles(int n, const float* sineTable) {
  if (gTwiddles.Length == n && gTwiddles.SineTable == sineTable) return;
  int complexLength = n / 2;
  int offset = 0;
  for (int len = complexLength; len >= 4; len /= 4) {
    int quarter = len / 4;
    int step = n / len;  // angle index of one p in the real length
    for (int p = 0; p < quarter; ++p) {
      gTwiddles.W1r[offset + p] = CosineAt(sineTable, n, p * step);
      gTwiddles.W1i[offset + p] = -SineAt(sineTable, n, p * step);
      gTwiddles.W2r[offset + p] = CosineAt(sineTable, n, 2 * p * step);
      gTwiddles.W2i[offset + p] = -SineAt(sineTable, n, 2 * p * step);
      gTwiddles.W3r[offset + p] = CosineAt(sineTable, n, 3 * p * step);
      gTwiddles.W3i[offset + p] = -SineAt(sineTable, n, 3 * p * step);
    }
    offset += quarter;
  }
  for (int k = 0; k < complexLength; ++k) {
    gTwiddles.PostCos[k] = CosineAt(sineTable, n, k);
    gTwiddles.PostSin[k] = SineAt(sineTable, n, k);
  }
  gTwiddles.Length = n;
  gTwiddles.SineTable = sineTable;
}

// The stage kernels work on whole vectors of four (SSE2) or eight (AVX2) floats, written once
// as templates over the vector type. Loads and stores go through memcpy (no alignment asked).
typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));
typedef int Int8 __attribute__((vector_size(32)));

#define KERNEL inline __attribute__((always_inline))
// The eight-float kernels are only ever inlined into the AVX2 driver, so no call passes them
// across the ABI that the warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"

template <typename V>
KERNEL V Load(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename V>
KERNEL void Store(float* p, const V& v) {
  std::memcpy(p, &v, sizeof v);
}
template <typename V>
constexpr int LANES = sizeof(V) / sizeof(float);

// Rows r0..r3 (output r of LANES butterflies) into output order: butterfly-major, four apart.
KERNEL void Interleave4(Float4& r0, Float4& r1, Float4& r2, Float4& r3) {
  const Int4 lo = {0, 4, 1, 5}, hi = {2, 6, 3, 7}, first = {0, 1, 4, 5}, second = {2, 3, 6, 7};
  Float4 t0 = __builtin_shuffle(r0, r1, lo), t1 = __builtin_shuffle(r2, r3, lo);
  Float4 t2 = __builtin_shuffle(r0, r1, hi), t3 = __builtin_shuffle(r2, r3, hi);
  r0 = __builtin_shuffle(t0, t1, first);
  r1 = __builtin_shuffle(t0, t1, second);
  r2 = __builtin_shuffle(t2, t3, first);
  r3 = __builtin_shuffle(t2, t3, second);
}
KERNEL void Interleave4(Float8& r0, Float8& r1, Float8& r2, Float8& r3) {
  const Int8 lo = {0, 8, 1, 9, 2, 10, 3, 11}, hi = {4, 12, 5, 13, 6, 14, 7, 15};
  const Int8 first = {0, 1, 8, 9, 2, 3, 10, 11}, second = {4, 5, 12, 13, 6, 7, 14, 15};
  Float8 t0 = __builtin_shuffle(r0, r1, lo), t1 = __builtin_shuffle(r2, r3, lo);
  Float8 t2 = __builtin_shuffle(r0, r1, hi), t3 = __builtin_shuffle(r2, r3, hi);
  r0 = __builtin_shuffle(t0, t1, first);
  r1 = __builtin_shuffle(t0, t1, second);
  r2 = __builtin_shuffle(t2, t3, first);
  r3 = __builtin_shuffle(t2, t3, second);
}

// One radix-4 butterfly of a, b, c, d into y0 .. y3 before the twiddles.
template <typename V>
KERNEL void Butterfly4(const V& ar, const V& ai, const V& br, const V& bi, const V& cr, const V& ci, const V& dr,
                       const V& di, V* yr, V* yi) {
  V sacr = ar + cr, saci = ai + ci, dacr = ar - cr, daci = ai - ci;
  V sbdr = br + dr, sbdi = bi + di, dbdr = br - dr, dbdi = bi - di;
  // -j (b - d) = (dbdi, -dbdr)
  yr[0] = sacr + sbdr;
  yi[0] = saci + sbdi;
  yr[1] = dacr + dbdi;
  yi[1] = daci - dbdr;
  yr[2] = sacr - sbdr;
  yi[2] = saci - sbdi;
  yr[3] = dacr - dbdi;
  yi[3] = daci + dbdr;
}

template <typename V>
KERNEL void Twiddle(V& r, V& i, const V& wr, const V& wi) {
  V t = r * wr - i * wi;
  i = r * wi + i * wr;
  r = t;
}

struct Stage {
  const float* xr;
  const float* xi;
  float* yr;
  float* yi;
  const float* w1r;
  const float* w1i;
  const float* w2r;
  const float* w2i;
  const float* w3r;
  const float* w3i;
};

// First radix-4 stage (stride 1, len >= 32): every butterfly has its own twiddles; LANES
// butterflies at a time, their outputs put in order by Interleave4.
template <typename V>
KERNEL void FirstRadix4Stage(int len, const Stage& g) {
  const int m = len / 4;
  for (int p = 0; p < m; p += LANES<V>) {
    V yr[4], yi[4];
    Butterfly4<V>(Load<V>(g.xr + p), Load<V>(g.xi + p), Load<V>(g.xr + p + m), Load<V>(g.xi + p + m),
                  Load<V>(g.xr + p + 2 * m), Load<V>(g.xi + p + 2 * m), Load<V>(g.xr + p + 3 * m),
                  Load<V>(g.xi + p + 3 * m), yr, yi);
    Twiddle(yr[1], yi[1], Load<V>(g.w1r + p), Load<V>(g.w1i + p));
    Twiddle(yr[2], yi[2], Load<V>(g.w2r + p), Load<V>(g.w2i + p));
    Twiddle(yr[3], yi[3], Load<V>(g.w3r + p), Load<V>(g.w3i + p));
    Interleave4(yr[0], yr[1], yr[2], yr[3]);
    Interleave4(yi[0], yi[1], yi[2], yi[3]);
    for (int r = 0; r < 4; ++r) {
      Store(g.yr + 4 * p + r * LANES<V>, yr[r]);
      Store(g.yi + 4 * p + r * LANES<V>, yi[r]);
    }
  }
}

// A later radix-4 stage (stride s, a multiple of LANES): the inner loop runs over s
// contiguous values that share one twiddle.
template <typename V>
KERNEL void Radix4Stage(int len, int s, const Stage& g) {
  const int m = len / 4;
  for (int p = 0; p < m; ++p) {
    const V c1r = V{} + g.w1r[p], c1i = V{} + g.w1i[p], c2r = V{} + g.w2r[p], c2i = V{} + g.w2i[p];
    const V c3r = V{} + g.w3r[p], c3i = V{} + g.w3i[p];
    const int a = s * p, b = s * (p + m), c = s * (p + 2 * m), d = s * (p + 3 * m);
    const int y0 = s * 4 * p;
    for (int q = 0; q < s; q += LANES<V>) {
      V yr[4], yi[4];
      Butterfly4<V>(Load<V>(g.xr + a + q), Load<V>(g.xi + a + q), Load<V>(g.xr + b + q), Load<V>(g.xi + b + q),
                    Load<V>(g.xr + c + q), Load<V>(g.xi + c + q), Load<V>(g.xr + d + q), Load<V>(g.xi + d + q), yr, yi);
      Twiddle(yr[1], yi[1], c1r, c1i);
      Twiddle(yr[2], yi[2], c2r, c2i);
      Twiddle(yr[3], yi[3], c3r, c3i);
      for (int r = 0; r < 4; ++r) {
        Store(g.yr + y0 + r * s + q, yr[r]);
        Store(g.yi + y0 + r * s + q, yi[r]);
      }
    }
  }
}

// Last radix-4 stage (len 4, no twiddles).
template <typename V>
KERNEL void LastRadix4Stage(int s, const Stage& g) {
  for (int q = 0; q < s; q += LANES<V>) {
    V yr[4], yi[4];
    Butterfly4<V>(Load<V>(g.xr + q), Load<V>(g.xi + q), Load<V>(g.xr + q + s), Load<V>(g.xi + q + s),
                  Load<V>(g.xr + q + 2 * s), Load<V>(g.xi + q + 2 * s), Load<V>(g.xr + q + 3 * s),
                  Load<V>(g.xi + q + 3 * s), yr, yi);
    for (int r = 0; r < 4; ++r) {
      Store(g.yr + q + r * s, yr[r]);
      Store(g.yi + q + r * s, yi[r]);
    }
  }
}

// Last stage as one eight-point DFT (len 8, no outside twiddles): stands for a radix-4 and a
// radix-2 pass when the length is an odd power of two.
template <typename V>
KERNEL void LastRadix8Stage(int s, const Stage& g) {
  const V h = V{} + 0.70710678118654752f;
  for (int q = 0; q < s; q += LANES<V>) {
    V er[4], ei[4], orr[4], oi[4];
    Butterfly4<V>(Load<V>(g.xr + q), Load<V>(g.xi + q), Load<V>(g.xr + q + 2 * s), Load<V>(g.xi + q + 2 * s),
                  Load<V>(g.xr + q + 4 * s), Load<V>(g.xi + q + 4 * s), Load<V>(g.xr + q + 6 * s),
                  Load<V>(g.xi + q + 6 * s), er, ei);
    Butterfly4<V>(Load<V>(g.xr + q + s), Load<V>(g.xi + q + s), Load<V>(g.xr + q + 3 * s), Load<V>(g.xi + q + 3 * s),
                  Load<V>(g.xr + q + 5 * s), Load<V>(g.xi + q + 5 * s), Load<V>(g.xr + q + 7 * s),
                  Load<V>(g.xi + q + 7 * s), orr, oi);
    // O_k times W8^k: 1, (1 - j) / sqrt 2, -j, (-1 - j) / sqrt 2.
    V wr[4] = {orr[0], h * (orr[1] + oi[1]), oi[2], h * (oi[3] - orr[3])};
    V wi[4] = {oi[0], h * (oi[1] - orr[1]), -orr[2], -h * (orr[3] + oi[3])};
    for (int k = 0; k < 4; ++k) {
      Store(g.yr + q + k * s, er[k] + wr[k]);
      Store(g.yi + q + k * s, ei[k] + wi[k]);
      Store(g.yr + q + (k + 4) * s, er[k] - wr[k]);
      Store(g.yi + q + (k + 4) * s, ei[k] - wi[k]);
    }
  }
}

// Self-sorting (Stockham) radix-4 transform of gWork*[0], vectors of V where the stride
// allows and of four floats below; returns the buffer index that holds the natural-order
// result.
template <typename V>
KERNEL int TransformWith(int complexLength) {
  int len = complexLength;
  int s = 1;
  int src = 0;
  int offset = 0;
  while (len >= 16) {
    Stage g{gWorkRe[src],           gWorkIm[src],           gWorkRe[src ^ 1],       gWorkIm[src ^ 1],
            gTwiddles.W1r + offset, gTwiddles.W1i + offset, gTwiddles.W2r + offset, gTwiddles.W2i + offset,
            gTwiddles.W3r + offset, gTwiddles.W3i + offset};
    if (s == 1)
      FirstRadix4Stage<V>(len, g);
    else if (s >= LANES<V>)
      Radix4Stage<V>(len, s, g);
    else
      Radix4Stage<Float4>(len, s, g);
    offset += len / 4;
    len /= 4;
    s *= 4;
    src ^= 1;
  }
  Stage g{gWorkRe[src], gWorkIm[src], gWorkRe[src ^ 1], gWorkIm[src ^ 1], nullptr,
          nullptr,      nullptr,      nullptr,          nullptr,          nullptr};
  if (len == 8) {
    if (s >= LANES<V>)
      LastRadix8Stage<V>(s, g);
    else
      LastRadix8Stage<Float4>(s, g);
  } else {
    LastRadix4Stage<V>(s, g);  // s = M / 4 >= 16 here
  }
  return src ^ 1;
}

// The work array that TransformWith leaves its result in.
int TransformResultIndex(int complexLength) {
  int src = 0;
  for (int len = complexLength; len >= 16; len /= 4) src ^= 1;
  return src ^ 1;
}

int TransformSse(int complexLength) { return TransformWith<Float4>(complexLength); }

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2,fma"))) int TransformAvx2(int complexLength) {
  return TransformWith<Float8>(complexLength);
}
#endif

using TransformFunction = int (*)(int);

TransformFunction ChooseTransform() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return TransformAvx2;
#endif
  return TransformSse;
}

TransformFunction gTransform = nullptr;

int TransformPackedInput(int complexLength) {
  if (!gTransform) gTransform = ChooseTransform();
  return gTransform(complexLength);
}

void SelectWidth(int lanes) { gTransform = lanes == 4 ? TransformSse : ChooseTransform(); }

// Splits the N/2-point transform Z of the packed input into X1 .. X(N/2 - 1) of the real
// input and calls sink(k, Re Xk, Im Xk) for each.
template <typename Sink>
inline void UnpackRealSpectrum(int complexLength, const float* __restrict zr, const float* __restrict zi, Sink&& sink) {
  const float* __restrict pc = gTwiddles.PostCos;
  const float* __restrict ps = gTwiddles.PostSin;
  for (int k = 1; k < complexLength; ++k) {
    float ar = zr[k], ai = zi[k];
    float br = zr[complexLength - k], bi = zi[complexLength - k];
    float er = 0.5f * (ar + br), ei = 0.5f * (ai - bi);
    float or_ = 0.5f * (ai + bi), oi = -0.5f * (ar - br);
    float c = pc[k], sn = ps[k];
    // X = E + W O with W = (c, -sn)
    sink(k, er + c * or_ + sn * oi, ei + c * oi - sn * or_);
  }
}

// Magnitude of one bin: 0 at or below the floor, at most `limit`.
inline int16_t BinMagnitude(float re, float im, float gain2, float inverseN, float limit) {
  float p = (re * re + im * im) * gain2;
  float v = std::sqrt(p) * inverseN;
  v = v < limit ? v : limit;
  return p <= 0.1f ? int16_t{0} : static_cast<int16_t>(v);
}

// Bins 1 .. N/2 - 1 of the packed transform's result as 16-bit magnitudes.
void UnpackMagnitudes(int complexLength, const float* __restrict zr, const float* __restrict zi,
                      int16_t* __restrict out, float gain2, float inverseN, float limit) {
  int k = 1;
#if defined(__SSE2__)
  // Four bins at a time; Z(M - k) is read backwards.
  const __m128 half = _mm_set1_ps(0.5f), g2 = _mm_set1_ps(gain2), scale = _mm_set1_ps(inverseN);
  const __m128 top = _mm_set1_ps(limit), floor = _mm_set1_ps(0.1f);
  for (; k + 3 < complexLength; k += 4) {
    __m128 ar = _mm_loadu_ps(zr + k), ai = _mm_loadu_ps(zi + k);
    __m128 br = _mm_shuffle_ps(_mm_loadu_ps(zr + complexLength - k - 3), _mm_loadu_ps(zr + complexLength - k - 3),
                               _MM_SHUFFLE(0, 1, 2, 3));
    __m128 bi = _mm_shuffle_ps(_mm_loadu_ps(zi + complexLength - k - 3), _mm_loadu_ps(zi + complexLength - k - 3),
                               _MM_SHUFFLE(0, 1, 2, 3));
    __m128 er = _mm_mul_ps(half, _mm_add_ps(ar, br)), ei = _mm_mul_ps(half, _mm_sub_ps(ai, bi));
    __m128 orr = _mm_mul_ps(half, _mm_add_ps(ai, bi)), oi = _mm_mul_ps(half, _mm_sub_ps(br, ar));
    __m128 c = _mm_loadu_ps(gTwiddles.PostCos + k), sn = _mm_loadu_ps(gTwiddles.PostSin + k);
    __m128 xr = _mm_add_ps(er, _mm_add_ps(_mm_mul_ps(c, orr), _mm_mul_ps(sn, oi)));
    __m128 xi = _mm_add_ps(ei, _mm_sub_ps(_mm_mul_ps(c, oi), _mm_mul_ps(sn, orr)));
    __m128 p = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(xr, xr), _mm_mul_ps(xi, xi)), g2);
    __m128 v = _mm_min_ps(_mm_mul_ps(_mm_sqrt_ps(p), scale), top);
    v = _mm_and_ps(v, _mm_cmpgt_ps(p, floor));
    __m128i w = _mm_cvttps_epi32(v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(w, w));
  }
#endif
  for (; k < complexLength; ++k) {
    float ar = zr[k], ai = zi[k], br = zr[complexLength - k], bi = zi[complexLength - k];
    float er = 0.5f * (ar + br), ei = 0.5f * (ai - bi);
    float orr = 0.5f * (ai + bi), oi = 0.5f * (br - ar);
    float c = gTwiddles.PostCos[k], sn = gTwiddles.PostSin[k];
    out[k] = BinMagnitude(er + c * orr + sn * oi, ei + c * oi - sn * orr, gain2, inverseN, limit);
  }
}

void RealFftMagnitudes(int n, const void* samples, int16_t* out, const FftWindowEntry* windowTable,
                       const float* sineTable, int fullScale, float gain) {
  PrepareTwiddles(n, sineTable);
  int m = n / 2;
  float scale = 2.0f / static_cast<float>(fullScale);
  float* __restrict zr = gWorkRe[0];
  float* __restrict zi = gWorkIm[0];
  const float* __restrict we = gWindowEven;
  const float* __restrict wo = gWindowOdd;
  for (int j = 0; j < m; ++j) {
    gWindowEven[j] = windowTable[2 * j].Value;
    gWindowOdd[j] = windowTable[2 * j + 1].Value;
  }
  if (fullScale <= 128) {
    const uint8_t* __restrict s = static_cast<const uint8_t*>(samples);
    for (int j = 0; j < m; ++j) {
      zr[j] = static_cast<float>(s[2 * j] - 128) * we[j] * scale;
      zi[j] = static_cast<float>(s[2 * j + 1] - 128) * wo[j] * scale;
    }
  } else {
    const int16_t* __restrict s = static_cast<const int16_t*>(samples);
    for (int j = 0; j < m; ++j) {
      zr[j] = static_cast<float>(s[2 * j]) * we[j] * scale;
      zi[j] = static_cast<float>(s[2 * j + 1]) * wo[j] * scale;
    }
  }
  int result = TransformPackedInput(m);
  const float* xr = gWorkRe[result];
  const float* xi = gWorkIm[result];
  float inverseN = 1.0f / static_cast<float>(n);
  out[0] = static_cast<int16_t>(std::fabs(xr[0] + xi[0]) * 0.5f * inverseN);
  float gain2 = gain * gain;
  float limit = static_cast<float>(FFT_MAGNITUDE_LIMIT);
  UnpackMagnitudes(m, xr, xi, out, gain2, inverseN, limit);
}

// The values RealFftMagnitudes cuts to whole counts, from the one-bin formula: bin 0 as it is,
// bins 1 .. N/2 - 1 before the limit and the floor.
void MagnitudeValues(int n, const void* samples, float* values, const FftWindowEntry* windowTable,
                     const float* sineTable, int fullScale, float gain) {
  int16_t ignored[FFT_MAX_LENGTH / 2];
  reference::RealFftMagnitudes(n, samples, ignored, windowTable, sineTable, fullScale, gain);  // leaves Z in the work arrays
  const int m = n / 2;
  const int result = TransformResultIndex(m);
  const float* xr = gWorkRe[result];
  const float* xi = gWorkIm[result];
  const float inverseN = 1.0f / static_cast<float>(n);
  const float gain2 = gain * gain;
  values[0] = std::fabs(xr[0] + xi[0]) * 0.5f * inverseN;
  UnpackRealSpectrum(m, xr, xi, [&](int k, float r, float i) { values[k] = std::sqrt((r * r + i * i) * gain2) * inverseN; });
}

void ComputeRealFft(int n, const float* input, float* re, float* im, const float* sineTable) {
  PrepareTwiddles(n, sineTable);
  int m = n / 2;
  float* __restrict zr = gWorkRe[0];
  float* __restrict zi = gWorkIm[0];
  for (int j = 0; j < m; ++j) {
    zr[j] = input[2 * j];
    zi[j] = input[2 * j + 1];
  }
  int result = TransformPackedInput(m);
  const float* xr = gWorkRe[result];
  const float* xi = gWorkIm[result];
  re[0] = xr[0] + xi[0];
  im[0] = 0.0f;
  re[m] = xr[0] - xi[0];
  im[m] = 0.0f;
  UnpackRealSpectrum(m, xr, xi, [&](int k, float r, float i) {
    re[k] = r;
    im[k] = i;
  });
}

}  // namespace reference

std::vector<int> VectorWidths() {
  if (SelectFftVectorWidth(8) == 8) return {4, 8};
  return {4};
}

uint32_t Next(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// One frame of input: 16-bit samples, or unsigned 8-bit ones when fullScale is 128.
struct Input {
  const char* name;
  int fullScale;
  float gain;
  std::vector<uint8_t> (*make)(int n);
};

template <typename T>
std::vector<uint8_t> Bytes(const std::vector<T>& v) {
  std::vector<uint8_t> b(v.size() * sizeof(T));
  std::memcpy(b.data(), v.data(), b.size());
  return b;
}

std::vector<uint8_t> Noise16(int n) {
  std::vector<int16_t> s(n);
  uint32_t seed = 7u * n;
  for (int16_t& x : s) x = static_cast<int16_t>(Next(seed) & 0xffff);
  return Bytes(s);
}
std::vector<uint8_t> Quiet16(int n) {  // a few units: most bins near the noise floor
  std::vector<int16_t> s(n);
  uint32_t seed = 11u * n;
  for (int16_t& x : s) x = static_cast<int16_t>(static_cast<int>(Next(seed) % 5) - 2);
  return Bytes(s);
}
std::vector<uint8_t> Sine16(int n) {  // full scale between two bins
  std::vector<int16_t> s(n);
  for (int i = 0; i < n; ++i)
    s[i] = static_cast<int16_t>(std::lround(32767 * std::sin(2 * std::numbers::pi * (n / 8 + 3.3) * i / n)));
  return Bytes(s);
}
std::vector<uint8_t> Silence16(int n) { return std::vector<uint8_t>(2 * n, 0); }
std::vector<uint8_t> Noise8(int n) {
  std::vector<uint8_t> s(n);
  uint32_t seed = 13u * n;
  for (uint8_t& x : s) x = static_cast<uint8_t>(Next(seed));
  return s;
}
std::vector<uint8_t> Sine8(int n) {
  std::vector<uint8_t> s(n);
  for (int i = 0; i < n; ++i)
    s[i] = static_cast<uint8_t>(128 + std::lround(127 * std::sin(2 * std::numbers::pi * (n / 5 + 0.5) * i / n)));
  return s;
}
std::vector<uint8_t> Silence8(int n) { return std::vector<uint8_t>(n, 128); }

std::vector<uint8_t> Click16(int n) {  // one full-scale sample off the centre
  std::vector<int16_t> s(n, 0);
  s[n / 2 + 3] = 32767;
  return Bytes(s);
}
std::vector<uint8_t> BinTone16(int n) {  // a tone on a bin: the other bins near 0
  std::vector<int16_t> s(n);
  for (int i = 0; i < n; ++i) s[i] = static_cast<int16_t>(std::lround(20000 * std::cos(2 * std::numbers::pi * 7 * i / n)));
  return Bytes(s);
}
std::vector<uint8_t> FullScale16(int n) {  // every sample at the top: the window's own spectrum
  return Bytes(std::vector<int16_t>(n, 32767));
}

const Input INPUTS[] = {
    {"16-bit noise", 32767, 0.252f, Noise16},  // the step gain of a Hann window, 1.26 / 0.5 x 0.1
    {"16-bit noise, bins at the limit", 32767, 12.6f, Noise16},
    {"16-bit few units", 32767, 2.52f, Quiet16},
    {"16-bit full-scale sine", 32767, 2.52f, Sine16},
    {"16-bit tone on a bin", 32767, 0.252f, BinTone16},
    {"16-bit click", 32767, 2.52f, Click16},
    {"16-bit full scale", 32767, 0.252f, FullScale16},
    {"16-bit silence", 32767, 12.6f, Silence16},
    {"8-bit noise", 128, 2.52f, Noise8},
    {"8-bit full-scale sine", 128, 0.252f, Sine8},
    {"8-bit silence", 128, 12.6f, Silence8},
};

// The rounding allowed: ULPS float ulps of the largest magnitude of the spectrum, the unit of
// the last place of a float as large as it (0 for a spectrum of zeros).
constexpr float TOLERANCE_ULPS = 4.0f;
float Tolerance(float largest) {
  if (!(largest > 0.0f)) return 0.0f;
  int exponent;
  std::frexp(largest, &exponent);  // largest = f 2^exponent, 0.5 <= f < 1
  return TOLERANCE_ULPS * std::ldexp(1.0f, exponent - 24);
}

// A magnitude as RealFftMagnitudes cuts it: bin 0 as it is, the others under the limit and 0
// at or below the floor (p <= 0.1, well under one count).
int Count(float v, bool binZero) {
  if (!(v > 0.0f)) return 0;
  if (!binZero) v = std::min(v, static_cast<float>(FFT_MAGNITUDE_LIMIT));
  return static_cast<int>(v);
}

}  // namespace

TEST(FftReference, MagnitudesWithinOneCountOfTheEarlierTransformOnlyByRounding) {
  std::vector<int16_t> got(FFT_MAX_LENGTH / 2), want(FFT_MAX_LENGTH / 2);
  std::vector<float> values(FFT_MAX_LENGTH / 2);
  int nonZero = 0, limited = 0, moved = 0, bins = 0;
  for (int lanes : VectorWidths()) {
    SelectFftVectorWidth(lanes);
    reference::SelectWidth(lanes);
    for (int n = FFT_MIN_LENGTH; n <= FFT_MAX_LENGTH; n *= 2) {
      for (int type = 0; type < WINDOW_TYPE_COUNT; ++type) {
        BuildFftWindowTable(n, 1, type);
        BuildSineTable(gFftTwiddles, n);
        for (const Input& input : INPUTS) {
          SCOPED_TRACE(testing::Message() << "N=" << n << ", window " << type << ", " << input.name << ", width "
                                          << lanes);
          std::vector<uint8_t> samples = input.make(n);
          std::fill(got.begin(), got.end(), -1);
          RealFftMagnitudes(n, samples.data(), got.data(), gFftWindowTable, gFftTwiddles, input.fullScale,
                            input.gain);
          reference::RealFftMagnitudes(n, samples.data(), want.data(), gFftWindowTable, gFftTwiddles,
                                       input.fullScale, input.gain);
          reference::MagnitudeValues(n, samples.data(), values.data(), gFftWindowTable, gFftTwiddles,
                                     input.fullScale, input.gain);
          const float tolerance = Tolerance(*std::max_element(values.begin(), values.begin() + n / 2));
          int wrong = 0;
          for (int k = 0; k < n / 2; ++k) {
            nonZero += want[k] != 0;
            limited += want[k] == FFT_MAGNITUDE_LIMIT;
            moved += got[k] != want[k];
            ++bins;
            // One count at most, and only where the earlier value lies within rounding of a
            // whole count.
            const int low = Count(values[k] - tolerance, k == 0), high = Count(values[k] + tolerance, k == 0);
            if ((std::abs(got[k] - want[k]) > 1 || got[k] < low || got[k] > high) && ++wrong <= 3)
              ADD_FAILURE() << "bin " << k << ": " << got[k] << " instead of " << want[k] << " (" << values[k]
                            << " +- " << tolerance << ")";
          }
          EXPECT_EQ(wrong, 0);
        }
      }
    }
  }
  // The inputs reach both ends of the range, and rounding moves few counts.
  EXPECT_GT(nonZero, 0);
  EXPECT_GT(limited, 0);
  EXPECT_LT(moved, bins / 100);
  RecordProperty("moved", moved);
  RecordProperty("bins", bins);
  SelectFftVectorWidth(8);
}

TEST(FftReference, RealTransformWithinRoundingOfTheEarlierTransform) {
  int compared = 0;
  for (int lanes : VectorWidths()) {
    SelectFftVectorWidth(lanes);
    reference::SelectWidth(lanes);
    for (int n = FFT_MIN_LENGTH; n <= FFT_MAX_LENGTH; n *= 2) {
      BuildSineTable(gFftTwiddles, n);
      uint32_t seed = 3u * n;
      struct Signal {
        const char* name;
        std::vector<float> x;
      };
      std::vector<Signal> signals = {{"noise", {}}, {"small tone", {}}, {"full-scale tone", {}}, {"click", {}},
                                     {"full scale", {}}, {"silence", {}}};
      for (Signal& s : signals) s.x.assign(n, 0.0f);
      for (int i = 0; i < n; ++i) {
        signals[0].x[i] = static_cast<float>(static_cast<int>(Next(seed) % 65536) - 32768);
        signals[1].x[i] = static_cast<float>(1e-3 * std::cos(2 * std::numbers::pi * 5 * i / n));
        signals[2].x[i] = static_cast<float>(32767 * std::sin(2 * std::numbers::pi * (n / 6 + 0.37) * i / n));
        signals[4].x[i] = 32767.0f;
      }
      signals[3].x[n / 3] = -32768.0f;
      for (const Signal& s : signals) {
        SCOPED_TRACE(testing::Message() << "N=" << n << ", " << s.name << ", width " << lanes);
        std::vector<float> re(n / 2 + 1, -1), im(n / 2 + 1, -1), wantRe(n / 2 + 1), wantIm(n / 2 + 1);
        ComputeRealFft(n, s.x.data(), re.data(), im.data(), gFftTwiddles);
        reference::ComputeRealFft(n, s.x.data(), wantRe.data(), wantIm.data(), gFftTwiddles);
        float largest = 0.0f;
        for (int k = 0; k <= n / 2; ++k) largest = std::max(largest, std::hypot(wantRe[k], wantIm[k]));
        const float tolerance = Tolerance(largest);
        int wrong = 0;
        for (int k = 0; k <= n / 2; ++k) {
          ++compared;
          if ((std::fabs(re[k] - wantRe[k]) > tolerance || std::fabs(im[k] - wantIm[k]) > tolerance) && ++wrong <= 3)
            ADD_FAILURE() << "X" << k << ": " << re[k] << ", " << im[k] << " instead of " << wantRe[k] << ", "
                          << wantIm[k] << " (+- " << tolerance << ")";
        }
        EXPECT_EQ(wrong, 0);
      }
    }
  }
  EXPECT_GT(compared, 0);
  SelectFftVectorWidth(8);
}
