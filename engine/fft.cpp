#include "engine/fft.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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
  // cos and sin of 2 pi k / N for the real-input unpacking at index k - 1 (k = 1 .. N/4, the
  // bins that are made together with their mirror bins N/2 - k), so that the runs of bins from
  // k = 1 on read them as aligned vectors; and the same halved.
  alignas(64) float PostCos[MAX_COMPLEX / 2], PostSin[MAX_COMPLEX / 2];
  alignas(64) float HalfCos[MAX_COMPLEX / 2], HalfSin[MAX_COMPLEX / 2];
  // The four-lane kernels' twiddles of the stages after the first, stage after stage: per
  // butterfly index w1r w1i w2r w2i w3r w3i, each four times as the broadcast of one value
  // (0 + w) gives it, so that each is one aligned vector.
  alignas(64) float Vectors[2 * MAX_COMPLEX];
  // The eight-lane stage of stride 4's, per two butterflies p and p + 1: w1r w1i w2r w2i w3r w3i,
  // each as four times the value of p and four times that of p + 1.
  alignas(64) float PairVectors[3 * MAX_COMPLEX / 2];
};

TwiddleCache gTwiddles;

// Float copy of gFftWindowTable as BuildFftWindowTable last built it, split into even and odd
// entries as the packed input takes them.
alignas(64) float gWindowEven[MAX_COMPLEX];
alignas(64) float gWindowOdd[MAX_COMPLEX];
int gWindowFloatLength = 0;
// The same times the 16-bit input's scale, made when first needed after the copy changed.
alignas(64) float gScaledEven[MAX_COMPLEX];
alignas(64) float gScaledOdd[MAX_COMPLEX];
int gScaledLength = 0;
float gScaledFor = 0.0f;

// Work arrays of the complex transform (ping-pong between the two), each imaginary part
// IM_OFFSET floats after its real part, so that the kernels address both from one pointer.
constexpr int IM_OFFSET = MAX_COMPLEX;
struct alignas(64) WorkArray {
  float Re[MAX_COMPLEX];
  float Im[MAX_COMPLEX];
};
WorkArray gWork[2];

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
  for (int k = 1; k <= complexLength / 2; ++k) {
    gTwiddles.PostCos[k - 1] = CosineAt(sineTable, n, k);
    gTwiddles.PostSin[k - 1] = SineAt(sineTable, n, k);
    gTwiddles.HalfCos[k - 1] = 0.5f * gTwiddles.PostCos[k - 1];
    gTwiddles.HalfSin[k - 1] = 0.5f * gTwiddles.PostSin[k - 1];
  }
  const float* runs[6] = {gTwiddles.W1r, gTwiddles.W1i, gTwiddles.W2r, gTwiddles.W2i, gTwiddles.W3r, gTwiddles.W3i};
  float* vectors = gTwiddles.Vectors;
  offset = complexLength / 4;
  for (int len = complexLength / 4; len >= 16; offset += len / 4, len /= 4)
    for (int p = 0; p < len / 4; ++p)
      for (int t = 0; t < 6; ++t)
        for (int lane = 0; lane < 4; ++lane) *vectors++ = 0.0f + runs[t][offset + p];
  float* pairs = gTwiddles.PairVectors;
  offset = complexLength / 4;
  if (complexLength / 4 >= 16)
    for (int p = 0; p < complexLength / 16; p += 2)
      for (int t = 0; t < 6; ++t)
        for (int half = 0; half < 2; ++half)
          for (int lane = 0; lane < 4; ++lane) *pairs++ = 0.0f + runs[t][offset + p + half];
  gTwiddles.Length = n;
  gTwiddles.SineTable = sineTable;
}

// The stage kernels work on whole vectors of four (SSE2) or eight (AVX2) floats, written once
// as templates over the vector type. Loads and stores go through memcpy: of the caller's data
// with no alignment asked, of the work arrays and twiddle tables aligned to the vector, so
// that the two-operand SSE2 arithmetic takes them as memory operands.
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
template <typename V>
KERNEL V LoadAligned(const float* p) {
  V v;
  std::memcpy(&v, __builtin_assume_aligned(p, sizeof v), sizeof v);
  return v;
}
template <typename V>
KERNEL void StoreAligned(float* p, const V& v) {
  std::memcpy(__builtin_assume_aligned(p, sizeof v), &v, sizeof v);
}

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

// Outputs y0 .. y3 of LANES radix-4 butterflies, kept in registers.
template <typename V>
struct Quad {
  V r0, i0, r1, i1, r2, i2, r3, i3;
};

// One radix-4 butterfly of a, b, c, d into y0 .. y3 before the twiddles.
template <typename V>
KERNEL Quad<V> Butterfly4(const V& ar, const V& ai, const V& br, const V& bi, const V& cr, const V& ci, const V& dr,
                          const V& di) {
  V sacr = ar + cr, saci = ai + ci, dacr = ar - cr, daci = ai - ci;
  V sbdr = br + dr, sbdi = bi + di, dbdr = br - dr, dbdi = bi - di;
  // -j (b - d) = (dbdi, -dbdr)
  Quad<V> y;
  y.r0 = sacr + sbdr;
  y.i0 = saci + sbdi;
  y.r1 = dacr + dbdi;
  y.i1 = daci - dbdr;
  y.r2 = sacr - sbdr;
  y.i2 = saci - sbdi;
  y.r3 = dacr - dbdi;
  y.i3 = daci + dbdr;
  return y;
}

