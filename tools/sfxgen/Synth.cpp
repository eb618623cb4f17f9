/*
 * Turns a recipe into 16-bit samples. RenderVoice makes each layer repeat or music note as its own
 * buffer of doubles, Mix adds that buffer at its start sample, and Render scales the finished sum
 * to the wanted peak before rounding. Since the peak is normalised last, voice gains only matter
 * relative to each other. Each voice gets a seed mixed from the recipe's seed and its place in the
 * recipe, so voices share no generator state.
 */
#include "tools/sfxgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace sfx {

namespace math {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;
constexpr double kLn10 = 2.30258509299404568402;
}  // namespace

// Whole turns are dropped and the rest is folded into a quarter turn either side of zero, where
// the series converges fast. For 0.7 turns, t becomes -0.3 and then -0.2, which has the same sine.
double Sin2Pi(double turns) {
    double t = turns - std::floor(turns);  // [0, 1)
    if (t > 0.5) t -= 1;                   // [-0.5, 0.5]
    if (t > 0.25) t = 0.5 - t;             // sin(pi - x) = sin(x)
    if (t < -0.25) t = -0.5 - t;
    const double x = 2 * kPi * t;  // [-pi/2, pi/2]
    const double x2 = x * x;
    // Taylor series to x^17: below 1e-11 off on this range.
    double sum = 0;
    double term = x;
    for (int k = 1; k <= 17; k += 2) {
        sum += term;
        // Each term comes from the one before: at k = 1, x becomes -x^3 / (2 * 3).
        term *= -x2 / ((k + 1) * (k + 2));
    }
    return sum;
}

double Exp(double x) {
    if (x < -700) return 0;
    // The cap keeps the result finite, as e^700 is about 1e304 and still fits a double.
    if (x > 700) x = 700;
    // Uses e^x = 2^k * e^r, so the series only sees a small r. For x = 1, k is 1 and r about
    // 0.307; the sum 1.359 is then doubled by ldexp to 2.718.
    const double k = std::round(x / kLn2);
    const double r = x - k * kLn2;  // |r| <= ln2 / 2
    double sum = 1, term = 1;
    for (int i = 1; i <= 16; ++i) {
        term *= r / i;
        sum += term;
    }
    return std::ldexp(sum, static_cast<int>(k));
}

double Log(double x) {
    int e = 0;
    double m = std::frexp(x, &e);  // [0.5, 1)
    // Moves m into [0.707, 1.414), centred on 1, which keeps s small enough for twelve terms. For
    // x = 8, frexp gives 0.5 and 4, this makes them 1 and 3, and the result is 3 * ln 2.
    if (m < 0.70710678118654752440) {
        m *= 2;
        --e;
    }
    const double s = (m - 1) / (m + 1);  // |s| < 0.172
    const double s2 = s * s;
    double sum = 0, power = s;
    for (int k = 1; k <= 23; k += 2) {
        sum += power / k;
        power *= s2;
    }
    return 2 * sum + e * kLn2;
}

// Twenty decibels are a factor of ten in amplitude, so -6 dB gives about 0.501.
double DbToGain(double db) {
    return Exp(db / 20 * kLn10);
}

double Tanh(double x) {
    // Working on |x| keeps the exponent at or below zero, so a large x settles at 1 instead of
    // dividing two huge numbers.
    const double e = Exp(-2 * std::abs(x));
    const double t = (1 - e) / (1 + e);
    return x < 0 ? -t : t;
}

double TanOfPiTimes(double x) {  // tan(pi * x), 0 <= x < 0.5
    // A quarter turn more makes the sine a cosine. At x = 0.5 that cosine would be 0, hence the
    // open upper bound, which RenderVoice keeps through nyquistSafe.
    return Sin2Pi(x / 2) / Sin2Pi(x / 2 + 0.25);
}

}  // namespace math

namespace {

using namespace math;

/// xorshift32: integer steps only, the same everywhere.
struct Noise {
    // Must not be 0, or every later value is 0 too; MixSeed never returns 0.
    uint32_t state;
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    double Uniform() { return static_cast<int32_t>(Next()) / 2147483648.0; }  // [-1, 1)
};

// Scrambles both numbers so that neighbouring voice indices start far apart. The arithmetic is
// unsigned, so overflow wraps in a defined way.
uint32_t MixSeed(uint32_t a, uint32_t b) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h ? h : 0x2545F491u;  // xorshift never leaves 0
}

