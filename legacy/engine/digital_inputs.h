// The INES board's eight digital inputs as the trigger sources "DIO bit 0" .. "DIO bit 7".
#pragma once

// Reads the input word (an input is active when its bit is 0) into codes 34..41. Without
// noLatch the previous states move on and a rising edge flips the toggle latch. A port that
// cannot be read leaves the states alone; its error is shown once, after the block road.
void ReadDigitalInputs(int noLatch);