// Four lanes: the loaded values are held in registers from here on, so that each is loaded
// once (the compiler would otherwise take a value from memory again for each of its two uses,
// and this processor loads two vectors a cycle).
template <typename V>
KERNEL void HeldInRegister(V& v) {
  if constexpr (LANES<V> == 4) asm("" : "+x"(v));
}
template <typename... V>
KERNEL void LoadedOnce(V&... v) {
  (HeldInRegister(v), ...);
}

// The butterfly on four inputs of a work array `step` floats apart.
template <typename V>
KERNEL Quad<V> LoadButterfly4(const float* __restrict xr, const float* __restrict xi, int step) {
  V ar = LoadAligned<V>(xr), ai = LoadAligned<V>(xi), br = LoadAligned<V>(xr + step), bi = LoadAligned<V>(xi + step);
  V cr = LoadAligned<V>(xr + 2 * step), ci = LoadAligned<V>(xi + 2 * step), dr = LoadAligned<V>(xr + 3 * step),
    di = LoadAligned<V>(xi + 3 * step);
  LoadedOnce(ar, ai, br, bi, cr, ci, dr, di);
  return Butterfly4<V>(ar, ai, br, bi, cr, ci, dr, di);
}

// How a product meets a sum in the stages. The SSE2 kernels round the product and then the
// sum; the AVX2 kernels fuse them (FMA, one rounding) at fixed places, written out so that the
// results do not depend on what the compiler would contract.
struct SeparateRounding {
  template <typename V>
  static KERNEL V MulAdd(const V& a, const V& b, const V& c) {  // a b + c
    return a * b + c;
  }
  template <typename V>
  static KERNEL V MulSub(const V& a, const V& b, const V& c) {  // a b - c
    return a * b - c;
  }
  template <typename V>
  static KERNEL V NegMulAdd(const V& a, const V& b, const V& c) {  // c - a b
    return c - a * b;
  }
};
#if defined(__x86_64__) || defined(__i386__)
struct FusedRounding {
  template <typename V>
  static KERNEL V MulAdd(const V& a, const V& b, const V& c) {
    V r = c;
    asm("vfmadd231ps %2, %1, %0" : "+x"(r) : "x"(a), "xm"(b));
    return r;
  }
  template <typename V>
  static KERNEL V MulSub(const V& a, const V& b, const V& c) {
    V r = c;
    asm("vfmsub231ps %2, %1, %0" : "+x"(r) : "x"(a), "xm"(b));
    return r;
  }
  template <typename V>
  static KERNEL V NegMulAdd(const V& a, const V& b, const V& c) {
    V r = c;
    asm("vfnmadd231ps %2, %1, %0" : "+x"(r) : "x"(a), "xm"(b));
    return r;
  }
};
#endif

// (r, i) times (wr, wi); where products are fused, the first one of each part is.
template <typename R, typename V>
KERNEL void Twiddle(V& r, V& i, const V& wr, const V& wi) {
  V t = R::MulSub(r, wr, i * wi);
  i = R::MulAdd(r, wi, i * wr);
  r = t;
}

// Outputs y1 .. y3 times their twiddles.
template <typename R, typename V>
KERNEL void TwiddleQuad(Quad<V>& y, const V& w1r, const V& w1i, const V& w2r, const V& w2i, const V& w3r,
                        const V& w3i) {
  Twiddle<R>(y.r1, y.i1, w1r, w1i);
  Twiddle<R>(y.r2, y.i2, w2r, w2i);
  Twiddle<R>(y.r3, y.i3, w3r, w3i);
}

// Outputs y1 .. y3 times the six twiddle vectors from w on (w1r w1i w2r w2i w3r w3i).
template <typename R, typename V>
KERNEL void TwiddleQuadAt(Quad<V>& y, const float* __restrict w) {
  constexpr int L = LANES<V>;
  TwiddleQuad<R>(y, LoadAligned<V>(w), LoadAligned<V>(w + L), LoadAligned<V>(w + 2 * L),
                                LoadAligned<V>(w + 3 * L), LoadAligned<V>(w + 4 * L), LoadAligned<V>(w + 5 * L));
}

// Stores y0 .. y3 into a work array `step` floats apart.
template <typename V>
KERNEL void StoreQuad(float* __restrict yr, float* __restrict yi, int step, const Quad<V>& y) {
  StoreAligned(yr, y.r0);
  StoreAligned(yi, y.i0);
  StoreAligned(yr + step, y.r1);
  StoreAligned(yi + step, y.i1);
  StoreAligned(yr + 2 * step, y.r2);
  StoreAligned(yi + 2 * step, y.i2);
  StoreAligned(yr + 3 * step, y.r3);
  StoreAligned(yi + 3 * step, y.i3);
}

// One stage's work arrays (their imaginary parts IM_OFFSET floats on) and twiddles.
struct Stage {
  const float* xr;
  float* yr;
  const float* w1r;
  const float* w1i;
  const float* w2r;
  const float* w2i;
  const float* w3r;
  const float* w3i;
  const float* vectors;  // the four-lane kernels': this stage's run of gTwiddles.Vectors
};

