// Identifiers of the main window's timers.
#pragma once

enum TimerId : unsigned {
  HOUSEKEEPING = 1,      // 50 ms (500 ms after the playback settings dialog)
  ACQUISITION_POLL = 2,  // NI-DAQmx and WAV file inputs
  PLAYLIST_DELAY = 3,    // fires the next playlist entry
  PLAYBACK_SERVICE = 4,  // 20 ms, NI-DAQmx analog output playback
  DISPLAY_RELAYOUT = 5,  // once, after the window's size changed while monitoring
};

constexpr unsigned HOUSEKEEPING_PERIOD_MS = 50;
