#include "engine/fft.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/platform_hooks.h"

FftWindowEntry gFftWindowTable[FFT_MAX_LENGTH];
float gFftTwiddles[FFT_MAX_LENGTH / 2];
int16_t gSpectrum[FFT_MAX_LENGTH / 2];
SpectrumAverage gSpectrumAverages[CHANNEL_COUNT];

namespace {

constexpr int MAX_COMPLEX = FFT_MAX_LENGTH / 2;

struct WindowFigures {
  float Gain;
  float Bandwidth;
};

constexpr WindowFigures WINDOW_FIGURES[WINDOW_TYPE_COUNT] = {
    {1.0f, 0.89f}, {0.54f, 1.3f},   {0.5f, 1.5f},    {0.4266f, 1.6f},
    {0.5f, 1.3f},  {0.215f, 3.76f}, {0.403f, 1.74f}, {0.4166f, 1.63f},
};

int Log2Bits(int m) { return static_cast<int>(std::log(static_cast<double>(m)) * 1.4426950408889634 + 0.01); }

int ReverseBits(int value, int bits) {
  int result = 0;
  for (int b = 0; b < bits; ++b) {
    result = (result << 1) | (value & 1);
    value >>= 1;
  }
  return result;
}

double WindowValue(int type, int i, int m) {
  float x1 = 6.2832f * static_cast<float>(i) / static_cast<float>(m);
  float x2 = 12.5664f * static_cast<float>(i) / static_cast<float>(m);
  float x3 = 18.8496f * static_cast<float>(i) / static_cast<float>(m);
  float x4 = 25.1328f * static_cast<float>(i) / static_cast<float>(m);
  int half = m / 2;
  switch (type) {
    case WINDOW_HAMMING:
      return 17694.18 - 15072.82 * std::cos(x1);
    case WINDOW_HANN:
      return 16383.5 - 16383.5 * std::cos(x1);
    case WINDOW_THREE_TERM:
      return 13978.4022 - 15289.0822 * std::cos(x1) + 1310.68 * std::cos(x2);
    case WINDOW_TRIANGULAR:
      return (1.0f - static_cast<float>(std::abs(i - half)) / static_cast<float>(half)) * 32767.0f;
    case WINDOW_FLAT_TOP:
      return 7046.666666666666 - 13600.066666666664 * std::cos(x1) + 9090.2 * std::cos(x2) -
             2734.106666666666 * std::cos(x3) + 226.90266666666662 * std::cos(x4);
    case WINDOW_KAISER_BESSEL:
      return 13191.223832528181 - 16357.117552334945 * std::cos(x1) + 3218.658615136876 * std::cos(x2) -
             40.23323268921095 * std::cos(x3);
    case WINDOW_GAUSSIAN: {
      double u = static_cast<double>(i - half) / static_cast<double>(half);
      return std::exp(-4.5 * u * u) * 32767.0;
    }
    default:
      return 32767.0;
  }
}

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

// Float copy of gFftWindowTable as BuildFftWindowTable last built it, split into even and odd
// entries as the packed input takes them.
alignas(64) float gWindowEven[MAX_COMPLEX];
alignas(64) float gWindowOdd[MAX_COMPLEX];
int gWindowFloatLength = 0;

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

}  // namespace

int SelectFftVectorWidth(int lanes) {
  TransformFunction best = ChooseTransform();
  gTransform = lanes == 4 ? TransformSse : best;
  return gTransform == TransformSse ? 4 : 8;
}

namespace {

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

}  // namespace

void BuildFftWindowTable(int length, int divisor, int type) {
  int m = length / divisor;
  if (m > FFT_MAX_LENGTH) m = FFT_MAX_LENGTH;
  if (m < 2) return;
  int bits = Log2Bits(m);
  for (int i = 0; i < m; ++i) {
    // The four-term Kaiser-Bessel sum peaks at 32807: held at the Q15 limit instead of wrapping.
    double v = WindowValue(type, i, m);
    v = v > 32767.0 ? 32767.0 : (v < -32768.0 ? -32768.0 : v);
    gFftWindowTable[i].Value = static_cast<int16_t>(v);
    gFftWindowTable[i].BitReversed2 = static_cast<int16_t>(2 * ReverseBits(i, bits));
    if (i & 1)
      gWindowOdd[i / 2] = gFftWindowTable[i].Value;
    else
      gWindowEven[i / 2] = gFftWindowTable[i].Value;
  }
  gWindowFloatLength = m;
}

void BuildSineTable(float* table, int length) {
  gTwiddles.Length = 0;  // the transform takes its twiddles from the new table
  for (int i = 0; i < length / 2; ++i)
    table[i] = static_cast<float>(std::sin(static_cast<float>(i) * 6.283185308f / static_cast<float>(length)));
}