// First radix-4 stage (stride 1, len >= 4 LANES): every butterfly has its own twiddles; LANES
// butterflies at a time, their outputs put in order by Interleave4. `in(j, r, i)` gives the
// packed input from j on (see the sources below).
template <typename V, typename R, typename In>
KERNEL void FirstRadix4Stage(int len, const In& in, const Stage& g) {
  const int m = len / 4;
  const float* __restrict w1r = g.w1r;
  const float* __restrict w1i = g.w1i;
  const float* __restrict w2r = g.w2r;
  const float* __restrict w2i = g.w2i;
  const float* __restrict w3r = g.w3r;
  const float* __restrict w3i = g.w3i;
  float* __restrict yr = g.yr;
  float* __restrict yi = g.yr + IM_OFFSET;
  for (int p = 0; p < m; p += LANES<V>) {
    V ar, ai, br, bi, cr, ci, dr, di;
    in(p, ar, ai);
    in(p + m, br, bi);
    in(p + 2 * m, cr, ci);
    in(p + 3 * m, dr, di);
    Quad<V> y = Butterfly4<V>(ar, ai, br, bi, cr, ci, dr, di);
    V v1r = LoadAligned<V>(w1r + p), v1i = LoadAligned<V>(w1i + p), v2r = LoadAligned<V>(w2r + p);
    V v2i = LoadAligned<V>(w2i + p), v3r = LoadAligned<V>(w3r + p), v3i = LoadAligned<V>(w3i + p);
    LoadedOnce(v1r, v1i, v2r, v2i, v3r, v3i);
    TwiddleQuad<R>(y, v1r, v1i, v2r, v2i, v3r, v3i);
    Interleave4(y.r0, y.r1, y.r2, y.r3);
    Interleave4(y.i0, y.i1, y.i2, y.i3);
    StoreQuad(yr + 4 * p, yi + 4 * p, LANES<V>, y);
  }
}

// A later radix-4 stage (stride s, a multiple of LANES): the inner loop runs over s
// contiguous values that share one twiddle. Eight lanes broadcast it; four take it as whole
// vectors from g.vectors (sixteen registers hold no six broadcasts beside a butterfly), and
// at s = 4 run one loop over all butterflies.
template <typename V, typename R>
KERNEL void Radix4Stage(int len, int s, const Stage& g) {
  const int m = len / 4;
  const int quarter = s * m;
  const float* __restrict xr = g.xr;
  const float* __restrict xi = g.xr + IM_OFFSET;
  float* __restrict yr = g.yr;
  float* __restrict yi = g.yr + IM_OFFSET;
  if constexpr (LANES<V> == 4) {
    const float* __restrict w = g.vectors;
    if (s == 4) {
      for (int p = 0; p < m; ++p) {
        Quad<V> y = LoadButterfly4<V>(xr + 4 * p, xi + 4 * p, quarter);
        TwiddleQuadAt<R>(y, w + 24 * p);
        StoreQuad(yr + 16 * p, yi + 16 * p, 4, y);
      }
      return;
    }
    for (int p = 0; p < m; ++p, xr += s, xi += s, yr += 4 * s, yi += 4 * s, w += 24) {
      for (int q = 0; q < s; q += 4) {
        Quad<V> y = LoadButterfly4<V>(xr + q, xi + q, quarter);
        TwiddleQuadAt<R>(y, w);
        StoreQuad(yr + q, yi + q, s, y);
      }
    }
  } else {
    for (int p = 0; p < m; ++p, xr += s, xi += s, yr += 4 * s, yi += 4 * s) {
      const V c1r = V{} + g.w1r[p], c1i = V{} + g.w1i[p], c2r = V{} + g.w2r[p], c2i = V{} + g.w2i[p];
      const V c3r = V{} + g.w3r[p], c3i = V{} + g.w3i[p];
      for (int q = 0; q < s; q += LANES<V>) {
        Quad<V> y = LoadButterfly4<V>(xr + q, xi + q, quarter);
        TwiddleQuad<R>(y, c1r, c1i, c2r, c2i, c3r, c3i);
        StoreQuad(yr + q, yi + q, s, y);
      }
    }
  }
}

// The stride-4 stage in vectors of eight: each vector holds the four values of butterfly p
// and of p + 1, each half with its own twiddle; halves of two outputs make one store.
KERNEL void StoreHalves(float* y, const Float8& a, const Float8& b, const Float8& c, const Float8& d) {
  const Int8 lows = {0, 1, 2, 3, 8, 9, 10, 11}, highs = {4, 5, 6, 7, 12, 13, 14, 15};
  Store(y, __builtin_shuffle(a, b, lows));
  Store(y + 8, __builtin_shuffle(c, d, lows));
  Store(y + 16, __builtin_shuffle(a, b, highs));
  Store(y + 24, __builtin_shuffle(c, d, highs));
}
template <typename R>
KERNEL void Radix4PairStage(int len, const Stage& g) {
  const int m = len / 4;
  const float* __restrict w = gTwiddles.PairVectors;
  for (int p = 0; p < m; p += 2, w += 48) {
    Quad<Float8> y = LoadButterfly4<Float8>(g.xr + 4 * p, g.xr + IM_OFFSET + 4 * p, 4 * m);
    TwiddleQuadAt<R>(y, w);
    StoreHalves(g.yr + 16 * p, y.r0, y.r1, y.r2, y.r3);
    StoreHalves(g.yr + IM_OFFSET + 16 * p, y.i0, y.i1, y.i2, y.i3);
  }
}

