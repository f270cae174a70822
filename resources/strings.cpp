// The program's string resources: the words on the faces of its bitmap buttons, numbered
// as the bitmaps are.
#include <iterator>

#include "platform/dialogs/dialog_template.h"

extern const StringResource stringResources[] = {
    {1200, "Help"},
    {1201, "Go"},
    {1202, "Stop"},
    {1203, "Exit"},
};
extern const std::size_t stringResourceCount = std::size(stringResources);
