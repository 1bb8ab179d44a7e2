// List views filled from XML records (common/xml_records.h) and combo boxes and menus from
// text blocks (common/text_blocks.h).
#pragma once
#include <windows.h>

#include <string>

// Empties the list (rows and columns), sets one-click activation, full-row select and grid
// lines, and shows the records of text: column "#" (width 20) with the record number, one
// column (width 50) per element name. root gets the root's name when given.
void FillListViewFromXml(HWND list, const std::string& text, std::string* root, int maxColumns, bool onePerValue,
                         bool recordsAtTop);

// Writes one record element into row (its other cells emptied; new columns width 60). 0 when
// the list has no column, else 1.
int FillListRowFromXml(HWND list, int row, const std::string& record, int maxColumns);

// Adds each line of the text block to the dialog's combo box (dialog not null) and appends
// it to the menu (menu not null) with command ids from firstId on. A null text does nothing.
void FillListFromTextBlock(HWND dialog, int comboId, HMENU menu, int firstId, const char* text);

// The window's text becomes the lines joined by ", ". A null text does nothing.
void ShowTextBlockAsList(HWND window, const char* text);
