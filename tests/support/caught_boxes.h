// Message boxes the code under test raises on this thread are closed at once (OK) and kept
// here, so that a test sees their texts and the run never waits for a click.
#pragma once
#include <string>
#include <vector>

struct CaughtBox {
  std::string Caption;
  std::string Text;
};
// Starts catching (again), answering with OK.
void StartCatchingMessageBoxes();
// The button the caught boxes are answered with from now on (IDOK, IDYES, IDNO ...).
void AnswerCaughtMessageBoxesWith(int button);
// Lets dialogs of this thread be again (the hook takes every dialog for a box).
void StopCatchingMessageBoxes();
std::vector<CaughtBox> TakeCaughtMessageBoxes();