// Last radix-4 stage (len 4, no twiddles).
template <typename V>
KERNEL void LastRadix4Stage(int s, const Stage& g) {
  for (int q = 0; q < s; q += LANES<V>)
    StoreQuad(g.yr + q, g.yr + IM_OFFSET + q, s, LoadButterfly4<V>(g.xr + q, g.xr + IM_OFFSET + q, s));
}

// Last stage as one eight-point DFT (len 8, no outside twiddles): stands for a radix-4 and a
// radix-2 pass when the length is an odd power of two.
template <typename V, typename R>
KERNEL void LastRadix8Stage(int s, const Stage& g) {
  const V h = V{} + 0.70710678118654752f;
  for (int q = 0; q < s; q += LANES<V>) {
    const Quad<V> e = LoadButterfly4<V>(g.xr + q, g.xr + IM_OFFSET + q, 2 * s);
    const Quad<V> o = LoadButterfly4<V>(g.xr + q + s, g.xr + IM_OFFSET + q + s, 2 * s);
    // O_k times W8^k: 1, (1 - j) / sqrt 2, -j, (-1 - j) / sqrt 2.
    // O1 W8 = h (O1r + O1i, O1i - O1r), O3 W8^3 = h (O3i - O3r, -(O3r + O3i)).
    const V s1r = o.r1 + o.i1, s1i = o.i1 - o.r1, s3r = o.i3 - o.r3, s3i = o.r3 + o.i3;
    float* __restrict yr = g.yr + q;
    float* __restrict yi = g.yr + IM_OFFSET + q;
    StoreAligned(yr, e.r0 + o.r0);
    StoreAligned(yi, e.i0 + o.i0);
    StoreAligned(yr + 4 * s, e.r0 - o.r0);
    StoreAligned(yi + 4 * s, e.i0 - o.i0);
    StoreAligned(yr + s, R::MulAdd(h, s1r, e.r1));
    StoreAligned(yi + s, R::MulAdd(h, s1i, e.i1));
    StoreAligned(yr + 5 * s, R::NegMulAdd(h, s1r, e.r1));
    StoreAligned(yi + 5 * s, R::NegMulAdd(h, s1i, e.i1));
    StoreAligned(yr + 2 * s, e.r2 + o.i2);
    StoreAligned(yi + 2 * s, e.i2 - o.r2);
    StoreAligned(yr + 6 * s, e.r2 - o.i2);
    StoreAligned(yi + 6 * s, e.i2 + o.r2);
    StoreAligned(yr + 3 * s, R::MulAdd(h, s3r, e.r3));
    StoreAligned(yi + 3 * s, R::NegMulAdd(h, s3i, e.i3));
    StoreAligned(yr + 7 * s, R::NegMulAdd(h, s3r, e.r3));
    StoreAligned(yi + 7 * s, R::MulAdd(h, s3i, e.i3));
  }
}

