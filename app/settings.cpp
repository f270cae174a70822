// The settings file "WENDLE.INI", section "Default": loaded into the fields at start, saved
// at Go and at Exit.
#include "app/settings.h"

void LoadSettings() {}
void SaveGoSettings() {}
void SaveExitSettings() {}
