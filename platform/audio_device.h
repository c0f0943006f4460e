/* Private: the sound-card device of the host library (the toolkit's device
   manager on ALSA), for the audio engine. */
#ifndef ZEK_PLATFORM_AUDIO_DEVICE_H
#define ZEK_PLATFORM_AUDIO_DEVICE_H

#include <stddef.h>

#include "zek/zek_types.h"

ZEK_EXTERN_C_BEGIN

/* Called on the device's thread for every block: fill out[0..nch-1][0..n-1]. */
typedef void (*zek_audiodevice_callback)(void *ctx, float *const *out, int nch, int n);

/* Non-zero when the machine has an ALSA playback device. */
ZEK_API int zek_audiodevice_playback_present(void);
/* Opens the default output; null with the reason in err. */
ZEK_API void *zek_audiodevice_open(double samplerate, int blocksize, int nout, zek_audiodevice_callback cb,
                                   void *ctx, char *err, size_t errlen);
/* Stops the callbacks (returns after the last one) and closes. */
ZEK_API void zek_audiodevice_close(void *device);
/* Under- and over-runs the device reported since it opened, or -1. */
ZEK_API long zek_audiodevice_xruns(void *device);

ZEK_EXTERN_C_END

#endif