// Self-sorting (Stockham) radix-4 transform of gWork[0] or of the caller's data through `in`
// (complexLength >= 4 LANES), vectors of V where the stride allows and of four floats below;
// returns the buffer index that holds the natural-order result. The stages from the one of
// length LEN and stride S on, reading gWork[SRC], their twiddles from OFFSET in the W runs and
// from VECTORS in gTwiddles.Vectors: every length, stride and address is a constant of the
// instance, so that the loops address their arrays by one register and displacements.
template <typename V, typename R, int LEN, int S, int SRC, int OFFSET, int VECTORS, typename In>
KERNEL int StagesFrom(const In& in) {
  if constexpr (LEN >= 16) {
    Stage g{gWork[SRC].Re,          gWork[SRC ^ 1].Re,
            gTwiddles.W1r + OFFSET, gTwiddles.W1i + OFFSET, gTwiddles.W2r + OFFSET, gTwiddles.W2i + OFFSET,
            gTwiddles.W3r + OFFSET, gTwiddles.W3i + OFFSET, gTwiddles.Vectors + VECTORS};
    if constexpr (S == 1) {
      FirstRadix4Stage<V, R>(LEN, in, g);
      return StagesFrom<V, R, LEN / 4, S * 4, SRC ^ 1, OFFSET + LEN / 4, VECTORS, In>(in);
    } else {
      if constexpr (S >= LANES<V>)
        Radix4Stage<V, R>(LEN, S, g);
      else
        Radix4PairStage<R>(LEN, g);  // eight lanes, s = 4
      return StagesFrom<V, R, LEN / 4, S * 4, SRC ^ 1, OFFSET + LEN / 4, VECTORS + 6 * LEN, In>(in);
    }
  } else {
    Stage g{gWork[SRC].Re, gWork[SRC ^ 1].Re, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    if constexpr (LEN == 8) {
      if constexpr (S >= LANES<V>)
        LastRadix8Stage<V, R>(S, g);
      else
        LastRadix8Stage<Float4, R>(S, g);
    } else {
      LastRadix4Stage<V>(S, g);  // s = M / 4 >= 16 here
    }
    return SRC ^ 1;
  }
}

// complexLength: a power of two, 32 .. MAX_COMPLEX.
template <typename V, typename R, typename In>
KERNEL int TransformWith(int complexLength, const In& in) {
  static_assert(MAX_COMPLEX == 2048, "one case per length");
  switch (complexLength) {
    case 32:
      return StagesFrom<V, R, 32, 1, 0, 0, 0, In>(in);
    case 64:
      return StagesFrom<V, R, 64, 1, 0, 0, 0, In>(in);
    case 128:
      return StagesFrom<V, R, 128, 1, 0, 0, 0, In>(in);
    case 256:
      return StagesFrom<V, R, 256, 1, 0, 0, 0, In>(in);
    case 512:
      return StagesFrom<V, R, 512, 1, 0, 0, 0, In>(in);
    case 1024:
      return StagesFrom<V, R, 1024, 1, 0, 0, 0, In>(in);
    default:
      return StagesFrom<V, R, 2048, 1, 0, 0, 0, In>(in);
  }
}

// Packing of the real input into the N/2-point complex input and unpacking of its transform
// into the real spectrum. The kernels that run these on their own are built without FMA, so
// that every width computes each value with the same roundings as the scalar tails; the first
// stage's sources below keep their products out of its FMAs.
KERNEL Float4 Reversed(const Float4& v) { return __builtin_shuffle(v, Int4{3, 2, 1, 0}); }
KERNEL Float8 Reversed(const Float8& v) { return __builtin_shuffle(v, Int8{7, 6, 5, 4, 3, 2, 1, 0}); }
KERNEL void Deinterleave(const Float4& a, const Float4& b, Float4& even, Float4& odd) {
  even = __builtin_shuffle(a, b, Int4{0, 2, 4, 6});
  odd = __builtin_shuffle(a, b, Int4{1, 3, 5, 7});
}
KERNEL void Deinterleave(const Float8& a, const Float8& b, Float8& even, Float8& odd) {
  even = __builtin_shuffle(a, b, Int8{0, 2, 4, 6, 8, 10, 12, 14});
  odd = __builtin_shuffle(a, b, Int8{1, 3, 5, 7, 9, 11, 13, 15});
}

// Even inputs into zr, odd ones into zi.
template <typename V>
KERNEL void PackFloatsWith(int m, const float* __restrict input, float* __restrict zr, float* __restrict zi) {
  int j = 0;
  for (; j + LANES<V> <= m; j += LANES<V>) {
    V even, odd;
    Deinterleave(Load<V>(input + 2 * j), Load<V>(input + 2 * j + LANES<V>), even, odd);
    Store(zr + j, even);
    Store(zi + j, odd);
  }
  for (; j < m; ++j) {
    zr[j] = input[2 * j];
    zi[j] = input[2 * j + 1];
  }
}

// Windowed 16-bit samples, even ones into zr and odd ones into zi, each sample x (window x scale).
template <typename V, typename I>
KERNEL void PackSamples16With(int m, const int16_t* __restrict s, const float* __restrict we,
                              const float* __restrict wo, float* __restrict zr, float* __restrict zi) {
  int j = 0;
  for (; j + LANES<V> <= m; j += LANES<V>) {
    I pairs;  // one 32-bit lane per pair of samples
    std::memcpy(&pairs, s + 2 * j, sizeof pairs);
    const V even = __builtin_convertvector((pairs << 16) >> 16, V);
    const V odd = __builtin_convertvector(pairs >> 16, V);
    Store(zr + j, even * Load<V>(we + j));
    Store(zi + j, odd * Load<V>(wo + j));
  }
  for (; j < m; ++j) {
    zr[j] = static_cast<float>(s[2 * j]) * we[j];
    zi[j] = static_cast<float>(s[2 * j + 1]) * wo[j];
  }
}

// X1 .. X(N/2 - 1) of the real input from the N/2-point transform Z. Bins k and M - k read
// the same two values of Z, A = Z(k) and B = Z(M - k): with E = (A + conj B) / 2, O = -j (A -
// conj B) / 2 and W = (c, -s) of bin k, Xk = E + W O and X(M - k) = conj(E - W O), since the
// mirror's W is -conj W. Bins k .. k + L - 1 and, lane for lane, M - k .. M - k - L + 1 (read
// backwards) together, k = 1, 1 + L .. up to M / 2, which both runs reach (L divides M / 2).
template <typename V>
KERNEL void UnpackSpectrumWith(int complexLength, const float* __restrict zr, const float* __restrict zi,
                               float* __restrict re, float* __restrict im) {
  constexpr int L = LANES<V>;
  const int m = complexLength;
  const V half = V{} + 0.5f;
  for (int k = 1; k + L - 1 <= m / 2; k += L) {
    const int j = m - k - (L - 1);
    const V ar = Load<V>(zr + k), ai = Load<V>(zi + k);
    const V br = Reversed(Load<V>(zr + j)), bi = Reversed(Load<V>(zi + j));
    const V er = half * (ar + br), ei = half * (ai - bi);
    const V or2 = ai + bi, oi2 = br - ar;  // twice O, taken by the halved c and s
    const V c = LoadAligned<V>(gTwiddles.HalfCos + k - 1), sn = LoadAligned<V>(gTwiddles.HalfSin + k - 1);
    const V tr = c * or2 + sn * oi2, ti = c * oi2 - sn * or2;  // W O
    Store(re + k, er + tr);
    Store(im + k, ei + ti);
    Store(re + j, Reversed(er - tr));
    Store(im + j, Reversed(ti - ei));
  }
}

// Bins 1 .. N/2 - 1 of the packed transform's result as 16-bit magnitudes, as the spectrum's
// unpacking makes them (bins k .. k + 3 with M - k .. M - k - 3): E and O are taken twice
// over, which the power's gain / 4 makes up exactly. 0 at or below the floor, at most `limit`.
void UnpackMagnitudesSse(int complexLength, const float* __restrict zr, const float* __restrict zi,
                         int16_t* __restrict out, float gain2, float inverseN, float limit) {
#if defined(__SSE2__)
  const int m = complexLength;
  const __m128 g2 = _mm_set1_ps(gain2 * 0.25f), scale = _mm_set1_ps(inverseN);
  const __m128 top = _mm_set1_ps(limit), floor = _mm_set1_ps(0.1f);
  auto magnitudes = [&](__m128 xr, __m128 xi) {
    const __m128 p = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(xr, xr), _mm_mul_ps(xi, xi)), g2);
    const __m128 v = _mm_min_ps(_mm_mul_ps(_mm_sqrt_ps(p), scale), top);
    return _mm_cvttps_epi32(_mm_and_ps(v, _mm_cmpgt_ps(p, floor)));
  };
  auto reversed = [](__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); };
  for (int k = 1; k + 3 <= m / 2; k += 4) {
    const int j = m - k - 3;
    const __m128 ar = _mm_loadu_ps(zr + k), ai = _mm_loadu_ps(zi + k);
    const __m128 br = reversed(_mm_loadu_ps(zr + j)), bi = reversed(_mm_loadu_ps(zi + j));
    const __m128 er = _mm_add_ps(ar, br), ei = _mm_sub_ps(ai, bi);
    const __m128 orr = _mm_add_ps(ai, bi), oi = _mm_sub_ps(br, ar);
    const __m128 c = _mm_load_ps(gTwiddles.PostCos + k - 1), sn = _mm_load_ps(gTwiddles.PostSin + k - 1);
    const __m128 tr = _mm_add_ps(_mm_mul_ps(c, orr), _mm_mul_ps(sn, oi));
    const __m128 ti = _mm_sub_ps(_mm_mul_ps(c, oi), _mm_mul_ps(sn, orr));
    const __m128i low = magnitudes(_mm_add_ps(er, tr), _mm_add_ps(ei, ti));
    const __m128i high = _mm_shuffle_epi32(magnitudes(_mm_sub_ps(er, tr), _mm_sub_ps(ti, ei)), _MM_SHUFFLE(0, 1, 2, 3));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(low, low));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packs_epi32(high, high));
  }
