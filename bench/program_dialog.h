// The program's main dialog driven by a benchmark, through the program's own procedures.
// Declared with plain types only: the program's socket names stay in its own file.
#pragma once

#include <string>

namespace bench {

// The program's resources and its control pack, set up as the program's start sets them up,
// for a dialog opened without WinMain.
void UseProgram();

enum class Cycle {
    Timer,       // Go clicked: the real timer ticks every second
    Driven,      // Go clicked, the timer stopped: the benchmark calls each tick
    NotStarted,  // the fields set but Go not pressed
};

// Opens the main dialog modelessly with the service given by its button id selected, probing
// 127.0.0.1 on every tick. Every Time reply makes the program's own clock call.
void OpenProgramDialog(int serviceButton, Cycle cycle);
// The same on the dialog the program's own entry opened, probing every `interval` seconds.
void StartProgramCycle(int serviceButton, Cycle cycle, int interval = 1);
// Stop clicked, as a person clicks it.
void StopProgramCycle();
// The host the next ticks probe: a dotted address, or a name for the program's resolver.
void SetProgramHost(const char* host);
void CloseProgramDialog();
void ShowProgramDialog(bool shown);
// Selects the service that the next ticks probe.
void SelectProgramService(int serviceButton);
// One tick; answers the count of replies received since Go.
void ProgramTick();
// Makes the next tick one on which a probe is due.
void MakeProgramProbeDue();
int ProgramReceivedCount();
std::string ProgramResultText();
int TimeServiceButton();
int QuoteServiceButton();
int TovoServiceButton();
// Ends the blocking call that waits (a connect), as Stop does.
void CancelProgramWait();

// The dialog alone, as the program opens it (its settings loaded, shown), and its end.
void StartProgramSockets();
void OpenProgramWindow();
void CloseProgramWindow();
void StopProgramSockets();

}  // namespace bench
