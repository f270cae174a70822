// What the resources' files give the program's table (table.cpp).
#pragma once

#include <cstddef>

#include "platform/dialogs/dialog_template.h"

extern const NamedDialogTemplate dialogResources[];
extern const std::size_t dialogResourceCount;
extern const StringResource stringResources[];
extern const std::size_t stringResourceCount;
extern const KeyResource keyResources[];
extern const std::size_t keyResourceCount;
