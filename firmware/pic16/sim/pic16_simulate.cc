// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the PIC16F628A beacon in gpsim for a minute and more, with a GPS
// receiver's pulses and NMEA sentences as stimuli, and turns the writes to
// PORTA, where the DDS is wired, into the DDS trace that beaconbench sound
// --dds-trace hears.
//
//   pic16_simulate [--seconds N] [--crystal-ppm P] [--lose-pulse K]...
//                  [--first-second S] [--false-sentences] BEACON.COD TRACE
//
// The first pulse is second S of a minute (0 by default); with
// --false-sentences each second also brings two sentences that name
// second 59 falsely, one with a void fix and one with a wrong checksum,
// which the beacon must ignore.
//
// Beside TRACE it leaves the gpsim script (TRACE.stc), gpsim's log of the
// port writes (TRACE.pins) and its console (TRACE.gpsim).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/sim/dds_trace.h"

extern char** environ;

namespace {

// The beacon's crystal as instruction cycles a second, gpsim's unit of
// time.
constexpr double kCyclesPerSecond = 1e6;
// The PIC starts at cycle 0; the first GPS pulse comes a second later,
// when it has long been ready.
constexpr double kFirstPulseSeconds = 1;
constexpr double kPulseSeconds = 0.1;  // the pulse's width
// A GPS receiver sends its sentences a little after the pulse they name.
constexpr double kSentenceDelaySeconds = 0.2;
constexpr double kBaud = 9600;

// The DDS's pins on PORTA, as beacon.asm wires them.
struct PortPin {
  dds_pin pin;
  unsigned bit;
};
// DATA and RESET before the clocks, should one write change several.
constexpr PortPin kPortPins[] = {
    {DDS_DATA, 2}, {DDS_RESET, 3}, {DDS_W_CLK, 0}, {DDS_FQ_UD, 1}};

struct Options {
  double seconds = 62;
  double crystal_ppm = 0;
  std::set<int> lost_pulses;
  int first_second = 0;
  bool false_sentences = false;
  std::string cod;
  std::string trace;
};

const char kUsage[] =
    "usage: pic16_simulate [--seconds N] [--crystal-ppm P] [--lose-pulse "
    "K]...\n"
    "                      [--first-second S] [--false-sentences]\n"
    "                      BEACON.COD TRACE\n";

std::optional<double> Number(const char* text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<Options> ReadOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> files;
  for (int k = 1; k < argc; ++k) {
    const std::string_view word = argv[k];
    if (word == "--false-sentences") {
      options.false_sentences = true;
    } else if (word == "--seconds" || word == "--crystal-ppm" ||
               word == "--lose-pulse" || word == "--first-second") {
      if (k + 1 == argc) return std::nullopt;
      const std::optional<double> value = Number(argv[++k]);
      if (!value) return std::nullopt;
      if (word == "--seconds") {
        if (*value < 1 || *value > 600) return std::nullopt;
        options.seconds = *value;
      } else if (word == "--crystal-ppm") {
        if (std::fabs(*value) > 1000) return std::nullopt;
        options.crystal_ppm = *value;
      } else if (word == "--first-second") {
        if (*value < 0 || *value > 59 || *value != std::floor(*value)) {
          return std::nullopt;
        }
        options.first_second = static_cast<int>(*value);
      } else {
        if (*value < 1 || *value != std::floor(*value)) return std::nullopt;
        options.lost_pulses.insert(static_cast<int>(*value));
      }
    } else if (word.starts_with("-")) {
      return std::nullopt;
    } else {
      files.emplace_back(word);
    }
  }
  if (files.size() != 2) return std::nullopt;
  // gpsim reads its script's names from the script's folder.
  options.cod = std::filesystem::absolute(files[0]).string();
  options.trace = std::filesystem::absolute(files[1]).string();
  return options;
}

// The stimuli, in the PIC's cycles: its crystal crystal_ppm fast makes
// more of them in each true second.
struct Clock {
  double cycles_per_second;
  long Cycle(double seconds) const {
    return std::lround(seconds * cycles_per_second);
  }
};

std::string Sentence(std::string_view body) {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  std::string sentence = "$";
  sentence += body;
  sentence += tail;
  return sentence;
}

std::string TimeField(int second) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d%02d%02d.00", second / 3600 % 24,
                second / 60 % 60, second % 60);
  return time;
}

