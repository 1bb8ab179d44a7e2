// Settings of the configuration file whose features come later: they are loaded and saved
// now so that a configuration keeps them.
#pragma once
#include <cstdint>

// [Record] Enable: recording disabled, triggers still checked.
extern int32_t gPaused;

// [Comment]: LOG comment options.
struct CommentSettings {
  int32_t savelabel;  // a comment also becomes a label of the open recordings
  int32_t playback;   // comments are written while playing back
  int32_t hide;       // the comment window hides after each comment
};
extern CommentSettings gCommentSettings;

// [TextModules] m0..m11: the texts live in menu items; the loader leaves them here and the
// window code moves them into the menu (and back before a save).
constexpr int TEXT_MODULE_COUNT = 12;
constexpr int TEXT_MODULE_SIZE = 256;
struct TextModuleTexts {
  char Text[TEXT_MODULE_COUNT][TEXT_MODULE_SIZE];
  int32_t Found[TEXT_MODULE_COUNT];  // set by the last load when the key was present
};
extern TextModuleTexts gTextModules;