/// Smooths the step of a band-limited square or saw (polynomial band-limited step).
double Blep(double t, double dt) {
    if (dt <= 0) return 0;
    // t is the phase since the step and dt the phase per sample. Just after the step the
    // correction is -1 and it fades to 0 one sample later; just before the step it climbs from 0
    // to 1. A saw therefore passes through 0 at its jump instead of leaping from 1 to -1.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

/// State-variable filter (trapezoidal integration): stable at every cutoff below Nyquist.
struct Svf {
    // Filter memory carried from sample to sample, so every voice needs an Svf of its own and must
    // run its samples in order.
    double ic1 = 0, ic2 = 0;
    double Run(double x, double g, double k, FilterKind kind) {
        // g is tan(pi * cutoff / rate) and k is 1 / q. The coefficients are worked out on each
        // call because the cutoff may sweep.
        const double a1 = 1 / (1 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        switch (kind) {
            case FilterKind::LowPass:
                return v2;
            case FilterKind::HighPass:
                return x - k * v1 - v2;
            case FilterKind::BandPass:
                return k * v1;  // unity gain at the centre
            case FilterKind::None:
                break;
        }
        return x;
    }
};

/// One voice over n samples, from pitch f0 to f1.
std::vector<double> RenderVoice(const Voice& v, double f0, double f1, int rate, size_t n, uint32_t seed) {
    std::vector<double> out(n);
    Noise noise{MixSeed(seed, 0x51ED)};
    // Log needs a positive ratio; with 0 here a non-linear sweep stays at f0.
    const double pitchRatio = (f0 > 0 && f1 > 0 && !v.linearSweep) ? Log(f1 / f0) : 0;
    const bool filtered = v.filter.kind != FilterKind::None;
    // Keeps cut / rate below the 0.5 at which TanOfPiTimes divides by zero; at 48000 Hz the limit
    // is 23520 Hz.
    const double nyquistSafe = 0.49 * rate;
    const double cutFrom = std::min(v.filter.from, nyquistSafe);
    const double cutRatio = filtered ? Log(std::min(v.filter.to, nyquistSafe) / cutFrom) : 0;
    const double k = 1 / v.filter.q;
    // Dividing by this makes an input of 1 come out as 1 again, whatever the drive.
    const double driveNorm = v.drive > 0 ? Tanh(v.drive) : 1;
    const Envelope& e = v.env;
    Svf svf;
    double phase = 0;
    double held = noise.Uniform();
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Runs from 0 on the first sample to exactly 1 on the last; a single sample would divide
        // by zero, so it stays at 0.
        const double u = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0;
        // The exponential sweep covers equal musical intervals in equal times: from 440 to 880 Hz
        // the halfway pitch is about 622 Hz, not 660.
        double f = v.linearSweep ? f0 + (f1 - f0) * u : (f0 > 0 ? f0 * Exp(u * pitchRatio) : 0);
        if (v.vibratoHz > 0) f *= 1 + v.vibratoDepth * Sin2Pi(v.vibratoHz * t);
        const double dt = std::min(f / rate, 0.5);
        double x = 0;
        switch (v.wave) {
            case Wave::Sine:
                x = Sin2Pi(phase);
                break;
            case Wave::Square: {
                x = phase < v.duty ? 1 : -1;
                // Phase since the falling edge, wrapped into one turn: with duty 0.25 and phase
                // 0.1 it is 0.85. The rising edge at phase 0 and this one get corrections of
                // opposite sign.
                double fall = phase - v.duty;
                if (fall < 0) fall += 1;
                x += Blep(phase, dt) - Blep(fall, dt);
                break;
            }
            case Wave::Saw:
                x = 2 * phase - 1 - Blep(phase, dt);
                break;
            case Wave::Triangle: {
                // The quarter-turn shift starts the triangle at 0 and rising, like the sine. It
                // has corners but no jumps, so it takes no Blep.
                double p = phase + 0.25;
                if (p >= 1) p -= 1;
                x = 1 - 4 * std::abs(p - 0.5);
                break;
            }
            case Wave::Noise:
                // With a pitch, each random value is held for one period, about 48 samples at 1000
                // Hz and a rate of 48000. Without one, every sample is new.
                x = f > 0 ? held : noise.Uniform();
                break;
        }
        // Adding up the phase, rather than computing it from f * t, lets sweeps and vibrato change
        // the pitch without a jump in the wave.
        phase += dt;
        if (phase >= 1) {
            phase -= std::floor(phase);
            held = noise.Uniform();  // the next held value of a sample-and-hold noise
        }
        if (filtered) {
            const double cut = cutFrom * Exp(u * cutRatio);
            x = svf.Run(x, TanOfPiTimes(cut / rate), k, v.filter.kind);
        }
        if (v.drive > 0) x = Tanh(v.drive * x) / driveNorm;
        double level;
        if (t < e.attack) {
            level = t / e.attack;
        } else {
            const double since = t - e.attack;
            // After e.decay seconds, e^-5 or about 0.7% of the way down to the sustain level is
            // left.
            level = e.decay > 0 ? e.sustain + (1 - e.sustain) * Exp(-5 * since / e.decay) : e.sustain;
        }
        // The release ends exactly on the last sample, so every voice ends silent.
        const double left = static_cast<double>(n - 1 - i) / rate;
        if (e.release > 0 && left < e.release) level *= left / e.release;
        out[i] = x * level * v.gain;
    }
    return out;
}

size_t Samples(double seconds, int rate) {
    // At least one sample, so a mix buffer is never empty and Add can take an index modulo its
    // size.
    return static_cast<size_t>(std::max(1L, std::lround(seconds * rate)));
}

struct Mix {
    std::vector<double> buf;
    bool loop;
    // In a loop of 1000 samples, a 300-sample voice starting at 900 puts its last 200 samples on 0
    // to 199. Without the loop those samples are dropped.
    void Add(const std::vector<double>& voice, size_t start) {
        const size_t n = buf.size();
        if (!loop && start >= n) return;
        for (size_t j = 0; j < voice.size(); ++j) {
            size_t at = start + j;
            if (at >= n) {
                if (!loop) break;
                at %= n;  // a loop's tail sounds over its start, so the seam is continuous
            }
            buf[at] += voice[j];
        }
    }
};

}  // namespace

