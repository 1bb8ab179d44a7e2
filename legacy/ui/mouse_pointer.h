// Moves the mouse pointer by screen pixels (the cursor-move commands).
#pragma once

void MoveMouseCursor(int dx, int dy);
