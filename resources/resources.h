// The program's resources as data: its dialog templates and its strings. The process entry
// hands them to the dialog manager.
#pragma once

#include "platform/dialogs/dialog_template.h"

extern const ProgramResources wendleResources;