#else
  for (int k = 1; k < complexLength; ++k) {
    const int i = k <= complexLength / 2 ? k : complexLength - k;
    const float ar = zr[i], ai = zi[i], br = zr[complexLength - i], bi = zi[complexLength - i];
    const float er = ar + br, ei = ai - bi, orr = ai + bi, oi = br - ar;
    const float c = gTwiddles.PostCos[i - 1], sn = gTwiddles.PostSin[i - 1];
    const float tr = c * orr + sn * oi, ti = c * oi - sn * orr;
    const float xr = k == i ? er + tr : er - tr, xi = k == i ? ei + ti : ti - ei;
    const float p = (xr * xr + xi * xi) * (gain2 * 0.25f);
    const float v = std::sqrt(p) * inverseN;
    out[k] = p <= 0.1f ? int16_t{0} : static_cast<int16_t>(v < limit ? v : limit);
  }
#endif
}

// Sources of the first stage's input: the packed work arrays, or the packing done on the way
// from the caller's data (with the same roundings as the packing kernels above).
template <typename V>
struct PackedSource {
  const float* xr;
  const float* xi;
  KERNEL void operator()(int j, V& r, V& i) const {
    r = Load<V>(xr + j);
    i = Load<V>(xi + j);
  }
};
template <typename V>
struct FloatSource {
  const float* x;
  KERNEL void operator()(int j, V& r, V& i) const {
    Deinterleave(Load<V>(x + 2 * j), Load<V>(x + 2 * j + LANES<V>), r, i);
  }
};
template <typename V, typename I>
struct Samples16Source {
  const int16_t* s;
  const float* we;
  const float* wo;
  KERNEL void operator()(int j, V& r, V& i) const {
    I pairs;
    std::memcpy(&pairs, s + 2 * j, sizeof pairs);
    r = __builtin_convertvector((pairs << 16) >> 16, V) * Load<V>(we + j);
    i = __builtin_convertvector(pairs >> 16, V) * Load<V>(wo + j);
    // Rounded here: the butterfly's sums must not take these products into an FMA.
    asm("" : "+x"(r), "+x"(i));
  }
};

