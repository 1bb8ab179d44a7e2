// Message boxes the code under test raises on this thread are closed at once (OK) and kept
// here, so that a test sees their texts and the run never waits for a click.
#pragma once
#include <string>
#include <vector>

struct CaughtBox {
  std::string Caption;
  std::string Text;
};
void StartCatchingMessageBoxes();
std::vector<CaughtBox> TakeCaughtMessageBoxes();
