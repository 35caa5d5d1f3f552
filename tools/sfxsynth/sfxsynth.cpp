// The game's sound synthesiser: renders the title music and the sound effects
// from the text recipes in assets/sound/recipes.txt into WAV files and
// encodes each with Debian's lame into <out>/sound/<name>.mp3.
// Usage: tarvolin_sfxsynth <recipes.txt> <work dir for WAV> <out dir> <lame>
//
// A recipe is a sound line followed by voice and seq lines:
//   sound NAME SECONDS [peak=dBFS]          an effect, cut at SECONDS
//   music NAME bpm=B beats=N [peak=dBFS]    a loop of N beats; voices wrap around
//   voice WAVE key=value ...                one voice (times in seconds, or beats in music)
//   seq WAVE key=value ... : NOTE NOTE ...  one voice per note, `step` apart; "." rests
// Waves: sine tri square saw noise bell mallet. Keys: start dur freq to (glide
// target) gain attack decay release lp lpto hp vib vibrate pan(ignored) note.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Turns a text recipe into one encoded audio file per entry, in a single pass. The parser builds a
// list of recipes, each owning its voices; every recipe is then mixed into a buffer of doubles,
// scaled to its peak level, written as 16-bit mono WAV and handed to a child encoder process.
// Times stay in the recipe's own unit until mixing, which converts beats to seconds before a voice
// is rendered. Work stops at the first failure, so files finished earlier stay on disk.
extern char** environ;

