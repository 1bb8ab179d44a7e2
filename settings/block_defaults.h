// Defaults of settings blocks whose "Default" buttons and the configuration defaults share.
#pragma once

// [FileNameMode]: prefix "T", subfolder prefix "B", 7 track digits, 3 subfolder digits; time,
// track, source file, prefix only, blank conversion and subfolder advance on, the rest off.
void ApplyFileNameDefaults();

// [dXML]: flags 8, no stored window position, no structure file, no records, one entry row.
// Leaves the chunk and the record window alone: whoever holds them frees them first.
void ResetDxmlSettings();

// [CtrlOut] action, flags, texts and hardware trigger mode cleared, the output state words
// cleared, DO lines "Dev1/port0".
void ResetControlOutputSettings();

// [TrgCal]: "take the max" off; preset 0 clears level, reference and mode, preset 1 gives
// 37 dB SPL against a 92 dB SPL reference, absolute; other presets keep those three.
void SetTriggerCalibrationDefaults(int preset);

// [PlayMode]: the Play button plays the selected file; echo, disabled triggering, the
// inversions, the seamless loop and the three outside inputs off; the playback log on.
void SetPlayModeDefaults();