// What the receiver says after the pulse of second `second` of the day:
// its position fix, then the time and date with the fix's status; and,
// when asked, two false times after them.
std::string SentencesOf(int second, bool false_sentences) {
  const std::string time = TimeField(second);
  std::string text =
      Sentence("GPGGA," + time +
               ",5230.0000,N,01324.0000,E,1,08,1.0,40.0,M,40.0,M,,") +
      Sentence("GPRMC," + time +
               ",A,5230.0000,N,01324.0000,E,0.0,0.0,020127,,,A");
  if (false_sentences) {
    const std::string last = TimeField(86399);
    text += Sentence("GPRMC," + last + ",V,,,,,,,020127,,,N");
    std::string broken = Sentence(
        "GPRMC," + last + ",A,5230.0000,N,01324.0000,E,0.0,0.0,020127,,,A");
    char& digit = broken[broken.size() - 3];  // the checksum's last
    digit = digit == '0' ? '1' : '0';
    text += broken;
  }
  return text;
}

// The serial line's changes for `text` from `seconds` on, 8N1, idle high.
void AddSerial(std::vector<std::pair<long, int>>& edges, const Clock& clock,
               double seconds, std::string_view text) {
  const double bit = 1 / kBaud;
  for (const char c : text) {
    const unsigned byte = static_cast<unsigned char>(c);
    for (int k = 0; k < 10; ++k) {
      const int level = k == 0 ? 0 : k == 9 ? 1 : (byte >> (k - 1)) & 1;
      edges.emplace_back(clock.Cycle(seconds + k * bit), level);
    }
    seconds += 11 * bit;  // and a bit's idle between characters
  }
}

std::string Stimulus(const std::string& name, int initial,
                     const std::vector<std::pair<long, int>>& edges) {
  std::string text = "stimulus asynchronous_stimulus\ninitial_state " +
                     std::to_string(initial) + "\nstart_cycle 0\n{ ";
  int level = initial;
  bool first = true;
  for (const auto& [cycle, value] : edges) {
    if (value == level) continue;
    level = value;
    if (!first) text += ", ";
    first = false;
    text += std::to_string(cycle) + ", " + std::to_string(value);
  }
  return text + " }\nname " + name + "\nend\n";
}

// The gpsim script: the firmware, the GPS on RB0 (pulse) and RB1 (NMEA),
// every write to PORTA logged, and a run to the end.
std::string Script(const Options& options, const std::string& log) {
  const Clock clock{kCyclesPerSecond * (1 + options.crystal_ppm * 1e-6)};
  std::vector<std::pair<long, int>> pulses, serial;
  // Before the first pulse the receiver names the pulse before it, the
  // last of a minute, so the first pulse the PIC sees is second 0.
  const int day_second = 86400 + options.first_second;
  AddSerial(serial, clock, kFirstPulseSeconds - 1 + kSentenceDelaySeconds,
            SentencesOf(day_second - 1, false));
  const int count = static_cast<int>(std::ceil(options.seconds));
  for (int k = 0; k < count; ++k) {
    const double at = kFirstPulseSeconds + k;
    if (!options.lost_pulses.contains(k)) {
      pulses.emplace_back(clock.Cycle(at), 1);
      pulses.emplace_back(clock.Cycle(at + kPulseSeconds), 0);
    }
    AddSerial(serial, clock, at + kSentenceDelaySeconds,
              SentencesOf(day_second + k, options.false_sentences));
  }
  std::string script = "load " + options.cod + "\n";
  script += Stimulus("gps_pulse", 0, pulses);
  script += Stimulus("gps_nmea", 1, serial);
  script += "node pulse_node\nattach pulse_node portb0 gps_pulse\n";
  script += "node nmea_node\nattach nmea_node portb1 gps_nmea\n";
  script += "log on " + log + "\nlog w porta\n";
  script += "break c " +
            std::to_string(clock.Cycle(kFirstPulseSeconds + options.seconds)) +
            "\nrun\nquit\n";
  return script;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  return static_cast<bool>(file);
}

