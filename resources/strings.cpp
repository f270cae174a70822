// The program's string resources: the words on the faces of its bitmap buttons, numbered
// as the bitmaps are.
#include "platform/dialogs/dialog_template.h"

namespace {

struct StringResource {
    int id;
    const char* text;
};

constexpr StringResource stringResources[] = {
    {1200, "Help"},
    {1201, "Go"},
    {1202, "Stop"},
    {1203, "Exit"},
};

}  // namespace

const char* FindStringResource(int id) {
    for (const StringResource& resource : stringResources)
        if (resource.id == id) return resource.text;
    return nullptr;
}