namespace {

// Samples per second for both the oscillators and the WAV header; the two must agree, or playback
// changes pitch and length.
constexpr int kRate = 44100;

// One oscillator with its filters and envelope. Zero switches a stage off: no glide for to, no
// filter for lp or hp, no sweep for lpto, no vibrato for vib, no decay.
struct Voice {
    std::string wave = "sine";
    double start = 0, dur = 0.2, freq = 440, to = 0, gain = 0.5;
    double attack = 0.002, decay = 0, release = 0.01;
    // The filter values are cutoffs in Hz, vib is a depth in semitones and vibrate its rate in Hz.
    // lpto has an effect only when lp is set.
    double lp = 0, lpto = 0, hp = 0, vib = 0, vibrate = 5.5;
};

struct Recipe {
    std::string name;
    bool music = false;
    // length is in seconds for an effect and in beats for music; bpm is read only for music.
    double length = 1, bpm = 120, peakDb = -1;
    std::vector<Voice> voices;
};

// Converts a note name to Hz in equal temperament, with A4 at 440. Bb3 gives s = 11 - 1 = 10, midi
// = 12 * 4 + 10 = 58 and about 233.1 Hz. Returns 0 when the first character is not a capital A to
// G, which callers can tell from a real pitch.
double noteFreq(const std::string& n) {
    static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (n.empty() || n[0] < 'A' || n[0] > 'G') return 0;
    int s = semis[n[0] - 'A'];
    size_t i = 1;
    if (i < n.size() && n[i] == '#')
        ++s, ++i;
    else if (i < n.size() && n[i] == 'b')
        --s, ++i;
    const int octave = std::atoi(n.c_str() + i);
    const int midi = 12 * (octave + 1) + s;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Stores one key in the voice and returns false for a name it does not know, which makes parse
// stop. The step key never gets here, because parse takes it first.
bool setKey(Voice& v, const std::string& k, const std::string& val) {
    // Only freq and to accept note names, so freq=A4 and freq=440 mean the same. Other text goes
    // through atof, which yields 0 for anything that is not a number.
    const double d = (k == "freq" || k == "to") && !val.empty() && std::isalpha((unsigned char)val[0])
                         ? noteFreq(val)
                         : std::atof(val.c_str());
    if (k == "start")
        v.start = d;
    else if (k == "dur")
        v.dur = d;
    else if (k == "freq")
        v.freq = d;
    else if (k == "to")
        v.to = d;
    else if (k == "gain")
        v.gain = d;
    else if (k == "attack")
        v.attack = d;
    else if (k == "decay")
        v.decay = d;
    else if (k == "release")
        v.release = d;
    else if (k == "lp")
        v.lp = d;
    else if (k == "lpto")
        v.lpto = d;
    else if (k == "hp")
        v.hp = d;
    else if (k == "vib")
        v.vib = d;
    else if (k == "vibrate")
        v.vibrate = d;
    else
        return false;
    return true;
}

// Appends recipes to out in file order. The result is false both for a file that cannot be opened
// and for a malformed line; the latter also prints its line number.
bool parse(const std::string& path, std::vector<Recipe>& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so that messages match the line numbers in the
        // file.
        ++lineNo;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string kind;
        if (!(ls >> kind)) continue;
        if (kind == "sound" || kind == "music") {
            Recipe r;
            r.music = kind == "music";
            ls >> r.name;
            std::string tok;
            while (ls >> tok) {
                const size_t eq = tok.find('=');
                // A bare token is the length, as in "sound NAME 0.5". Unknown keys on this line
                // are passed over, unlike on voice lines.
                if (eq == std::string::npos)
                    r.length = std::atof(tok.c_str());
                else if (tok.compare(0, eq, "bpm") == 0)
                    r.bpm = std::atof(tok.c_str() + eq + 1);
                else if (tok.compare(0, eq, "beats") == 0)
                    r.length = std::atof(tok.c_str() + eq + 1);
                else if (tok.compare(0, eq, "peak") == 0)
                    r.peakDb = std::atof(tok.c_str() + eq + 1);
            }
            out.push_back(r);
            continue;
        }
        // Voices attach to the latest sound or music line, so one must come first; this check also
        // keeps out.back() valid below.
        if (out.empty() || (kind != "voice" && kind != "seq")) {
            std::fprintf(stderr, "sfxsynth: %s:%d: unexpected \"%s\"\n", path.c_str(), lineNo, kind.c_str());
            return false;
        }
        Voice v;
        ls >> v.wave;
        double step = 0.25;
        std::string tok;
        std::vector<std::string> notes;
        bool inNotes = false;
        while (ls >> tok) {
            if (inNotes) {
                // Bars are only for the reader's eye and take up no time, whereas a rest is kept
                // in the list to hold its slot.
                if (tok != "|") notes.push_back(tok);
                continue;
            }
            if (tok == ":") {
                inNotes = true;
                continue;
            }
            const size_t eq = tok.find('=');
            if (eq == std::string::npos) continue;
            const std::string k = tok.substr(0, eq), val = tok.substr(eq + 1);
            if (k == "step")
                step = std::atof(val.c_str());
            else if (!setKey(v, k, val)) {
                std::fprintf(stderr, "sfxsynth: %s:%d: unknown key %s\n", path.c_str(), lineNo, k.c_str());
                return false;
            }
        }
        if (kind == "voice") {
            out.back().voices.push_back(v);
        } else {
            // Each note copies the whole voice and replaces only start and freq. With start=1 and
            // step=0.5, the notes "C4 . E4" begin at 1 and 2, since the rest still advances i.
            for (size_t i = 0; i < notes.size(); ++i) {
                if (notes[i] == ".") continue;
                Voice n = v;
                n.start = v.start + step * double(i);
                n.freq = noteFreq(notes[i]);
                if (n.freq <= 0) {
                    std::fprintf(stderr, "sfxsynth: %s:%d: bad note %s\n", path.c_str(), lineNo,
                                 notes[i].c_str());
                    return false;
                }
                out.back().voices.push_back(n);
            }
        }
    }
    return true;
}

// Xorshift generator giving values between -1 and 1. The state must not be zero, as it would then
// stay zero for good.
struct Noise {
    uint32_t s = 0x1234567u;
    double next() {
        s ^= s << 13, s ^= s >> 17, s ^= s << 5;
        return (s / 4294967295.0) * 2 - 1;
    }
};

// Renders one voice; times are seconds here.
std::vector<double> renderVoice(const Voice& v, uint32_t seed) {
    const size_t n = size_t(std::max(0.0, v.dur) * kRate);
    std::vector<double> out(n);
    Noise noise;
    // Mixes the voice's number into the fixed state, so noise voices in one recipe differ from
    // each other while repeated runs give the same samples.
    noise.s ^= seed * 2654435761u;
    double phase = 0, lpState = 0, hpState = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate, u = v.dur > 0 ? t / v.dur : 0;
        // The glide is geometric, so it moves evenly in pitch: from 880 to 220 Hz it passes 440 at
        // the halfway point.
        double f = v.to > 0 ? v.freq * std::pow(v.to / v.freq, u) : v.freq;
        if (v.vib > 0)
            f *= std::pow(2.0, v.vib / 12.0 * std::sin(2 * M_PI * v.vibrate * t) * std::min(1.0, t * 4));
        // Phase is accumulated rather than computed as f * t, so the wave stays continuous while
        // glide or vibrato changes f. Dropping the whole part keeps it in [0, 1), as the wave
        // formulas expect.
        phase += f / kRate;
        phase -= std::floor(phase);
        const double p = phase;
        double x = 0;
        if (v.wave == "sine")
            x = std::sin(2 * M_PI * p);
        else if (v.wave == "tri")
            x = 1 - 4 * std::fabs(p - 0.5);
        else if (v.wave == "square")
            x = p < 0.5 ? 0.7 : -0.7;
        else if (v.wave == "saw")
            x = 2 * p - 1;
        else if (v.wave == "noise")
            x = noise.next();
        else if (v.wave == "bell") {
            // This time only shapes the overtones, which fade faster than the fundamental: with
            // the default 0.4, their time constants are 0.18 s and 0.08 s. The whole voice decays
            // only if decay is set.
            const double d = v.decay > 0 ? v.decay : 0.4;
            x = std::sin(2 * M_PI * p) + 0.45 * std::sin(2 * M_PI * p * 2.76) * std::exp(-t / (d * 0.45)) +
                0.22 * std::sin(2 * M_PI * p * 5.4) * std::exp(-t / (d * 0.2));
        } else if (v.wave == "mallet") {
            x = std::sin(2 * M_PI * p) + 0.3 * std::sin(2 * M_PI * p * 4) * std::exp(-t / 0.04) +
                0.12 * std::sin(2 * M_PI * p * 2) * std::exp(-t / 0.3);
        }
        if (v.lp > 0) {
            // The cutoff sweep is geometric over the voice's duration, like the pitch glide.
            const double c = v.lpto > 0 ? v.lp * std::pow(v.lpto / v.lp, u) : v.lp;
            // Coefficient of a one-pole low-pass; recomputed for each sample because the cutoff
            // may be moving.
            const double a = 1 - std::exp(-2 * M_PI * c / kRate);
            lpState += a * (x - lpState);
            x = lpState;
        }
        if (v.hp > 0) {
            const double a = 1 - std::exp(-2 * M_PI * v.hp / kRate);
            hpState += a * (x - hpState);
            // High-pass made by subtracting a low-passed copy of the signal.
            x -= hpState;
        }
        // Linear attack, then an exponential fall to about 37% after each decay seconds.
        double env = v.attack > 0 ? std::min(1.0, t / v.attack) : 1;
        if (v.decay > 0 && t > v.attack) env *= std::exp(-(t - v.attack) / v.decay);
        const double left = v.dur - t;
        // The release lies inside dur and does not extend it. With dur 0.2 and release 0.01, the
        // factor at 0.195 s is 0.5.
        if (v.release > 0 && left < v.release) env *= std::max(0.0, left / v.release);
        out[i] = x * env * v.gain;
    }
    return out;
}

