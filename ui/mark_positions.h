// Where the trigger marks of a channel strip lie and what dragging one to a new height sets.
#pragma once
#include <cstdint>

enum MarkKind : uint8_t {
  MARK_NONE = 0,
  MARK_LEVEL_UPPER,  // waveform threshold above the centre line
  MARK_LEVEL_LOWER,  // waveform threshold below it
  MARK_FREQ_LOWER,   // spectrogram lower frequency
  MARK_FREQ_UPPER,
  MARK_HETERODYNE,   // acoustic monitor centre frequency (mode 4)
  MARK_ENERGY,       // energy threshold
  MARK_ENTROPY,
};

struct MarkGrab {
  int Channel;
  MarkKind Kind;
  int Offset;  // pointer y minus the mark's y at the press
};

// The mark being dragged with the mouse; Kind NONE while none is held.
extern MarkGrab gHeldMark;
// True while a trigger mark is being dragged.
bool IsChannelMarkHeld();

// The strip of a channel in window pixels (from its ChannelState and the layout values).
struct StripBox {
  int Left, Top, Height;
  int AreaRight;               // end of the display area
  int PanelLeft, PanelRight;   // spectrum panel; empty without one
};
StripBox GetStripBox(int channel);

// The y at which the mark's ticks are drawn.
int GetMarkY(int channel, MarkKind kind);

// Sets the channel's threshold and entropy tick heights (ChannelState) from its trigger
// threshold and entropy limit for the display mode. The display set-up and every drag use it,
// so a mark is drawn where a press finds it and a drop leaves it under the pointer.
void SetChannelMarkTicks(int channel);

// The marks the display set-up draws for the channel in the display mode; their count (0..3).
int GetDrawnMarks(int channel, MarkKind kinds[3]);

// The mark near the pointer (within grabDistance, x inside the display area) for the
// configuration's display mode, in the order of the press rules; Kind NONE when none.
MarkGrab FindMarkNear(int x, int y, int grabDistance);

// Moves the grabbed mark to the pointer's y: the channel's threshold, frequency, centre or
// entropy setting and its tick position.
void MoveGrabbedMark(const MarkGrab& grab, int y);

// Channel whose shown strip holds the pointer over its spectrum panel, -1 none.
int FindSpectrumPanelAt(int x, int y);
