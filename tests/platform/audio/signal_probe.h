// Measures rendered sound in tests: its level and the frequency that carries the most energy.
#pragma once

#include <cmath>
#include <vector>

namespace zb::test {

inline double rms(const std::vector<float>& x) {
  double s = 0;
  for (float v : x) s += static_cast<double>(v) * v;
  return x.empty() ? 0 : std::sqrt(s / static_cast<double>(x.size()));
}

inline double peak(const std::vector<float>& x) {
  double p = 0;
  for (float v : x) p = std::max(p, static_cast<double>(std::fabs(v)));
  return p;
}

// Energy of a Hann-windowed block at one frequency (Goertzel).
inline double energyAt(const std::vector<double>& windowed, double frequency, int sampleRate) {
  double w = 2 * 3.141592653589793 * frequency / sampleRate;
  double c = 2 * std::cos(w), s1 = 0, s2 = 0;
  for (double v : windowed) {
    double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The strongest frequency between `low` and `high`: a 1 Hz scan, then a 0.05 Hz one around the best.
inline double dominantFrequency(const std::vector<float>& x, int sampleRate, double low, double high) {
  std::vector<double> windowed(x.size());
  for (size_t i = 0; i < x.size(); ++i)
    windowed[i] = x[i] * (0.5 - 0.5 * std::cos(2 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(x.size() - 1)));
  double best = low, bestEnergy = -1;
  for (double f = low; f <= high; f += 1.0) {
    double e = energyAt(windowed, f, sampleRate);
    if (e > bestEnergy) bestEnergy = e, best = f;
  }
  double centre = best;
  for (double f = centre - 1; f <= centre + 1; f += 0.05) {
    double e = energyAt(windowed, f, sampleRate);
    if (e > bestEnergy) bestEnergy = e, best = f;
  }
  return best;
}

// The largest jump between neighbouring samples: a click shows up as a jump far above what the
// tone itself moves in one sample.
inline double largestStep(const std::vector<float>& x) {
  double m = 0;
  for (size_t i = 1; i < x.size(); ++i) m = std::max(m, static_cast<double>(std::fabs(x[i] - x[i - 1])));
  return m;
}

}  // namespace zb::test