std::vector<int16_t> Render(const Recipe& r) {
    Mix mix{std::vector<double>(Samples(r.length, r.rate)), r.loop};
    if (r.isMusic) {
        // At 48000 Hz, 120 bpm and 4 steps per beat, a step is 6000 samples. It stays fractional
        // so that rounding each note's start does not add up to drift.
        const double stepSamples = r.rate * 60.0 / (r.music.bpm * r.music.stepsPerBeat);
        // Music takes its length from the step count, which replaces the buffer sized from
        // r.length.
        mix.buf.assign(Samples(r.music.steps * stepSamples / r.rate, r.rate), 0);
        for (size_t ti = 0; ti < r.music.tracks.size(); ++ti) {
            const Track& track = r.music.tracks[ti];
            const Voice& inst = track.instrument;
            // A pitched note keeps the instrument's sweep as a ratio: an instrument going from 200
            // to 100 Hz makes a 440 Hz note end at 220. A hit plays the instrument's own pitches.
            const double bend = inst.freqFrom > 0 ? inst.freqTo / inst.freqFrom : 1;
            for (size_t ni = 0; ni < track.notes.size(); ++ni) {
                const Note& note = track.notes[ni];
                const double f0 = note.hit ? inst.freqFrom : note.freq;
                const double f1 = note.hit ? inst.freqTo : note.freq * bend;
                const size_t start = static_cast<size_t>(std::lround(note.step * stepSamples));
                const size_t n =
                    static_cast<size_t>(std::max(1L, std::lround(note.steps * stepSamples * track.gate)));
                mix.Add(RenderVoice(inst, f0, f1, r.rate, n,
                                    MixSeed(r.seed, static_cast<uint32_t>(ti * 100003 + ni))),
                        start);
            }
        }
    } else {
        for (size_t li = 0; li < r.layers.size(); ++li) {
            const Layer& layer = r.layers[li];
            double pitch = 1;
            // A copy, because the gain changes with each repeat. Pitch and gain steps compound: a
            // gainStep of 0.5 gives 1, 0.5, then 0.25 of the layer's gain.
            Voice v = layer.voice;
            for (int k = 0; k < layer.repeat; ++k) {
                const size_t start = static_cast<size_t>(std::lround((layer.at + k * layer.every) * r.rate));
                mix.Add(RenderVoice(v, layer.voice.freqFrom * pitch, layer.voice.freqTo * pitch, r.rate,
                                    Samples(layer.length, r.rate),
                                    MixSeed(r.seed, static_cast<uint32_t>(li * 1009 + k))),
                        start);
                pitch *= layer.pitchStep;
                v.gain *= layer.gainStep;
            }
        }
    }
    std::vector<double>& x = mix.buf;
    if (!r.loop) {
        // A layer cut off by the end would click; the last 3 ms fade out.
        const size_t fade = std::min(x.size(), static_cast<size_t>(r.rate * 3 / 1000));
        // Counts back from the end, so the very last sample is multiplied by 0.
        for (size_t i = 0; i < fade; ++i) x[x.size() - 1 - i] *= static_cast<double>(i) / fade;
    }
    double peak = 0;
    for (double v : x) peak = std::max(peak, std::abs(v));
    // A silent mix has no peak to divide by and stays silent.
    const double scale = peak > 0 ? DbToGain(r.peakDb) / peak : 0;
    std::vector<int16_t> out(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const long q = std::lround(x[i] * scale * 32767);
        out[i] = static_cast<int16_t>(std::clamp(q, -32767L, 32767L));
    }
    return out;
}

}  // namespace sfx
