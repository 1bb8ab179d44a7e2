// The program title (caption of the main window and of many message boxes).
#pragma once

extern char gProgramTitle[128];

// Main window caption: program title + " (" + configuration file name + ")" [+ " " + text].
void SetMainWindowTitle(const char* text);
