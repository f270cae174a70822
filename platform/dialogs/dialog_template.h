// Dialog templates: a dialog and its controls in dialog units, as compiled-in resources.
// The control pack's classes ("BorDlg_Gray", "BorShade", "BorBtn", "BorCheck") and the
// window system's "BUTTON", "STATIC" and "EDIT" are the classes a template may name.
#pragma once

#include <cstddef>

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

// The program's resources, handed to the dialog manager once by the process entry: its
// dialog templates by name, and its strings by id (the words of the bitmap buttons' faces are
// the strings with the numbers of their bitmaps: 1200 "Help", 1201 "Go", ...).
struct NamedDialogTemplate {
    const char* name;
    const DialogTemplate* dialogTemplate;
};

struct StringResource {
    int id;
    const char* text;
};

struct ProgramResources {
    const NamedDialogTemplate* dialogs;
    std::size_t dialogCount;
    const StringResource* strings;
    std::size_t stringCount;
};

void UseProgramResources(const ProgramResources& resources);

// The dialog template of that name, matched without regard to case, or null.
const DialogTemplate* FindDialogResource(const char* name);
// The string resource of that id, or null.
const char* FindStringResource(int id);