// gpsim in its command-line mode, without loading the source, its console
// to `console`; true when it ran and exited with 0.
bool RunGpsim(const std::string& script, const std::string& console) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, console.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const char* argv[] = {"gpsim",   "-i",           "-S",
                        "disable", script.c_str(), nullptr};
  pid_t pid;
  const int error = posix_spawnp(&pid, "gpsim", &actions, nullptr,
                                 const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    std::fprintf(stderr, "pic16_simulate: cannot start gpsim: %s\n",
                 std::strerror(error));
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Decoded {
  std::vector<dds_load> loads;
  std::vector<std::string> faults;  // updates that were no load
  long writes = 0;
};

// gpsim's log: a line "0x<16 hex digits> p16f628a ..." for the instruction
// and its cycle, then "Wrote: 0x<value> to porta(0x0005) was ..." (with
// a source line number in front when there is one).
Decoded DecodeLog(std::istream& log, double cycles_per_second) {
  Decoded decoded;
  dds_serial dds{};
  long cycle = 0;
  const double first_pulse = kFirstPulseSeconds * cycles_per_second;
  std::string line;
  while (std::getline(log, line)) {
    if (line.size() > 18 && line.starts_with("0x") && line[18] == ' ') {
      cycle = std::strtol(line.c_str() + 2, nullptr, 16);
      continue;
    }
    const std::size_t wrote = line.find("Wrote: 0x");
    if (wrote == std::string::npos ||
        line.find(" to porta(", wrote) == std::string::npos) {
      continue;
    }
    const unsigned value = static_cast<unsigned>(
        std::strtoul(line.c_str() + wrote + 9, nullptr, 16));
    ++decoded.writes;
    const double seconds = (cycle - first_pulse) / cycles_per_second;
    for (const PortPin& port : kPortPins) {
      dds_load load;
      const int level = (value >> port.bit) & 1;
      switch (dds_serial_pin(&dds, port.pin, level, seconds, &load)) {
        case DDS_LOADED:
          decoded.loads.push_back(load);
          break;
        case DDS_BAD_UPDATE: {
          char text[64];
          std::snprintf(text, sizeof text, "%.7f: FQ_UD after %u bits", seconds,
                        dds.bits_at_update);
          decoded.faults.emplace_back(text);
          break;
        }
        default:
          break;
      }
    }
  }
  return decoded;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ReadOptions(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string script = options->trace + ".stc";
  const std::string pins = options->trace + ".pins";
  const std::string console = options->trace + ".gpsim";
  if (!WriteFile(script, Script(*options, pins))) {
    std::fprintf(stderr, "pic16_simulate: cannot write %s\n", script.c_str());
    return 1;
  }
  std::remove(pins.c_str());
  if (!RunGpsim(script, console)) {
    std::fprintf(stderr, "pic16_simulate: gpsim failed; see %s\n",
                 console.c_str());
    return 1;
  }
  std::ifstream log(pins);
  if (!log) {
    std::fprintf(stderr, "pic16_simulate: gpsim wrote no %s\n", pins.c_str());
    return 1;
  }
  const double cycles_per_second =
      kCyclesPerSecond * (1 + options->crystal_ppm * 1e-6);
  const Decoded decoded = DecodeLog(log, cycles_per_second);

  FILE* trace = std::fopen(options->trace.c_str(), "w");
  if (trace == nullptr) {
    std::fprintf(stderr, "pic16_simulate: cannot write %s\n",
                 options->trace.c_str());
    return 1;
  }
  std::fprintf(trace,
               "# PIC16F628A beacon %s in gpsim, %g s from the first GPS "
               "pulse, 4 MHz crystal %+g ppm\n",
               options->cod.c_str(), options->seconds, options->crystal_ppm);
  std::fprintf(trace, "# the first pulse is second %d of a minute%s\n",
               options->first_second,
               options->false_sentences
                   ? "; false times of second 59 in every second"
                   : "");
  for (const int k : options->lost_pulses) {
    std::fprintf(trace, "# the GPS pulse of second %d lost\n", k);
  }
  for (const std::string& fault : decoded.faults) {
    std::fprintf(trace, "# not a load: %s\n", fault.c_str());
  }
  for (const dds_load& load : decoded.loads) dds_trace_write(trace, &load);
  if (std::ferror(trace) != 0 || std::fclose(trace) != 0) {
    std::fprintf(stderr, "pic16_simulate: cannot write %s\n",
                 options->trace.c_str());
    return 1;
  }
  std::fprintf(stderr, "%s: %zu loads from %ld writes to PORTA\n",
               options->trace.c_str(), decoded.loads.size(), decoded.writes);
  for (const std::string& fault : decoded.faults) {
    std::fprintf(stderr, "pic16_simulate: not a load: %s\n", fault.c_str());
  }
  return decoded.faults.empty() && !decoded.loads.empty() ? 0 : 1;
}
