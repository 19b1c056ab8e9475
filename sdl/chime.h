// SPDX-License-Identifier: MIT
// The chime at the alarm: three strikes of a small bell, computed by the
// program and played through SDL's audio, which is opened only here.
#ifndef KESSOLO_CHIME_H
#define KESSOLO_CHIME_H

// Plays the chime and closes the audio device again. Called on a helper
// thread; returns when the device is closed (or could not be opened).
void playChime();

#endif