int TransformSse(int complexLength) {
  return TransformWith<Float4, SeparateRounding>(complexLength, PackedSource<Float4>{gWork[0].Re, gWork[0].Im});
}
int TransformFloatsSse(int m, const float* input) {
  return TransformWith<Float4, SeparateRounding>(m, FloatSource<Float4>{input});
}
int TransformSamples16Sse(int m, const int16_t* s, const float* we, const float* wo) {
  return TransformWith<Float4, SeparateRounding>(m, Samples16Source<Float4, Int4>{s, we, wo});
}
void PackFloatsSse(int m, const float* input, float* zr, float* zi) { PackFloatsWith<Float4>(m, input, zr, zi); }
void PackSamples16Sse(int m, const int16_t* s, const float* we, const float* wo, float* zr, float* zi) {
  PackSamples16With<Float4, Int4>(m, s, we, wo, zr, zi);
}
void UnpackSpectrumSse(int m, const float* zr, const float* zi, float* re, float* im) {
  UnpackSpectrumWith<Float4>(m, zr, zi, re, im);
}
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2,fma"))) int TransformAvx2(int complexLength) {
  return TransformWith<Float8, FusedRounding>(complexLength, PackedSource<Float8>{gWork[0].Re, gWork[0].Im});
}
__attribute__((target("avx2,fma"))) int TransformFloatsAvx2(int m, const float* input) {
  return TransformWith<Float8, FusedRounding>(m, FloatSource<Float8>{input});
}
__attribute__((target("avx2,fma"))) int TransformSamples16Avx2(int m, const int16_t* s, const float* we,
                                                               const float* wo) {
  return TransformWith<Float8, FusedRounding>(m, Samples16Source<Float8, Int8>{s, we, wo});
}
// Not "fma": no multiply here may be fused into an add.
__attribute__((target("avx2"))) void PackFloatsAvx2(int m, const float* input, float* zr, float* zi) {
  PackFloatsWith<Float8>(m, input, zr, zi);
}
__attribute__((target("avx2"))) void PackSamples16Avx2(int m, const int16_t* s, const float* we, const float* wo,
                                                       float* zr, float* zi) {
  PackSamples16With<Float8, Int8>(m, s, we, wo, zr, zi);
}
__attribute__((target("avx2"))) void UnpackSpectrumAvx2(int m, const float* zr, const float* zi, float* re,
                                                        float* im) {
  UnpackSpectrumWith<Float8>(m, zr, zi, re, im);
}
// The four-lane unpacking eight bins at a time.
__attribute__((target("avx2"), always_inline)) inline __m256i Magnitudes8(__m256 xr, __m256 xi, __m256 g2,
                                                                           __m256 scale, __m256 top, __m256 floor) {
  const __m256 p = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(xr, xr), _mm256_mul_ps(xi, xi)), g2);
  const __m256 v = _mm256_min_ps(_mm256_mul_ps(_mm256_sqrt_ps(p), scale), top);
  return _mm256_cvttps_epi32(_mm256_and_ps(v, _mm256_cmp_ps(p, floor, _CMP_GT_OQ)));
}
__attribute__((target("avx2"), always_inline)) inline void StoreMagnitudes8(int16_t* out, __m256i w) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_packs_epi32(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1)));
}
__attribute__((target("avx2"))) void UnpackMagnitudesAvx2(int m, const float* __restrict zr,
                                                          const float* __restrict zi, int16_t* __restrict out,
                                                          float gain2, float inverseN, float limit) {
  const __m256 g2 = _mm256_set1_ps(gain2 * 0.25f), scale = _mm256_set1_ps(inverseN);
  const __m256 top = _mm256_set1_ps(limit), floor = _mm256_set1_ps(0.1f);
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  for (int k = 1; k + 7 <= m / 2; k += 8) {
    const int j = m - k - 7;
    const __m256 ar = _mm256_loadu_ps(zr + k), ai = _mm256_loadu_ps(zi + k);
    const __m256 br = _mm256_permutevar8x32_ps(_mm256_loadu_ps(zr + j), reverse);
    const __m256 bi = _mm256_permutevar8x32_ps(_mm256_loadu_ps(zi + j), reverse);
    const __m256 er = _mm256_add_ps(ar, br), ei = _mm256_sub_ps(ai, bi);
    const __m256 orr = _mm256_add_ps(ai, bi), oi = _mm256_sub_ps(br, ar);
    const __m256 c = _mm256_load_ps(gTwiddles.PostCos + k - 1), sn = _mm256_load_ps(gTwiddles.PostSin + k - 1);
    const __m256 tr = _mm256_add_ps(_mm256_mul_ps(c, orr), _mm256_mul_ps(sn, oi));
    const __m256 ti = _mm256_sub_ps(_mm256_mul_ps(c, oi), _mm256_mul_ps(sn, orr));
    StoreMagnitudes8(out + k, Magnitudes8(_mm256_add_ps(er, tr), _mm256_add_ps(ei, ti), g2, scale, top, floor));
    StoreMagnitudes8(out + j, _mm256_permutevar8x32_epi32(
                                  Magnitudes8(_mm256_sub_ps(er, tr), _mm256_sub_ps(ti, ei), g2, scale, top, floor), reverse));
  }
}
#endif

