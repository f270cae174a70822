// Dialog templates: a dialog and its controls in dialog units, as compiled-in resources.
// The control pack's classes ("BorDlg_Gray", "BorShade", "BorBtn", "BorCheck") and the
// window system's "BUTTON", "STATIC" and "EDIT" are the classes a template may name.
#pragma once

#include <cstddef>

#include "platform/windows/icons.h"
#include "platform/windows/win_types.h"

struct DialogItemTemplate {
    int id;  // -1 for a control without an id of its own
    const char* className;
    const char* text;
    int x, y, cx, cy;  // dialog units
    DWORD style;       // WS_* in the high word, the class's own style in the low word
};

struct DialogTemplate {
    const char* className;  // the dialog's class, e.g. "BorDlg_Gray"; null for the plain one
    const char* caption;
    const char* fontName;
    int pointSize;
    int x, y, cx, cy;  // dialog units
    DWORD style;
    const DialogItemTemplate* items;
    std::size_t itemCount;
};

// The program's resources: its dialog templates by name, its strings by id (the words of the
// bitmap buttons' faces are the strings with the numbers of their bitmaps: 1200 "Help",
// 1201 "Go", ...), its bitmaps by number, its icons by name, its help files by name and the
// keys of its dialogs.
struct NamedDialogTemplate {
    const char* name;
    const DialogTemplate* dialogTemplate;
};

struct StringResource {
    int id;
    const char* text;
};

struct BitmapResource {
    int id;
    const char* path;  // where the image's data lives
};

// A key of a dialog that presses one of its controls as a click does: nothing on the control
// shows it, and it does nothing while the control is disabled or hidden.
struct KeyResource {
    const DialogTemplate* dialog;  // the template of the dialog it belongs to
    BYTE modifiers;                // FALT, or 0
    WORD key;                      // a capital letter, or VK_F1 and the function keys after it
    int id;                        // the control it presses
};

struct HelpResource {
    const char* file;   // the name WinHelp is given
    const char* path;   // where the page lives
    const char* title;  // the help window's caption
};

struct ProgramResources {
    const NamedDialogTemplate* dialogs;
    std::size_t dialogCount;
    const StringResource* strings;
    std::size_t stringCount;
    const BitmapResource* bitmaps;
    std::size_t bitmapCount;
    const ImageResource* icons;
    std::size_t iconCount;
    const HelpResource* helpFiles;
    std::size_t helpFileCount;
    const KeyResource* keys;
    std::size_t keyCount;
};

// The program's own table, which its resources define and its entry hands over: the platform
// declares it, the program's resources give it, and the linker brings the two together.
extern const ProgramResources programResources;

// Hands a table to the dialog manager (and its icons to the window system).
void UseProgramResources(const ProgramResources& resources);

// The dialog template of that name, matched without regard to case, or null.
const DialogTemplate* FindDialogResource(const char* name);
// The string resource of that id, or null.
const char* FindStringResource(int id);
// Where the bitmap of that number lives, or null.
const char* FindBitmapResource(int id);
// The help file of that name, matched without regard to case, or null.
const HelpResource* FindHelpResource(const char* file);
// The keys of the dialog built from that template, `count` of them (none: null).
const KeyResource* FindKeyResources(const DialogTemplate& dialog, std::size_t* count);
