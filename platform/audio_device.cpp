/* The sound-card device: the toolkit's device manager with its ALSA type,
   compiled into the host library so the process has one toolkit. */
#include "platform/audio_device.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <juce_audio_devices/juce_audio_devices.h>

namespace {

// Plays a C callback's sound through JUCE. Opening makes a Device that holds both the manager and
// the client's function, and the manager then calls the Device on the audio thread, which hands
// each block to that function. The pointer that open returns is the handle for the xrun count, and
// close must get it to free it.
struct Device : juce::AudioIODeviceCallback {
  juce::AudioDeviceManager manager;
  zek_audiodevice_callback cb = nullptr;
  void *ctx = nullptr;
  void audioDeviceIOCallbackWithContext(const float *const *, int, float *const *out, int nch, int n,
                                        const juce::AudioIODeviceCallbackContext &) override {
    cb(ctx, out, nch, n);
  }
  void audioDeviceAboutToStart(juce::AudioIODevice *) override {}
  void audioDeviceStopped() override {}
};

}  // namespace

extern "C" int zek_audiodevice_playback_present(void) {
  // ALSA names playback PCMs pcmC<card>D<device>p
  DIR *d = opendir("/dev/snd");
  if (!d) return 0;
  int found = 0;
  while (struct dirent *e = readdir(d)) {
    size_t len = strlen(e->d_name);
    // The last letter tells the direction: pcmC0D0p counts, pcmC0D0c is a capture device and does
    // not.
    if (!strncmp(e->d_name, "pcmC", 4) && len > 4 && e->d_name[len - 1] == 'p') found = 1;
  }
  closedir(d);
  return found;
}

extern "C" void *zek_audiodevice_open(double sr, int block, int nout, zek_audiodevice_callback cb, void *ctx,
                                      char *err, size_t errlen) {
  if (err && errlen) err[0] = 0;
  if (!cb || nout < 1) return nullptr;
  if (!zek_audiodevice_playback_present()) {
    if (err) snprintf(err, errlen, "no playback device");
    return nullptr;
  }
  auto dev = std::make_unique<Device>();
  // Both fields are set before addAudioCallback, after which the audio thread may call cb without
  // testing it for null.
  dev->cb = cb;
  dev->ctx = ctx;
  juce::AudioDeviceManager::AudioDeviceSetup setup;
  setup.sampleRate = sr;
  setup.bufferSize = block;
  juce::String why = dev->manager.initialise(0, nout, nullptr, true, {}, &setup);
  // The manager can report no error and still have no device, so that counts as a failure too.
  if (why.isEmpty() && !dev->manager.getCurrentAudioDevice()) why = "no audio device opened";
  if (why.isNotEmpty()) {
    if (err) snprintf(err, errlen, "%s", why.toRawUTF8());
    return nullptr;
  }
  dev->manager.addAudioCallback(dev.get());
  return dev.release();
}

extern "C" void zek_audiodevice_close(void *device) {
  if (!device) return;
  Device *dev = (Device *)device;
  // Taken off first, so that no block reaches the Device while it is being closed and deleted.
  dev->manager.removeAudioCallback(dev);
  dev->manager.closeAudioDevice();
  delete dev;
}

extern "C" long zek_audiodevice_xruns(void *device) {
  if (!device) return -1;
  juce::AudioIODevice *d = ((Device *)device)->manager.getCurrentAudioDevice();
  return d ? d->getXRunCount() : -1;
}
