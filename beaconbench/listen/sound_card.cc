// SPDX-License-Identifier: GPL-3.0-or-later
#include "beaconbench/listen/sound_card.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace beaconbench {

// Owns the stream: the last shared_ptr to go closes it. That must happen before Pa_Terminate,
// which closes the streams still open and would leave this pointer stale.
struct SoundCard {
  PaStream* stream = nullptr;
  // Channels in each interleaved frame, the stride by which ReadUntilFailure steps.
  int channels = 1;
  ~SoundCard() {
    if (stream != nullptr) {
      Pa_AbortStream(stream);
      Pa_CloseStream(stream);
    }
  }
};

namespace {

// Frames a read asks for: a tenth of a second at 48000 Hz.
constexpr unsigned long kReadFrames = 4800;
// How often a card that has gone is looked for.
constexpr auto kRetryEvery = std::chrono::seconds(2);

// The libraries under PortAudio (ALSA's, JACK's) tell standard error of
// every device and server they look for and do not find; the user wants
// only listen's own lines, so their standard error is the null device
// while they look.
template <typename Call>
auto Quietly(Call call) {
  // `saved` keeps the real standard error to be put back after the call. If it or the null device
  // cannot be had, the call still runs, with standard error as it was.
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
  if (null >= 0) ::close(null);
  auto result = call();
  if (saved >= 0) {
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
  return result;
}

// PortAudio reads its device list when it starts, so a card plugged in
// later is only seen after a restart of the library.
bool StartPortAudio() {
  return Quietly([] { return Pa_Initialize() == paNoError; });
}

std::optional<PaDeviceIndex> FindDevice(const std::string& name,
                                        int channel) {
  if (name == "default") {
    const PaDeviceIndex index = Pa_GetDefaultInputDevice();
    if (index == paNoDevice) return std::nullopt;
    return index;
  }
  // An exact name wins wherever it stands in the list; the first device that merely contains the
  // name is kept in case there is none. With "USB Audio 2" listed before "USB Audio", asking for
  // "USB Audio" gives the second.
  std::optional<PaDeviceIndex> holding;
  for (PaDeviceIndex k = 0; k < Pa_GetDeviceCount(); ++k) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(k);
    if (info == nullptr || info->maxInputChannels < channel) continue;
    const std::string device = info->name;
    if (device == name) return k;
    if (!holding && device.find(name) != std::string::npos) holding = k;
  }
  return holding;
}

PaStreamParameters Parameters(PaDeviceIndex device, int channels) {
  PaStreamParameters p{};
  p.device = device;
  p.channelCount = channels;
  p.sampleFormat = paFloat32;
  // The device must be a valid index, since its info is read unchecked. The high latency asks for
  // larger buffers, which gives the reading thread more slack.
  p.suggestedLatency = Pa_GetDeviceInfo(device)->defaultHighInputLatency;
  return p;
}

SoundCardOpened Open(const std::string& name, int channel,
                     std::optional<int> rate) {
  SoundCardOpened opened;
  const std::optional<PaDeviceIndex> device = FindDevice(name, channel);
  if (!device) {
    opened.error = "no sound card '" + name + "' records" +
                   (channel > 1 ? " " + std::to_string(channel) + " channels"
                                : std::string()) +
                   "; 'beaconbench listen --list' names those that do";
    return opened;
  }
  opened.name = Pa_GetDeviceInfo(*device)->name;
  // The channel's number serves as the number of channels to open: channel 2 can only be had by
  // recording two.
  const PaStreamParameters p = Parameters(*device, channel);
  std::vector<int> rates = {48000, 44100, 12000};
  // A given rate replaces the whole list, so a reopened card comes back at its old rate or not at
  // all.
  if (rate) rates = {*rate};
  for (const int r : rates) {
    if (Pa_IsFormatSupported(&p, nullptr, r) != paFormatIsSupported) continue;
    auto card = std::make_shared<SoundCard>();
    card->channels = channel;
    // Without a callback the stream is a blocking one, as Pa_ReadStream needs. paClipOff leaves
    // samples beyond full scale as they are.
    PaError error = Pa_OpenStream(&card->stream, &p, nullptr, r,
                                  kReadFrames, paClipOff, nullptr, nullptr);
    if (error == paNoError) error = Pa_StartStream(card->stream);
    if (error != paNoError) {
      card->stream = nullptr;
      opened.error = opened.name + ": " + Pa_GetErrorText(error);
      return opened;
    }
    opened.rate = r;
    opened.card = std::move(card);
    return opened;
  }
  opened.error = opened.name + " does not record at " +
                 (rate ? std::to_string(*rate) + " Hz"
                       : std::string("48000, 44100 or 12000 Hz"));
  return opened;
}

// Reads the card until it fails; returns why.
std::string ReadUntilFailure(SoundCard& card, int channel,
                             const DeliverSamples& deliver) {
  std::vector<float> frames(kReadFrames * card.channels);
  for (;;) {
    // Waits until all the frames asked for are there: 0.1 s at 48000 Hz, 0.4 s at 12000 Hz.
    const PaError error = Pa_ReadStream(card.stream, frames.data(), kReadFrames);
    // An overflow still gives the frames that came; the time lost shows
    // against the clock.
    if (error != paNoError && error != paInputOverflowed) {
      return Pa_GetErrorText(error);
    }
    std::vector<float> samples(kReadFrames);
    for (unsigned long f = 0; f < kReadFrames; ++f) {
      // Frames are interleaved and channels count from 1: for channel 2 of two, frame 3 is at 3 *
      // 2 + 1 = 7.
      samples[f] = frames[f * card.channels + (channel - 1)];
    }
    deliver(std::move(samples), {});
  }
}

}  // namespace

