// Filter texts of the common file dialogs, as kept in the string table: description and
// pattern fields, each closed by the text's last character (for example "XML file (*.xml)|*.xml|").
#pragma once
#include <cstddef>

// Turns every occurrence of the last character into a NUL, giving the dialog's pairs
// (ended by two NULs). Returns 0 for an empty text.
int MakeDialogFilter(char* filter);

// When the file name part of path has no extension, appends the first pattern of filter
// number filterIndex (from 1) of the '|'-separated filter text without its first character
// ("*.xml" gives ".xml"). Patterns with wildcards behind the dot ("*.*") give no extension;
// nothing is appended when it would not fit into pathSize. Returns 1 when appended.
int AppendFilterExtension(char* path, size_t pathSize, const char* filter, int filterIndex);