void RealFftMagnitudes(int length, const void* samples, int16_t* out, const FftWindowEntry* windowTable,
                       const float* sineTable, int fullScale, float gain) {
  int n = length;
  if (n < 4 || n > FFT_MAX_LENGTH || (n & (n - 1)) != 0) return;
  PrepareTwiddles(n, sineTable);
  int m = n / 2;
  float scale = 2.0f / static_cast<float>(fullScale);
  float* __restrict zr = gWorkRe[0];
  float* __restrict zi = gWorkIm[0];
  // Even samples become the real part, odd ones the imaginary part of the packed input.
  // The float copy of the window serves when the caller passes the table it was built from.
  const float* __restrict we = gWindowEven;
  const float* __restrict wo = gWindowOdd;
  if (windowTable != gFftWindowTable || gWindowFloatLength != n) {
    for (int j = 0; j < m; ++j) {
      gWindowEven[j] = windowTable[2 * j].Value;
      gWindowOdd[j] = windowTable[2 * j + 1].Value;
    }
    gWindowFloatLength = windowTable == gFftWindowTable ? n : 0;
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

void ComputeRealFft(int length, const float* input, float* re, float* im, const float* sineTable) {
  int n = length;
  if (n < 4 || n > FFT_MAX_LENGTH || (n & (n - 1)) != 0) return;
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

float GetWindowGain(int type) {
  return type >= 0 && type < WINDOW_TYPE_COUNT ? WINDOW_FIGURES[type].Gain : WINDOW_FIGURES[0].Gain;
}

float GetWindowBandwidth(int type) {
  return type >= 0 && type < WINDOW_TYPE_COUNT ? WINDOW_FIGURES[type].Bandwidth : WINDOW_FIGURES[0].Bandwidth;
}

int32_t GetAnalysisBandwidthHz(int type, int32_t sampleRate, int fftLength) {
  if (fftLength <= 0) return 0;
  return static_cast<int32_t>(std::lround(GetWindowBandwidth(type) * static_cast<double>(sampleRate) / fftLength));
}

int AllocateSpectrumAverage(int channel) {
  SpectrumAverage& a = gSpectrumAverages[channel];
  FreeSpectrumAverage(channel);
  int length = gConfig.FftLength;
  if (length < 2) return 0;
  int bins = length / 2;
  // One spare byte beyond the bins, as the buffers always had.
  a.AverageMemory = std::calloc(1, static_cast<size_t>(length) * 4 / 2 + 1);
  a.PeakMemory = std::calloc(1, static_cast<size_t>(length) * 4 / 2 + 1);
  a.PeakTimeMemory = std::calloc(1, static_cast<size_t>(length) * 8 / 2 + 1);
  if (!a.AverageMemory || !a.PeakMemory || !a.PeakTimeMemory) {
    FreeSpectrumAverage(channel);
    return 0;
  }
  a.Average = static_cast<float*>(a.AverageMemory);
  a.Peak = static_cast<float*>(a.PeakMemory);
  a.PeakTime = static_cast<uint64_t*>(a.PeakTimeMemory);
  a.Bins = bins;
  uint8_t slot = gConfig.DeviceSlot[channel];
  int32_t rate = 0;
  if (slot < SLOT_COUNT)
    rate = gConfig.ActualSampleRate[slot] > 0 ? gConfig.ActualSampleRate[slot] : gConfig.SampleRate[slot];
  int overlap = gConfig.Overlap > 0 ? gConfig.Overlap : 1;
  a.Coefficient = rate > 0 ? 20.0f * static_cast<float>(length) / (static_cast<float>(rate) * overlap) : 1.0f;
  return 1;
}

void FreeSpectrumAverage(int channel) {
  SpectrumAverage& a = gSpectrumAverages[channel];
  std::free(a.AverageMemory);
  std::free(a.PeakMemory);
  std::free(a.PeakTimeMemory);
  a.Average = nullptr;
  a.AverageMemory = nullptr;
  a.Peak = nullptr;
  a.PeakMemory = nullptr;
  a.PeakTime = nullptr;
  a.PeakTimeMemory = nullptr;
  a.Bins = 0;
}

void UpdateSpectrumAverage(int channel, const int16_t* magnitudes) {
  UpdateSpectrumAverageAt(channel, magnitudes, gPlatformHooks.TickCountMs());
}

namespace {

// The peaks whose time t has (double)t + holdMs < now are those with t below the returned
// tick: the test only grows with t, and never holds from nowMs on (holdMs >= 0). A guess from
// the difference and a few steps find the edge; a bisection where the doubles are too coarse.
uint64_t FirstUnexpiredTick(uint64_t nowMs, double holdMs) {
  const double now = static_cast<double>(nowMs);
  auto expired = [&](uint64_t t) { return static_cast<double>(t) + holdMs < now; };
  const double guess = now - holdMs;
  uint64_t t = guess <= 0.0 ? 0 : (guess >= now ? nowMs : static_cast<uint64_t>(guess));
  for (int step = 0; step < 8; ++step) {
    if (expired(t))
      ++t;
    else if (t > 0 && !expired(t - 1))
      --t;
    else
      return t;
  }
  uint64_t lo = 0, hi = nowMs;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (expired(mid))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Per bin, without a branch: the average follows the magnitude, a magnitude at or above the
// peak becomes the peak and its time now.
void UpdateAveragesAndPeaks(float* __restrict average, float* __restrict peaks, uint64_t* __restrict times,
                            const int16_t* __restrict magnitudes, int bins, float alpha, uint64_t nowMs) {
  for (int i = 0; i < bins; ++i) {
    const float m = magnitudes[i];
    const float avg = average[i];
    const float peak = peaks[i];
    const uint64_t time = times[i];
    const uint64_t rises = 0 - static_cast<uint64_t>(m >= peak);  // all ones when it rises
    average[i] = avg + (m - avg) * alpha;
    peaks[i] = m >= peak ? m : peak;
    times[i] = (nowMs & rises) | (time & ~rises);
  }
}

#if defined(__SSE2__)
// Unsigned 64-bit a < b per lane, from 32-bit compares (SSE2 has no 64-bit one): the high
// halves decide, equal high halves leave it to the low ones. biased: b with every 32-bit half
// xor 0x80000000, so that signed compares order them as unsigned.
inline __m128i LessThan64(__m128i a, __m128i biased, __m128i b) {
  const __m128i bias = _mm_set1_epi32(static_cast<int32_t>(0x80000000u));
  const __m128i greater = _mm_cmpgt_epi32(biased, _mm_xor_si128(a, bias));
  const __m128i equal = _mm_cmpeq_epi32(a, b);
  const __m128i highGreater = _mm_shuffle_epi32(greater, _MM_SHUFFLE(3, 3, 1, 1));
  const __m128i highEqual = _mm_shuffle_epi32(equal, _MM_SHUFFLE(3, 3, 1, 1));
  const __m128i lowGreater = _mm_shuffle_epi32(greater, _MM_SHUFFLE(2, 2, 0, 0));
  return _mm_or_si128(highGreater, _mm_and_si128(highEqual, lowGreater));
}
#endif

void DecayExpiredPeaks(float* __restrict peaks, const uint64_t* __restrict times, int bins, float alpha,
                       uint64_t unexpired) {
  // Masks rather than selects: the compiler turns a select into a branch that the peaks'
  // mixed ages mispredict. Four bins a step, the same single-precision operations per bin.
  int i = 0;
#if defined(__SSE2__)
  const __m128i limit = _mm_set1_epi64x(static_cast<int64_t>(unexpired));
  const __m128i biasedLimit = _mm_xor_si128(limit, _mm_set1_epi32(static_cast<int32_t>(0x80000000u)));
  const __m128 factor = _mm_set1_ps(0.15f), coefficient = _mm_set1_ps(alpha);
  for (; i + 4 <= bins; i += 4) {
    const __m128i low = LessThan64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(times + i)), biasedLimit, limit);
    const __m128i high =
        LessThan64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(times + i + 2)), biasedLimit, limit);
    const __m128 expired = _mm_shuffle_ps(_mm_castsi128_ps(low), _mm_castsi128_ps(high), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 peak = _mm_loadu_ps(peaks + i);
    const __m128 decayed = _mm_sub_ps(peak, _mm_mul_ps(_mm_mul_ps(peak, factor), coefficient));
    _mm_storeu_ps(peaks + i, _mm_or_ps(_mm_and_ps(expired, decayed), _mm_andnot_ps(expired, peak)));
  }
#endif
  for (; i < bins; ++i) {
    const float peak = peaks[i];
    const float decayed = peak - peak * 0.15f * alpha;
    uint32_t kept, lowered;
    std::memcpy(&kept, &peak, sizeof kept);
    std::memcpy(&lowered, &decayed, sizeof lowered);
    const uint32_t expired = 0u - static_cast<uint32_t>(times[i] < unexpired);
    const uint32_t result = (lowered & expired) | (kept & ~expired);
    std::memcpy(&peaks[i], &result, sizeof result);
  }
}

}  // namespace

void UpdateSpectrumAverageAt(int channel, const int16_t* magnitudes, uint64_t nowMs) {
  SpectrumAverage& a = gSpectrumAverages[channel];
  if (!a.Average) return;
  int bins = gConfig.FftLength / 2;
  if (bins > a.Bins) bins = a.Bins;
  const float alpha = a.Coefficient;
  UpdateAveragesAndPeaks(a.Average, a.Peak, a.PeakTime, magnitudes, bins, alpha, nowMs);
  if (!(gConfig.PeakHoldTime >= 0.0f)) return;
  // Tick counts compared in double: a float loses whole seconds after a few days of uptime.
  const uint64_t unexpired = FirstUnexpiredTick(nowMs, static_cast<double>(gConfig.PeakHoldTime) * 1000.0);
  DecayExpiredPeaks(a.Peak, a.PeakTime, bins, alpha, unexpired);
}

void ClearSpectrumAverage(int channel) {
  SpectrumAverage& a = gSpectrumAverages[channel];
  if (a.Peak) std::memset(a.Peak, 0, static_cast<size_t>(a.Bins) * sizeof(float));
}