// Leaves PortAudio running, because the stream depends on it; the first Pa_Terminate in
// StartSoundCard's loop is the counterpart of this start.
SoundCardOpened OpenSoundCard(const std::string& name, int channel,
                              std::optional<int> rate) {
  if (!StartPortAudio()) return {"PortAudio does not start", "", 0, nullptr};
  return Quietly([&] { return Open(name, channel, rate); });
}

void StartSoundCard(SoundCardOpened opened, const std::string& name,
                    int channel, DeliverSamples deliver) {
  // The thread is detached and holds its own copies of what it needs, so nothing of the caller's
  // has to outlive this call. `deliver` is called on this thread, and opened.card must not be
  // null.
  std::thread([opened = std::move(opened), name, channel,
               deliver = std::move(deliver)]() mutable {
    std::shared_ptr<SoundCard> card = std::move(opened.card);
    for (;;) {
      const std::string why = ReadUntilFailure(*card, channel, deliver);
      deliver({}, opened.name + " is gone (" + why +
                      "); listening again when it is back");
      // Closes the failed stream while the library that made it is still running.
      card.reset();
      for (;;) {
        std::this_thread::sleep_for(kRetryEvery);
        // Each try restarts the library to get a fresh device list. A try that finds no card
        // leaves it started, and the next round ends it here.
        Pa_Terminate();
        if (!StartPortAudio()) continue;
        SoundCardOpened again =
            Quietly([&] { return Open(name, channel, opened.rate); });
        if (again.card) {
          card = std::move(again.card);
          deliver({}, again.name + " is back");
          // Back to the outer loop, which reads from the new card.
          break;
        }
      }
    }
  }).detach();
}

int ListSoundCards() {
  if (!StartPortAudio()) {
    std::fputs("beaconbench: PortAudio does not start\n", stderr);
    return 1;
  }
  int count = 0;
  for (PaDeviceIndex k = 0; k < Pa_GetDeviceCount(); ++k) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(k);
    if (info == nullptr || info->maxInputChannels < 1) continue;
    std::string rates;
    for (const int r : {48000, 44100, 12000}) {
      // The rates are tried with one channel, so they are those the card takes in mono.
      const PaStreamParameters p = Parameters(k, 1);
      if (Pa_IsFormatSupported(&p, nullptr, r) == paFormatIsSupported) {
        rates += (rates.empty() ? "" : ", ") + std::to_string(r);
      }
    }
    std::printf("%s  (%d channel%s; %s Hz)\n", info->name,
                info->maxInputChannels, info->maxInputChannels > 1 ? "s" : "",
                rates.empty() ? "no rate listen reads at" : rates.c_str());
    ++count;
  }
  if (count == 0) std::puts("No sound card records here.");
  Pa_Terminate();
  // Output is buffered, so a failed write may only show at the flush; it then becomes the exit
  // status.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace beaconbench
