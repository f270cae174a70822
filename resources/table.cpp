// The program's resources as one table: the dialog template, the strings, the twelve button
// faces (up, pressed and focused of Help, Go, Stop and Exit), the icon, the help page and the
// dialog's keys.
#include <iterator>

#include "platform/dialogs/dialog_template.h"
#include "resources/resources.h"

namespace {

constexpr BitmapResource bitmaps[] = {
    {1200, ":/resources/1200.xpm"}, {1201, ":/resources/1201.xpm"}, {1202, ":/resources/1202.xpm"},
    {1203, ":/resources/1203.xpm"}, {3200, ":/resources/3200.xpm"}, {3201, ":/resources/3201.xpm"},
    {3202, ":/resources/3202.xpm"}, {3203, ":/resources/3203.xpm"}, {5200, ":/resources/5200.xpm"},
    {5201, ":/resources/5201.xpm"}, {5202, ":/resources/5202.xpm"}, {5203, ":/resources/5203.xpm"},
};

constexpr ImageResource icons[] = {{"WENDLE", ":/resources/wendle.xpm"}};

constexpr HelpResource helpFiles[] = {
    {"WENDLE.HLP", ":/resources/wendle.html", "Wendle16 Help"},
};

}  // namespace

extern const ProgramResources programResources = {
    .dialogs = dialogResources,
    .dialogCount = dialogResourceCount,
    .strings = stringResources,
    .stringCount = stringResourceCount,
    .bitmaps = bitmaps,
    .bitmapCount = std::size(bitmaps),
    .icons = icons,
    .iconCount = std::size(icons),
    .helpFiles = helpFiles,
    .helpFileCount = std::size(helpFiles),
    .keys = keyResources,
    .keyCount = keyResourceCount,
};
