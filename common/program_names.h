// Names that tell the running copies of the program apart: title, caption, mutex and folder names.
#pragma once
#include <cstddef>

constexpr char DEVE_SUFFIX[] = "_DEVE";
constexpr char PROGRAM_NAME[] = "TOLVANE";
constexpr char MESSAGE_CAPTION[] = "Quorvel TOLVANE";  // caption of the program's boxes

// Appends "_DEVE" in place; the text is cut to size - 1 characters.
void AppendDeveSuffix(char* text, size_t size);

// "Quorvel-TOLVANE NI-DAQmx multichannel", plus " #n " from the second instance on.
void BuildProgramTitle(int instanceNumber, char* title, size_t size);

// Program title + " (" + configuration file name without folder + ")", and " " + extra when given.
void BuildMainWindowCaption(const char* programTitle, const char* configPath, const char* extra,
                            char* caption, size_t size);

// "TOLVANEInstance_DEVE#n".
void BuildInstanceMutexName(int instanceNumber, char* name, size_t size);

// "TOLVANE_DEVE", plus "_n" from the second instance on (data and configuration folders).
void BuildDataFolderName(int instanceNumber, char* name, size_t size);
