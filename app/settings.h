// The settings file "WENDLE.INI", section "Default".
#pragma once

// Loads every setting into its field and selects the saved service.
void LoadSettings();
// Writes the settings that Go saves.
void SaveGoSettings();
// Writes the settings that Exit saves.
void SaveExitSettings();
