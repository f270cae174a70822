// The settings file "WENDLE.INI", section "Default".
#pragma once

// Loads every setting into its field and selects the saved service.
void LoadSettings();
// Writes the settings that Go saves; a save that fails is told in a message box.
void SaveGoSettings();
// Writes the settings that Exit saves; a save that fails is told in a message box, and the
// program then ends with 1.
void SaveExitSettings();