// The kernels of one vector width.
struct FftKernels {
  int Lanes;
  int (*Transform)(int complexLength);
  // The same from the caller's data, packed on the way; for complexLength >= 4 Lanes.
  int (*TransformFloats)(int complexLength, const float* input);
  int (*TransformSamples16)(int complexLength, const int16_t* s, const float* we, const float* wo);
  void (*PackFloats)(int m, const float* input, float* zr, float* zi);
  void (*PackSamples16)(int m, const int16_t* s, const float* we, const float* wo, float* zr, float* zi);
  void (*UnpackSpectrum)(int m, const float* zr, const float* zi, float* re, float* im);
  void (*UnpackMagnitudes)(int m, const float* zr, const float* zi, int16_t* out, float gain2, float inverseN,
                           float limit);
};

constexpr FftKernels SSE_KERNELS = {4, TransformSse, TransformFloatsSse, TransformSamples16Sse, PackFloatsSse, PackSamples16Sse, UnpackSpectrumSse,
                                    UnpackMagnitudesSse};
#if defined(__x86_64__) || defined(__i386__)
constexpr FftKernels AVX2_KERNELS = {8, TransformAvx2, TransformFloatsAvx2, TransformSamples16Avx2, PackFloatsAvx2, PackSamples16Avx2, UnpackSpectrumAvx2,
                                     UnpackMagnitudesAvx2};
#endif

const FftKernels* ChooseKernels() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return &AVX2_KERNELS;
#endif
  return &SSE_KERNELS;
}

const FftKernels* gKernels = nullptr;

const FftKernels& Kernels() {
  if (!gKernels) gKernels = ChooseKernels();
  return *gKernels;
}

}  // namespace

int SelectFftVectorWidth(int lanes) {
  const FftKernels* best = ChooseKernels();
  gKernels = lanes == 4 ? &SSE_KERNELS : best;
  return gKernels->Lanes;
}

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
  gScaledLength = 0;
}

void BuildSineTable(float* table, int length) {
  gTwiddles.Length = 0;  // the transform takes its twiddles from the new table
  for (int i = 0; i < length / 2; ++i)
    table[i] = static_cast<float>(std::sin(static_cast<float>(i) * 6.283185308f / static_cast<float>(length)));
}

void RealFftMagnitudes(int length, const void* samples, int16_t* out, const FftWindowEntry* windowTable,
                       const float* sineTable, int fullScale, float gain) {
  int n = length;
  if (n < FFT_MIN_LENGTH || n > FFT_MAX_LENGTH || (n & (n - 1)) != 0) return;
  PrepareTwiddles(n, sineTable);
  const FftKernels& kernels = Kernels();
  int m = n / 2;
  float scale = 2.0f / static_cast<float>(fullScale);
  float* __restrict zr = gWork[0].Re;
  float* __restrict zi = gWork[0].Im;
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
    gScaledLength = 0;
  }
  int result;
  if (fullScale > 128 && (gScaledLength != n || gScaledFor != scale)) {
    for (int j = 0; j < m; ++j) {
      gScaledEven[j] = gWindowEven[j] * scale;
      gScaledOdd[j] = gWindowOdd[j] * scale;
    }
    gScaledLength = gWindowFloatLength == n ? n : 0;
    gScaledFor = scale;
  }
  if (fullScale <= 128) {
    const uint8_t* __restrict s = static_cast<const uint8_t*>(samples);
    for (int j = 0; j < m; ++j) {
      zr[j] = static_cast<float>(s[2 * j] - 128) * we[j] * scale;
      zi[j] = static_cast<float>(s[2 * j + 1] - 128) * wo[j] * scale;
    }
    result = kernels.Transform(m);
  } else if (m >= 4 * kernels.Lanes) {
    result = kernels.TransformSamples16(m, static_cast<const int16_t*>(samples), gScaledEven, gScaledOdd);
  } else {
    kernels.PackSamples16(m, static_cast<const int16_t*>(samples), gScaledEven, gScaledOdd, zr, zi);
    result = kernels.Transform(m);
  }
  const float* xr = gWork[result].Re;
  const float* xi = gWork[result].Im;
  float inverseN = 1.0f / static_cast<float>(n);
  out[0] = static_cast<int16_t>(std::fabs(xr[0] + xi[0]) * 0.5f * inverseN);
  float gain2 = gain * gain;
  float limit = static_cast<float>(FFT_MAGNITUDE_LIMIT);
  kernels.UnpackMagnitudes(m, xr, xi, out, gain2, inverseN, limit);
}

void ComputeRealFft(int length, const float* input, float* re, float* im, const float* sineTable) {
  int n = length;
  if (n < FFT_MIN_LENGTH || n > FFT_MAX_LENGTH || (n & (n - 1)) != 0) return;
  PrepareTwiddles(n, sineTable);
  const FftKernels& kernels = Kernels();
  int m = n / 2;
  int result;
  if (m >= 4 * kernels.Lanes) {
    result = kernels.TransformFloats(m, input);
  } else {
    kernels.PackFloats(m, input, gWork[0].Re, gWork[0].Im);
    result = kernels.Transform(m);
  }
  const float* xr = gWork[result].Re;
  const float* xi = gWork[result].Im;
  re[0] = xr[0] + xi[0];
  im[0] = 0.0f;
  re[m] = xr[0] - xi[0];
  im[m] = 0.0f;
  kernels.UnpackSpectrum(m, xr, xi, re, im);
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
