/*
 * Gives these settings their single storage, all zero until something fills them.
 */
#include "settings/loose_settings.h"

int32_t gPaused;
CommentSettings gCommentSettings;
TextModuleTexts gTextModules;
