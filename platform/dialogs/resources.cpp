// The program's resources as the dialog manager finds them: by name for templates and help
// files, by id for strings and bitmaps, by template for keys, in the table the process entry
// handed over.
#include "platform/dialogs/dialog_template.h"
#include "platform/windows/icons.h"
#include "platform/windows/strings.h"

namespace {

ProgramResources inUse{};

}  // namespace

void UseProgramResources(const ProgramResources& resources) {
    inUse = resources;
    platform::UseIconResources(resources.icons, resources.iconCount);
}

const DialogTemplate* FindDialogResource(const char* name) {
    if (name == nullptr) return nullptr;
    for (std::size_t i = 0; i < inUse.dialogCount; ++i) {
        const NamedDialogTemplate& named = inUse.dialogs[i];
        if (lstrcmpi(name, named.name) == 0) return named.dialogTemplate;
    }
    return nullptr;
}

const char* FindStringResource(int id) {
    for (std::size_t i = 0; i < inUse.stringCount; ++i) {
        if (inUse.strings[i].id == id) return inUse.strings[i].text;
    }
    return nullptr;
}

const char* FindBitmapResource(int id) {
    for (std::size_t i = 0; i < inUse.bitmapCount; ++i) {
        if (inUse.bitmaps[i].id == id) return inUse.bitmaps[i].path;
    }
    return nullptr;
}

const KeyResource* FindKeyResources(const DialogTemplate& dialog, std::size_t* count) {
    // A dialog's keys stand together in the table.
    std::size_t first = 0;
    while (first < inUse.keyCount && inUse.keys[first].dialog != &dialog) ++first;
    std::size_t last = first;
    while (last < inUse.keyCount && inUse.keys[last].dialog == &dialog) ++last;
    *count = last - first;
    return *count != 0 ? inUse.keys + first : nullptr;
}

const HelpResource* FindHelpResource(const char* file) {
    if (file == nullptr) return nullptr;
    for (std::size_t i = 0; i < inUse.helpFileCount; ++i) {
        if (lstrcmpi(file, inUse.helpFiles[i].file) == 0) return &inUse.helpFiles[i];
    }
    return nullptr;
}
