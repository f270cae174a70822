// The program's dialog templates by name.
#include "platform/dialog_template.h"

const DialogTemplate* FindDialogResource(const char*) { return nullptr; }
