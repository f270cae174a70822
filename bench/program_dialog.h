// The program's main dialog driven by a benchmark, through the program's own procedures.
// Declared with plain types only: the program's socket names stay in its own file.
#pragma once

#include <string>

namespace bench {

enum class Cycle {
    Timer,       // Go pressed: the real timer ticks every second
    Driven,      // Go pressed, the timer stopped: the benchmark calls each tick
    NotStarted,  // the fields set but Go not pressed
};

// Opens the main dialog modelessly with the service given by its button id selected, probing
// 127.0.0.1 on every tick.
void OpenProgramDialog(int serviceButton, Cycle cycle);
// The same on the dialog the program's own entry opened.
void StartProgramCycle(int serviceButton, Cycle cycle);
// Makes every setting of the clock fail as it does in the namespace, wherever this runs.
void NeverSetClock();
void CloseProgramDialog();
void ShowProgramDialog(bool shown);
// One tick; answers the count of replies received since Go.
void ProgramTick();
int ProgramReceivedCount();
std::string ProgramResultText();
int TimeServiceButton();
int TovoServiceButton();
// Ends the blocking call that waits (a connect), as Stop does.
void CancelProgramWait();

}  // namespace bench