// Mixes all voices of a recipe and scales the sum to its peak level.
std::vector<double> render(const Recipe& r) {
    const double secPerUnit = r.music ? 60.0 / r.bpm : 1.0;
    const size_t n = size_t(std::lround(r.length * secPerUnit * kRate));
    std::vector<double> mix(n, 0.0);
    uint32_t seed = 1;
    // Taken by value, because start and dur are converted in place and the recipe is const.
    for (Voice v : r.voices) {
        // in music, start and dur are beats; envelope times stay seconds
        v.start *= secPerUnit;
        v.dur *= secPerUnit;
        // The seed advances for every voice, noise or not, so inserting a voice changes the noise
        // of those after it.
        const std::vector<double> s = renderVoice(v, seed++);
        const size_t at = size_t(std::lround(v.start * kRate));
        for (size_t i = 0; i < s.size(); ++i) {
            size_t k = at + i;
            if (r.music)
                k %= n;  // tails wrap to the start: the loop point is seamless
            else if (k >= n)
                break;
            mix[k] += s[i];
        }
    }
    double peak = 0;
    for (double x : mix) peak = std::max(peak, std::fabs(x));
    // Decibels to amplitude: the default -1 becomes about 0.891. Since the loudest sample is
    // scaled to this, voice gains only set the balance within a recipe. A silent mix gets factor 0
    // and stays silent.
    const double target = std::pow(10.0, r.peakDb / 20.0);
    const double k = peak > 0 ? target / peak : 0;
    for (double& x : mix) x *= k;
    // Music is left unfaded, because a dip at either end would be heard at each repeat.
    if (!r.music) {
        // short fades: no click at either end
        const size_t fin = std::min(n, size_t(kRate * 0.002)), fout = std::min(n, size_t(kRate * 0.012));
        for (size_t i = 0; i < fin; ++i) mix[i] *= double(i) / fin;
        // Runs backwards from the end, so the very last sample is multiplied by 0.
        for (size_t i = 0; i < fout; ++i) mix[n - 1 - i] *= double(i) / fout;
    }
    return mix;
}

// Writes a 44-byte header and the samples. Integers go out in host byte order, so the host must be
// little-endian as RIFF requires.
bool writeWav(const std::string& path, const std::vector<double>& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const uint32_t bytes = uint32_t(s.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36.
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    // Format chunk of 16 bytes: PCM, one channel, sample rate, bytes per second, bytes per frame,
    // bits per sample. Changing the channel count or depth means changing several of these
    // together.
    u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (double x : s) {
        // Clamping first keeps the conversion within int16_t, for instance when a recipe asks for
        // a peak above 0 dB.
        const int16_t v = int16_t(std::lround(std::clamp(x, -1.0, 1.0) * 32767));
        u16(uint16_t(v));
    }
    return std::fclose(f) == 0;
}

// Runs a program, waits for it and returns its exit code, or -1 if it could not be started or was
// ended by a signal. No shell is involved, so paths with spaces arrive as single arguments.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow from args, which must stay unchanged until the spawn call; the list has
    // to end in a null pointer.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    // Returns an error number directly instead of setting errno, so anything but 0 is a failure.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <recipes.txt> <wav dir> <out dir> <lame>\n", argv[0]);
        return 2;
    }
    const std::string lame = argv[4];
    // CMake's find_program leaves a value ending in NOTFOUND when it finds nothing, which is
    // caught here. The exists test needs a real path, so a bare command name found only through
    // PATH is turned down.
    if (lame.empty() || lame.find("NOTFOUND") != std::string::npos || !std::filesystem::exists(lame)) {
        std::fprintf(stderr,
                     "sfxsynth: the MP3 encoder 'lame' is missing; install the Debian package lame "
                     "(scripts/setup.sh) and build again\n");
        return 1;
    }
    std::vector<Recipe> recipes;
    if (!parse(argv[1], recipes)) {
        std::fprintf(stderr, "sfxsynth: cannot read the recipes %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path wavDir = argv[2], outDir = std::filesystem::path(argv[3]) / "sound";
    std::filesystem::create_directories(wavDir);
    std::filesystem::create_directories(outDir);
    // The recipe name becomes the file name, so a repeated name overwrites the earlier result. The
    // WAV stays in the work directory after encoding.
    for (const Recipe& r : recipes) {
        const std::vector<double> s = render(r);
        const std::string wav = (wavDir / (r.name + ".wav")).string(),
                          mp3 = (outDir / (r.name + ".mp3")).string();
        if (!writeWav(wav, s)) {
            std::fprintf(stderr, "sfxsynth: cannot write %s\n", wav.c_str());
            return 1;
        }
        // Encodes as mono, with 128 kbit/s for music and 96 for effects.
        const std::vector<std::string> args = {lame, "--quiet", "-m", "m", "-b", r.music ? "128" : "96",
                                               wav,  mp3};
        if (run(args) != 0) {
            std::fprintf(stderr, "sfxsynth: lame failed on %s\n", wav.c_str());
            return 1;
        }
        std::printf("sfxsynth: %s.mp3 %.2f s\n", r.name.c_str(), double(s.size()) / kRate);
    }
    return 0;
}
